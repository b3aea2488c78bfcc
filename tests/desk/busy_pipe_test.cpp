// A program that finds the host's pipe busy, every instance taken while
// the host is slow to make the next, waits for it: only a pipe that is gone
// means no host.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <thread>

#include "desk/channel.h"
#include "desk/pipe_windows.h"

namespace {

// As the host makes them: the user's own, which a program checks.
HANDLE MakeInstance(const std::string& path) {
  PSECURITY_DESCRIPTOR descriptor = desk::UserOnlyDescriptor();
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  HANDLE pipe =
      CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX,
                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                       PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, &attributes);
  LocalFree(descriptor);
  return pipe;
}

std::string PipePath(const char* what) {
  return std::string(R"(\\.\pipe\quabel-busy-test-)") + what + "-" +
         std::to_string(GetCurrentProcessId());
}

// Longer than the waits the program once gave up after.
constexpr DWORD kSlowHostMs = 3000;

TEST(BusyPipeTest, AProgramWaitsForTheNextInstanceOfALiveHost) {
  const std::string path = PipePath("live");
  HANDLE taken = MakeInstance(path);
  ASSERT_NE(taken, INVALID_HANDLE_VALUE);
  std::optional<desk::Connection> first = desk::Connection::Open(path);
  ASSERT_TRUE(first.has_value());

  HANDLE next = INVALID_HANDLE_VALUE;
  std::thread slow_host([&] {
    Sleep(kSlowHostMs);
    next = MakeInstance(path);
  });
  const std::optional<desk::Connection> second = desk::Connection::Open(path);
  slow_host.join();
  EXPECT_TRUE(second.has_value());
  EXPECT_NE(next, INVALID_HANDLE_VALUE);
  CloseHandle(next);
  CloseHandle(taken);
}

TEST(BusyPipeTest, AProgramStopsWaitingWhenTheHostIsGone) {
  const std::string path = PipePath("gone");
  HANDLE taken = MakeInstance(path);
  ASSERT_NE(taken, INVALID_HANDLE_VALUE);
  std::optional<desk::Connection> first = desk::Connection::Open(path);
  ASSERT_TRUE(first.has_value());

  std::thread host_ends([&] {
    Sleep(kSlowHostMs);
    first.reset();
    CloseHandle(taken);
  });
  const std::optional<desk::Connection> second = desk::Connection::Open(path);
  host_ends.join();
  EXPECT_FALSE(second.has_value());
}

}  // namespace

// A program that finds the host's pipe busy, every instance taken while
// the host is slow to make the next, waits for it: only a pipe that is gone
// means no host.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>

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

// Longer than the waits the program once gave up after.
constexpr DWORD kSlowHostMs = 3000;

// A host with one pipe instance, which a first program has taken.
class BusyPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    taken_ = MakeInstance(path_);
    ASSERT_NE(taken_, INVALID_HANDLE_VALUE);
    first_ = desk::Connection::Open(path_);
    ASSERT_TRUE(first_.has_value());
  }
  void TearDown() override {
    if (taken_ != INVALID_HANDLE_VALUE) CloseHandle(taken_);
  }

  const std::string path_ = std::string(R"(\\.\pipe\quabel-busy-test-)") +
                            std::to_string(GetCurrentProcessId());
  HANDLE taken_ = INVALID_HANDLE_VALUE;
  std::optional<desk::Connection> first_;
};

TEST_F(BusyPipeTest, AProgramWaitsForTheNextInstanceOfALiveHost) {
  HANDLE next = INVALID_HANDLE_VALUE;
  std::thread slow_host([&] {
    Sleep(kSlowHostMs);
    next = MakeInstance(path_);
  });
  const std::optional<desk::Connection> second = desk::Connection::Open(path_);
  slow_host.join();
  EXPECT_TRUE(second.has_value());
  EXPECT_NE(next, INVALID_HANDLE_VALUE);
  CloseHandle(next);
}

TEST_F(BusyPipeTest, AProgramStopsWaitingWhenTheHostIsGone) {
  std::thread host_ends([&] {
    Sleep(kSlowHostMs);
    first_.reset();
    CloseHandle(std::exchange(taken_, INVALID_HANDLE_VALUE));
  });
  const std::optional<desk::Connection> second = desk::Connection::Open(path_);
  host_ends.join();
  EXPECT_FALSE(second.has_value());
}

}  // namespace

// Where the hosts' sockets live: a folder only its user may enter, made by
// a host where it is missing, and refused when anyone else could reach the
// sockets in it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "desk/channel.h"

namespace desk {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// A runtime folder of the test's own, named in XDG_RUNTIME_DIR while the
// test runs.
class SocketFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (fs::temp_directory_path() / "socket-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    runtime_ = pattern;
    if (const char* before = std::getenv("XDG_RUNTIME_DIR")) before_ = before;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (before_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", before_.c_str(), 1);
    }
    fs::remove_all(runtime_);
  }

  std::string runtime_;
  std::string before_;
};

TEST_F(SocketFolderTest, AHostMakesItForItsUserAlone) {
  // Even a user whose files are readable by all by default.
  const mode_t umask_before = umask(0);
  const Place made = SocketFolder(Making::kMake);
  umask(umask_before);
  ASSERT_TRUE(made.ok()) << made.error;
  EXPECT_EQ(made.path, runtime_ + "/quabel");
  EXPECT_EQ(ModeOf(made.path), 0700);
  EXPECT_EQ(SocketPath("front-desk", Making::kLookOnly).path,
            runtime_ + "/quabel/front-desk.socket");
}

TEST_F(SocketFolderTest, AProgramOnlyLooks) {
  const Place looked = SocketFolder(Making::kLookOnly);
  EXPECT_FALSE(looked.ok());
  EXPECT_FALSE(fs::exists(runtime_ + "/quabel"));
}

struct Refused {
  const char* what;
  void (*make)(const std::string& folder);
  const char* error;
};

void PrintTo(const Refused& row, std::ostream* out) { *out << row.what; }

class RefusedFolderTest : public SocketFolderTest,
                          public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedFolderTest, IsNamedAndNotUsed) {
  const std::string folder = runtime_ + "/quabel";
  GetParam().make(folder);
  for (const Making making : {Making::kMake, Making::kLookOnly}) {
    const Place place = SocketPath("front-desk", making);
    EXPECT_FALSE(place.ok()) << place.path;
    EXPECT_EQ(place.error, folder + GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SocketFolder, RefusedFolderTest,
    ::testing::Values(
        Refused{"open to the group",
                [](const std::string& folder) {
                  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
                  ASSERT_EQ(chmod(folder.c_str(), 0750), 0);
                },
                " is open to other users"},
        Refused{"open to all",
                [](const std::string& folder) {
                  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
                  ASSERT_EQ(chmod(folder.c_str(), 0701), 0);
                },
                " is open to other users"},
        // Someone who could write the runtime folder points it elsewhere.
        Refused{"a link to a folder",
                [](const std::string& folder) {
                  const std::string elsewhere = folder + "-elsewhere";
                  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
                  ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
                },
                " is not a folder"},
        Refused{"a file",
                [](const std::string& folder) {
                  const int fd = creat(folder.c_str(), 0600);
                  ASSERT_GE(fd, 0);
                  close(fd);
                },
                " is not a folder"}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

// No runtime folder (a cron job, a CI container): the user's own folder in
// /tmp, held to the same rule.
TEST_F(SocketFolderTest, WithoutARuntimeFolderUsesTheUsersOwnInTmp) {
  for (const char* runtime : {static_cast<const char*>(nullptr), "relative"}) {
    if (runtime == nullptr) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", runtime, 1);
    }
    const std::string base = "/tmp/quabel-" + std::to_string(getuid());
    const Place made = SocketFolder(Making::kMake);
    ASSERT_TRUE(made.ok()) << made.error;
    EXPECT_EQ(made.path, base + "/quabel");
    EXPECT_EQ(ModeOf(base), 0700);
    EXPECT_EQ(ModeOf(made.path), 0700);
  }
}

}  // namespace
}  // namespace desk

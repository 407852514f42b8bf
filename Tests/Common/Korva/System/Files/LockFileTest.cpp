#include "Korva/System/Files/LockFile.h"

#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace Korva::System {
namespace {
// Whether flock(1) from a shell can take the lock right now.
int ShellCanLock(const std::string& path)
{
  const std::string command = "flock -n '" + path + "' true 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveFlockTool()
{
  return std::system("command -v flock >/dev/null 2>&1") == 0;
}
} // namespace

TEST(LockFile, ExcludesAnotherProcessUntilUnlocked)
{
  if (!HaveFlockTool())
    GTEST_SKIP() << "flock(1) is not installed";
  Testing::CTestFolder folder;
  const std::string path = folder.Join("scan/cache/.lock");

  EXPECT_EQ(LockFile(path.c_str(), false), nullptr) << "the folder does not exist yet";
  CLockFileHandle* handle = LockFile(path.c_str(), true);
  ASSERT_NE(handle, nullptr);
  struct stat info = {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ShellCanLock(path), 1);
  EXPECT_EQ(LockFile(path.c_str(), false), nullptr) << "a second open of the file must be refused too";

  UnlockFile(handle);
  ASSERT_EQ(::stat(path.c_str(), &info), 0) << "the lock file stays after unlocking";
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ShellCanLock(path), 0);
  UnlockFile(nullptr);
}

TEST(LockFile, AWaiterThatWinsTheLockExcludesNewcomers)
{
  // A shell blocks in flock(1) on the file while we hold it; once we let go
  // it holds the lock, and a new locker of the same path must be refused.
  // Had the file been removed on unlocking, the shell would hold a lock on a
  // file nobody else can open, and the newcomer would lock a new one.
  if (!HaveFlockTool())
    GTEST_SKIP() << "flock(1) is not installed";
  Testing::CTestFolder folder;
  const std::string path = folder.Join(".lock");
  const std::string hold = folder.Join("hold");
  std::ofstream(hold) << "";
  CLockFileHandle* handle = LockFile(path.c_str(), false);
  ASSERT_NE(handle, nullptr);
  const std::string command =
      "flock '" + path + "' -c 'echo held; while [ -e \"" + hold + "\" ]; do sleep 0.02; done'";
  FILE* shell = ::popen(command.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  UnlockFile(handle);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, shell), nullptr);
  EXPECT_STREQ(line, "held\n");
  CLockFileHandle* newcomer = LockFile(path.c_str(), false);
  EXPECT_EQ(newcomer, nullptr);

  UnlockFile(newcomer);
  std::filesystem::remove(hold);
  EXPECT_EQ(::pclose(shell), 0);
}

TEST(LockFile, RefusedWhileAShellHoldsIt)
{
  if (!HaveFlockTool())
    GTEST_SKIP() << "flock(1) is not installed";
  Testing::CTestFolder folder;
  const std::string path = folder.Join("lock");
  const std::string hold = folder.Join("hold");
  std::ofstream(hold) << "";
  const std::string command =
      "flock -n '" + path + "' -c 'echo held; while [ -e \"" + hold + "\" ]; do sleep 0.02; done'";
  FILE* shell = ::popen(command.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, shell), nullptr);
  EXPECT_STREQ(line, "held\n");

  EXPECT_EQ(LockFile(path.c_str(), false), nullptr);

  std::filesystem::remove(hold);
  EXPECT_EQ(::pclose(shell), 0);
  CLockFileHandle* handle = LockFile(path.c_str(), false);
  EXPECT_NE(handle, nullptr);
  UnlockFile(handle);
}

TEST(LockFile, NeverTwoHoldersWhileOthersLetGo)
{
  // Each locker opens the file on its own, as separate processes do.
  Testing::CTestFolder folder;
  const std::string path = folder.Join("contended.lock");
  std::atomic<int> holders{0};
  std::atomic<int> worst{0};
  std::atomic<int> acquisitions{0};
  std::vector<std::thread> lockers;
  for (int t = 0; t < 16; ++t)
    lockers.emplace_back([&] {
      for (int i = 0; i < 30000; ++i)
      {
        CLockFileHandle* handle = LockFile(path.c_str(), false);
        if (!handle)
          continue;
        const int now = ++holders;
        int seen = worst.load();
        while (now > seen && !worst.compare_exchange_weak(seen, now))
        {}
        ++acquisitions;
        --holders;
        UnlockFile(handle);
      }
    });
  for (std::thread& locker : lockers)
    locker.join();
  EXPECT_GT(acquisitions.load(), 0);
  EXPECT_EQ(worst.load(), 1);
}
} // namespace Korva::System

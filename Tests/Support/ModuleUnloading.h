#pragma once

// What a host's process shows of a plug-in module it loaded and unloaded:
// whether the module is still mapped, and how many threads the process runs.
// Header only, so that the test programs that link nothing of ours can use
// it.
#include <dirent.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Korva::Testing {

// The entries of a folder of /proc, its dot entries aside.
inline int ProcEntryCount(const char* folder)
{
  int count = 0;
  if (DIR* entries = opendir(folder))
  {
    while (const dirent* entry = readdir(entries))
      if (entry->d_name[0] != '.')
        ++count;
    closedir(entries);
  }
  return count;
}

inline int ProcessThreadCount()
{
  // ThreadSanitizer's runtime starts a thread of its own along with the
  // process's first one, and keeps it: started before the first count, it
  // is in every count, not only in those after a module's threads ran.
  static const bool runtimeThreadsStarted = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)runtimeThreadsStarted;
  return ProcEntryCount("/proc/self/task");
}

// Whether the module at the path is mapped in the process.
inline bool IsModuleLoaded(const char* path)
{
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr)
    return false;
  dlclose(handle);
  return true;
}

// Unloads the module a host loaded (its last handle) and checks that it
// really went and took its threads with it: the process runs as many as
// before it was loaded. A thread left in unmapped code faults within the
// short wait after.
inline void ExpectUnloadedWithItsThreads(void* handle, const char* path, int threadsBefore)
{
  EXPECT_EQ(dlclose(handle), 0) << dlerror();
  EXPECT_FALSE(IsModuleLoaded(path)) << "the module stays in the process after its last dlclose";
  EXPECT_EQ(ProcessThreadCount(), threadsBefore) << "a thread of the module outlives it";
  usleep(100 * 1000);
}

// A test of a module's unload needs a process the module was never loaded
// in, with no thread of another test winding down: in a whole run of a
// test program an earlier test may keep the module loaded, as a host keeps
// a bundle while its instances may live, and the test's own dlclose then
// unloads nothing. So unless the run is this one test, the test runs alone
// in a fresh run of the program, whose result (its output goes to this
// one's) stands for this one's, and the caller returns: false. True when
// the caller runs the test here.
inline bool RunsAloneInItsProcess()
{
  if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1)
    return true;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string program(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", program.data(), program.size());
  if (length <= 0)
  {
    ADD_FAILURE() << "the test program's own path is unknown";
    return false;
  }
  program.resize(static_cast<size_t>(length));
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  char* const arguments[] = {program.data(), filter.data(), nullptr};
  // The fresh run is the one test, whole: not a shard of a run, and it
  // writes no report over this run's.
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::strncmp(*variable, "GTEST_", 6) != 0 && std::strncmp(*variable, "XML_OUTPUT_FILE=", 16) != 0)
      environment.push_back(*variable);
  environment.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment.data());
  if (spawned != 0)
  {
    ADD_FAILURE() << "the test could not run alone: " << std::strerror(spawned);
    return false;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR)
  {}
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the test failed when run alone in a fresh process (its output is above)";
  return false;
}

// The end of a test program whose tests load and unload modules: before
// the process exits, and the leak check at its exit stops every thread to
// scan their stacks, only the threads it began with run (the main thread,
// and ThreadSanitizer's own). A thread still ending (its stack half given
// back) or one started meanwhile can make that check fail after every test
// passed; a thread of a module, or of a library it left, that never ends is
// a fault of its own. Waits up to ten seconds for the others to end.
class CQuietProcessAtExit : public ::testing::Environment
{
public:
  void SetUp() override { m_threadsAtStart = ProcessThreadCount(); }
  void TearDown() override
  {
    constexpr int kWaitsOf10ms = 1000;
    for (int wait = 0; wait < kWaitsOf10ms && ProcessThreadCount() > m_threadsAtStart; ++wait)
      usleep(10 * 1000);
    EXPECT_EQ(ProcessThreadCount(), m_threadsAtStart) << "threads run on as the test program ends";
  }

private:
  int m_threadsAtStart = 0;
};

} // namespace Korva::Testing

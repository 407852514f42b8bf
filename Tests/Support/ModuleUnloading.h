#pragma once

// What a host's process shows of a plug-in module it loaded and unloaded:
// whether the module is still mapped, and how many threads the process runs.
// Header only, so that the test programs that link nothing of ours can use
// it.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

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

} // namespace Korva::Testing

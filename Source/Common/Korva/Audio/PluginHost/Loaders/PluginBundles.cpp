#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"

#include "Korva/Audio/PluginHost/Loaders/ModuleFileCheck.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cxxabi.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <string>

// This executable's or shared object's handle, which the C++ runtime
// passes when it queues the destruction of a static object.
extern "C" void* __dso_handle;

namespace Korva::Audio::PluginHost {
namespace {
#if defined(__x86_64__)
constexpr const char* kArchitectureFolder = "x86_64-linux";
#elif defined(__aarch64__)
constexpr const char* kArchitectureFolder = "aarch64-linux";
#elif defined(__i386__)
constexpr const char* kArchitectureFolder = "i386-linux";
#else
constexpr const char* kArchitectureFolder = "unknown-linux";
#endif

bool IsDirectory(const std::string& path)
{
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path)
{
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string StemOf(const std::string& path)
{
  std::string name = path;
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos)
    name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0)
    name.erase(dot);
  return name;
}

// The one ".so" file of folder, "" when there are none or several.
std::string FindOnlyModuleIn(const std::string& folder)
{
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr)
    return {};
  std::string found;
  int count = 0;
  while (const dirent* entry = readdir(directory))
  {
    const std::string name = entry->d_name;
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 && IsRegularFile(folder + "/" + name))
    {
      found = folder + "/" + name;
      ++count;
    }
  }
  closedir(directory);
  return count == 1 ? found : std::string();
}

std::string ResolveExecutable(std::string path)
{
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  if (IsRegularFile(path))
    return path;
  if (!IsDirectory(path))
    return {};
  const std::string folder = path + "/Contents/" + kArchitectureFolder;
  const std::string named = folder + "/" + StemOf(path) + ".so";
  if (IsRegularFile(named))
    return named;
  return FindOnlyModuleIn(folder);
}

// The same module reached through another spelling of its path (relative,
// "..", a symbolic link) is the same bundle.
std::string CanonicalPath(const std::string& path)
{
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return path;
  std::string canonical = resolved;
  free(resolved);
  return canonical;
}

// The lock of the bundles table and of each bundle's handle; never
// destroyed, like the table. It is never held while plug-in code runs,
// except for the module's own static initialisers inside dlopen.
System::CCriticalSection& BundlesLock()
{
  static auto* lock = new System::CCriticalSection();
  return *lock;
}

// Written by the end marks below, read by any thread.
std::atomic<bool> g_bundlesGoing{false};

void MarkBundlesGoing(void*)
{
  g_bundlesGoing.store(true, std::memory_order_release);
}

// The program's static objects go in the reverse order of their making, at
// its end, and so do the hosted modules' (made while each was loaded or
// started): a mark queued right after a load or start runs before that
// module's objects go. It is queued as this code's own static objects are,
// with the C++ runtime under this executable's or plug-in module's handle,
// so it runs at the program's end or when our module is unloaded, whichever
// comes first, and never from a module that is gone. Once per load and per
// start of each bundle, so they stay few.
void QueueEndMark()
{
  (void)__cxxabiv1::__cxa_atexit(&MarkBundlesGoing, nullptr, &__dso_handle);
}
} // namespace

class CPluginBundle
{
public:
  explicit CPluginBundle(std::string executable) : m_executable(std::move(executable)) {}

  const std::string& GetExecutable() const { return m_executable; }
  void Retain() { m_references.fetch_add(1, std::memory_order_relaxed); }
  // True when this was the last reference.
  bool Release() { return m_references.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  int GetReferences() const { return m_references.load(std::memory_order_acquire); }

  void* handle KORVA_GUARDED_BY(BundlesLock()) = nullptr;
  // Whether the end mark was moved after the code's start.
  bool started KORVA_GUARDED_BY(BundlesLock()) = false;

private:
  const std::string m_executable;
  std::atomic<int> m_references{1};
};

namespace {
// Every bundle alive, by the canonical path of its module.
struct SBundlesTable
{
  std::map<std::string, CPluginBundle*> bundles KORVA_GUARDED_BY(BundlesLock());
};

SBundlesTable& GetBundlesTable()
{
  // Never destroyed: bundles outlive static destruction, as their code does.
  static SBundlesTable* table = new SBundlesTable;
  return *table;
}

// Takes one reference on the bundle of executable, making it if needed.
CPluginBundle* AcquireBundle(SBundlesTable& table, const std::string& executable) KORVA_REQUIRES(BundlesLock())
{
  auto found = table.bundles.find(executable);
  if (found != table.bundles.end())
  {
    found->second->Retain();
    return found->second;
  }
  auto* bundle = new CPluginBundle(executable);
  table.bundles.emplace(executable, bundle);
  return bundle;
}

void DropBundle(SBundlesTable& table, CPluginBundle* bundle) KORVA_REQUIRES(BundlesLock())
{
  if (!bundle->Release())
    return;
  table.bundles.erase(bundle->GetExecutable());
  delete bundle;
}

// The null answer of a bundle that did not open, its reason given to the
// caller who asked for it.
CPluginBundle* Refuse(std::string* problem, const std::string& reason)
{
  if (problem != nullptr)
    *problem = reason;
  return nullptr;
}
} // namespace

Core::CCharString FindBundleExecutable(const char* path)
{
  if (path == nullptr || *path == '\0')
    return Core::CCharString("");
  return Core::CCharString(ResolveExecutable(path).c_str());
}

CPluginBundle* OpenPluginBundle(const char* path, bool* firstLoad, std::string* problem)
{
  if (firstLoad != nullptr)
    *firstLoad = false;
  if (path == nullptr || *path == '\0')
    return Refuse(problem, "no path was given");
  const std::string executable = ResolveExecutable(path);
  if (executable.empty())
    return Refuse(problem, "no module file is there");
  SBundlesTable& table = GetBundlesTable();
  const Core::CScopedLock guard(BundlesLock());
  CPluginBundle* bundle = AcquireBundle(table, CanonicalPath(executable));
  if (bundle->handle != nullptr)
    return bundle;
  // A module cut short would take the process down inside the loader.
  std::string cutShort;
  if (!IsWholeModuleFile(bundle->GetExecutable(), cutShort))
  {
    DropBundle(table, bundle);
    return Refuse(problem, cutShort);
  }
  // RTLD_LOCAL keeps one plug-in's symbols from resolving another's.
  bundle->handle = dlopen(bundle->GetExecutable().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (bundle->handle == nullptr)
  {
    // The text of this thread's failed call (the loader keeps one per
    // thread), taken before anything else may ask the loader again.
    const char* loaderText = dlerror();
    DropBundle(table, bundle);
    return Refuse(problem, loaderText != nullptr ? loaderText : "the system's loader refused the module");
  }
  QueueEndMark();
  // The reference the loaded code keeps for the rest of the process.
  bundle->Retain();
  if (firstLoad != nullptr)
    *firstLoad = true;
  return bundle;
}

void* GetBundleFunction(CPluginBundle* bundle, const char* name)
{
  if (bundle == nullptr || name == nullptr)
    return nullptr;
  void* handle = nullptr;
  {
    const Core::CScopedLock guard(BundlesLock());
    handle = bundle->handle;
  }
  return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void ReleasePluginBundle(CPluginBundle* bundle)
{
  if (bundle == nullptr)
    return;
  SBundlesTable& table = GetBundlesTable();
  const Core::CScopedLock guard(BundlesLock());
  DropBundle(table, bundle);
}

int GetBundleRetainCount(const CPluginBundle* bundle)
{
  return bundle != nullptr ? bundle->GetReferences() : 0;
}

void NoteBundleCodeStarted(CPluginBundle* bundle)
{
  if (bundle == nullptr)
    return;
  const Core::CScopedLock guard(BundlesLock());
  if (bundle->started)
    return;
  bundle->started = true;
  QueueEndMark();
}

bool AreBundlesGoing()
{
  return g_bundlesGoing.load(std::memory_order_acquire);
}

namespace {
// Plain and trivially destructible: still there when the exit's last
// checks run. Past its room an object is simply dropped (then a leak).
constexpr std::size_t kUnclosedRoom = 1024;
const void* g_unclosed[kUnclosedRoom] = {};
std::atomic<std::size_t> g_unclosedCount{0};
} // namespace

void KeepUnclosed(const void* object)
{
  if (object == nullptr)
    return;
  const std::size_t slot = g_unclosedCount.fetch_add(1, std::memory_order_relaxed);
  if (slot < kUnclosedRoom)
    std::atomic_ref<const void*>(g_unclosed[slot]).store(object, std::memory_order_relaxed);
}

const char* GetBundleExecutablePath(const CPluginBundle* bundle)
{
  return bundle != nullptr ? bundle->GetExecutable().c_str() : "";
}
} // namespace Korva::Audio::PluginHost

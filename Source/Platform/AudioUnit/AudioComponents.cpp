/*
 * Keeps the process-wide list of audio components and opens instances of them. The first search
 * reads the bundle folders, and searches then walk the list under its lock. Instantiating loads
 * the bundle's executable if the component has no factory yet, calls the factory and opens the
 * block it returns. A second lock covers loading and load errors, so that code run by a load can
 * still use the list. A component handle is the address of its list element and lasts as long as
 * that element.
 */
#include "Platform/AudioUnit/AudioComponents.h"

#include "Platform/AudioUnit/CAUBundleInfo.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>

namespace AU {

// One element of the list. Apart from the factory and the load error, its fields are written under
// the list's lock before the handle is given out and stay unchanged, which is why the getters read
// them without a lock. An empty bundlePath marks a component registered directly with its factory.
struct SAudioComponent
{
  AudioComponentDescription description;
  std::string name;
  // Set when registered with its factory, else once the bundle's
  // executable loaded.
  std::atomic<AudioComponentFactoryFunction> factory{nullptr};
  // A bundle's component: where its executable and factory function are.
  std::string bundlePath;
  std::string modulePath;
  std::string factoryName;
  // Guarded by the registry's load lock.
  std::string loadError;
};

namespace {
struct SRegistry
{
  std::mutex lock;
  // A list: components keep their address while others come and go.
  std::list<SAudioComponent> components;
  // Taken while an executable loads (its static initialisers may ask the
  // list), and for the load errors.
  std::mutex loadLock;
  std::once_flag foldersRead;
};

SRegistry& Registry()
{
  // Never destroyed: a completion thread may still run while the program
  // ends.
  static SRegistry* registry = new SRegistry;
  return *registry;
}

// Zero is a wildcard in the wanted description only: type "aufx" with two zeros finds each effect,
// but a component whose own subtype is 0 does not match a wanted nonzero one. The flags are not
// compared.
bool Matches(const AudioComponentDescription& wanted, const AudioComponentDescription& found)
{
  return (wanted.componentType == 0 || wanted.componentType == found.componentType) &&
         (wanted.componentSubType == 0 || wanted.componentSubType == found.componentSubType) &&
         (wanted.componentManufacturer == 0 || wanted.componentManufacturer == found.componentManufacturer);
}

// Exact, without wildcards: it decides whether a bundle's component is listed already, where a
// zero must not stand for another code.
bool SameCodes(const AudioComponentDescription& a, const AudioComponentDescription& b)
{
  return a.componentType == b.componentType && a.componentSubType == b.componentSubType &&
         a.componentManufacturer == b.componentManufacturer;
}

void ReadFoldersOnce()
{
  // Call this before taking the list's lock, which the refresh takes itself for each readable
  // bundle. Threads that arrive during the first read wait for it to finish.
  std::call_once(Registry().foldersRead, [] { AudioComponentRefreshFolders(); });
}

std::vector<std::string> BundlesIn(const std::string& folder)
{
  std::vector<std::string> bundles;
  DIR* directory = ::opendir(folder.c_str());
  // A folder that is missing or cannot be opened counts as empty.
  if (directory == nullptr)
    return bundles;
  const std::string extension = CAUBundleInfo::kBundleExtension;
  while (const dirent* entry = ::readdir(directory))
  {
    const std::string name = entry->d_name;
    // The length test comes first: it keeps the subtraction from wrapping below zero and skips a
    // name that is nothing but the extension.
    if (name.size() <= extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
      continue;
    const std::string path = folder + "/" + name;
    struct stat status = {};
    // stat follows symbolic links, so a link to a bundle directory is accepted.
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
      bundles.push_back(path);
  }
  ::closedir(directory);
  // readdir promises no order; sorting makes the order of registration, and so of the search,
  // repeatable.
  std::sort(bundles.begin(), bundles.end());
  return bundles;
}

// The component's factory, loading its executable when it has none yet;
// null with its load error kept when that fails.
AudioComponentFactoryFunction LoadFactory(SAudioComponent& component)
{
  // The usual path takes no lock: a factory, once stored, is not cleared again.
  if (AudioComponentFactoryFunction factory = component.factory.load())
    return factory;
  SRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.loadLock);
  // Another thread may have loaded it while this one waited for the lock.
  if (AudioComponentFactoryFunction factory = component.factory.load())
    return factory;
  // Kept loaded for the program's life: its units' code and statics may be
  // in use anywhere.
  void* module = ::dlopen(component.modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
  {
    // dlerror may return null; the path then serves as the reason. The factory stays null, so the
    // next instantiation tries again.
    const char* why = ::dlerror();
    component.loadError = "the executable does not load: " + std::string(why != nullptr ? why : component.modulePath);
    return nullptr;
  }
  auto* factory = reinterpret_cast<AudioComponentFactoryFunction>(::dlsym(module, component.factoryName.c_str()));
  if (factory == nullptr)
  {
    component.loadError = "the executable " + component.modulePath + " has no factory function \"" +
                          component.factoryName + "\"";
    return nullptr;
  }
  // Drops the error of an earlier failed attempt before the factory becomes visible to others.
  component.loadError.clear();
  component.factory.store(factory);
  return factory;
}

OSStatus OpenInstance(SAudioComponent& component, AudioComponentPlugInInterface** instance)
{
  *instance = nullptr;
  // Neither lock is held once this returns, so the factory and Open may call back into the list.
  const AudioComponentFactoryFunction factory = LoadFactory(component);
  if (factory == nullptr)
    return kAudioComponentErr_FileNotFound;
  AudioComponentPlugInInterface* block = factory(&component.description);
  if (block == nullptr)
    return kAudioComponentErr_InstanceInvalidated;
  const OSStatus opened = block->Open(block, block);
  if (opened != noErr)
  {
    // The caller gets null and Open's error, never this block, so it has to be closed here.
    block->Close(block);
    return opened;
  }
  *instance = block;
  return noErr;
}
} // namespace

AudioComponent AudioComponentRegister(const AudioComponentDescription& description, const std::string& name,
                                      AudioComponentFactoryFunction factory)
{
  if (factory == nullptr)
    return nullptr;
  SRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  // Duplicates are not looked for: registering the same description twice lists it twice.
  SAudioComponent& component = registry.components.emplace_back();
  component.description = description;
  component.name = name;
  component.factory.store(factory);
  return &component;
}

void AudioComponentUnregisterFactory(AudioComponentFactoryFunction factory)
{
  SRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  registry.components.remove_if([&](const SAudioComponent& component) {
    // The empty path spares bundle components, even one whose loaded factory is the same function.
    // Handles to the removed components dangle afterwards.
    return component.bundlePath.empty() && component.factory.load() == factory;
  });
}

std::vector<std::string> AudioComponentGetFolders()
{
  std::vector<std::string> folders;
  // An unset, empty or relative HOME adds no folder; "/home/user" gives "/home/user/.au".
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    folders.push_back(std::string(home) + "/.au");
  folders.emplace_back("/usr/local/lib/au");
  folders.emplace_back("/usr/lib/au");
  return folders;
}

void AudioComponentRefreshFolders()
{
  // A bundle that does not read is skipped and the rest go on. Folder order becomes list order, so
  // on the first read the user's own bundles are found before the system's.
  for (const std::string& folder : AudioComponentGetFolders())
    for (const std::string& bundle : BundlesIn(folder))
      (void)AudioComponentRegisterBundle(bundle, nullptr);
}

int AudioComponentRegisterBundle(const std::string& bundlePath, std::string* error)
{
  CAUBundleInfo info;
  // Read before the lock is taken, so file access does not hold up searches.
  if (!info.Read(bundlePath))
  {
    if (error != nullptr)
      *error = info.GetError();
    return -1;
  }
  const std::string modulePath = info.GetModulePath(bundlePath);
  SRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  int count = 0;
  for (const SAudioComponentEntry& entry : info.GetComponents())
  {
    // Counts known components too: a bundle of three with two already listed returns 3 and adds
    // one.
    ++count;
    // The path is part of the test, so the same codes in a bundle elsewhere get their own entry.
    const bool known = std::any_of(registry.components.begin(), registry.components.end(), [&](const auto& c) {
      return c.bundlePath == bundlePath && SameCodes(c.description, entry.description);
    });
    if (known)
      continue;
    // The factory stays null here; that is what makes the first instantiation load the executable.
    SAudioComponent& component = registry.components.emplace_back();
    component.description = entry.description;
    component.name = entry.name;
    component.bundlePath = bundlePath;
    component.modulePath = modulePath;
    component.factoryName = entry.factoryFunction;
  }
  return count;
}

std::string AudioComponentGetBundlePath(AudioComponent component)
{
  return component != nullptr ? component->bundlePath : std::string();
}

std::string AudioComponentCopyLoadError(AudioComponent component)
{
  if (component == nullptr)
    return {};
  // Waits while any executable is loading, as they share this lock.
  const std::lock_guard<std::mutex> guard(Registry().loadLock);
  return component->loadError;
}

AudioComponent AudioComponentFindNext(AudioComponent previous, const AudioComponentDescription& description)
{
  ReadFoldersOnce();
  SRegistry& registry = Registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  auto at = registry.components.begin();
  if (previous != nullptr)
  {
    // Compares addresses without reading through previous, so a handle removed since then ends the
    // search with null.
    at = std::find_if(registry.components.begin(), registry.components.end(),
                      [&](const SAudioComponent& component) { return &component == previous; });
    if (at == registry.components.end())
      return nullptr;
    ++at;
  }
  for (; at != registry.components.end(); ++at)
    if (Matches(description, at->description))
      return &*at;
  return nullptr;
}

OSStatus AudioComponentGetDescription(AudioComponent component, AudioComponentDescription& description)
{
  if (component == nullptr)
    return kAudioUnitErr_InvalidParameter;
  description = component->description;
  return noErr;
}

OSStatus AudioComponentCopyName(AudioComponent component, std::string& name)
{
  if (component == nullptr)
    return kAudioUnitErr_InvalidParameter;
  name = component->name;
  return noErr;
}

OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentPlugInInterface** instance)
{
  if (component == nullptr || instance == nullptr)
    return kAudioUnitErr_InvalidParameter;
  // Handles are const for hosts, but loading writes the factory and the load error; the list's
  // elements are not const, so the cast is valid.
  return OpenInstance(const_cast<SAudioComponent&>(*component), instance);
}

OSStatus AudioComponentInstanceDispose(AudioComponentPlugInInterface* instance)
{
  return instance != nullptr ? instance->Close(instance) : noErr;
}

void AudioComponentInstantiate(AudioComponent component, AudioComponentInstantiationOptions options,
                               AudioComponentInstantiateCompletion completion)
{
  // Without a completion nobody could take over the instance, so none is made.
  if (!completion)
    return;
  if (component == nullptr)
  {
    completion(nullptr, kAudioUnitErr_InvalidParameter);
    return;
  }
  auto& target = const_cast<SAudioComponent&>(*component);
  if (options == kAudioComponentInstantiation_LoadOutOfProcess)
  {
    std::thread([completion = std::move(completion)] { completion(nullptr, kAudioComponentErr_NotPermitted); })
        .detach();
    return;
  }
  // Holds the component by reference, so it must stay registered until the completion has run.
  const auto instantiate = [&target, completion = std::move(completion)] {
    AudioComponentPlugInInterface* instance = nullptr;
    const OSStatus status = OpenInstance(target, &instance);
    completion(instance, status);
  };
  // With a factory present the completion runs before this function returns, so a caller must not
  // hold a lock that the completion takes.
  if (target.factory.load() != nullptr)
    instantiate();
  else
    std::thread(instantiate).detach();
}

} // namespace AU

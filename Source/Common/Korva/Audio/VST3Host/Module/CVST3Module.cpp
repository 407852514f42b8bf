/*
 * Opens a bundle, runs its entry function if no other user has done so, and fetches its class
 * factory. Open and the destructor mirror each other: load, enter, count and get the factory, then
 * drop the factory, uncount, exit and release. The count per bundle is shared by the whole process
 * and decides who enters and who exits.
 */
#include "Korva/Audio/VST3Host/Module/CVST3Module.h"

#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <dlfcn.h>

#include <cstring>
#include <map>

namespace Korva::Audio::VST3Host {
namespace {
using CModuleEntry = bool (*)(void*);
using CModuleExit = bool (*)();
using CGetFactory = Steinberg::IPluginFactory* (*)();

// How many CVST3Modules use each bundle, under UsersLock. Entering and
// leaving a module runs under the same lock, so two threads opening the
// same bundle never both enter it, nor one enter while the other exits.
System::CCriticalSection& UsersLock()
{
  // Never deleted, so a module destroyed during program exit still finds the lock; the map below
  // is kept the same way.
  static auto* lock = new System::CCriticalSection();
  return *lock;
}

std::map<const PluginHost::CPluginBundle*, int>& Users() KORVA_REQUIRES(UsersLock())
{
  static auto* users = new std::map<const PluginHost::CPluginBundle*, int>();
  return *users;
}

// The module's own handle of its code, which Linux entries expect.
void* ModuleHandle(const PluginHost::CPluginBundle* bundle)
{
  // RTLD_NOLOAD loads nothing: it finds code already in the process, or gives null.
  void* handle = dlopen(PluginHost::GetBundleExecutablePath(bundle), RTLD_LAZY | RTLD_NOLOAD);
  if (handle != nullptr)
    dlclose(handle); // the bundle keeps its own reference: the handle stays valid
  return handle;
}

// A module that exports neither function counts as entered; only an entry that answers false
// fails.
bool EnterModule(PluginHost::CPluginBundle* bundle)
{
  if (auto entry = reinterpret_cast<CModuleEntry>(PluginHost::GetBundleFunction(bundle, "ModuleEntry")))
    return entry(ModuleHandle(bundle));
  if (auto entry = reinterpret_cast<CModuleEntry>(PluginHost::GetBundleFunction(bundle, "bundleEntry")))
    return entry(bundle);
  return true;
}

void ExitModule(PluginHost::CPluginBundle* bundle)
{
  if (auto exit = reinterpret_cast<CModuleExit>(PluginHost::GetBundleFunction(bundle, "ModuleExit")))
    exit();
  else if (auto exit = reinterpret_cast<CModuleExit>(PluginHost::GetBundleFunction(bundle, "bundleExit")))
    exit();
}

void SetError(std::string* error, std::string text)
{
  if (error != nullptr)
    *error = std::move(text);
}
} // namespace

std::unique_ptr<CVST3Module> CVST3Module::Open(const char* path, std::string* error)
{
  bool firstLoad = false;
  std::string problem;
  PluginHost::CPluginBundle* bundle = PluginHost::OpenPluginBundle(path, &firstLoad, &problem);
  if (bundle == nullptr)
  {
    SetError(error, "the module does not load: " + problem);
    return nullptr;
  }
  std::unique_ptr<CVST3Module> module(new CVST3Module());
  module->m_path = path;
  {
    const Core::CScopedLock guard(UsersLock());
    // Creates the count at 0 for a new bundle, which is why the failure path erases it. Two opens
    // enter once and count to 2; after both close, the entry is gone, so a third open sees 0 and
    // enters again.
    int& users = Users()[bundle];
    // A first load has never been entered; otherwise enter again only when
    // the last user before us exited.
    if ((firstLoad || users == 0) && !EnterModule(bundle))
    {
      if (users == 0)
        Users().erase(bundle);
      // The module does not hold the bundle yet, so its destructor would not release it.
      PluginHost::ReleasePluginBundle(bundle);
      SetError(error, "the module's entry failed");
      return nullptr;
    }
    ++users;
  }
  PluginHost::NoteBundleCodeStarted(bundle);
  // From here the destructor undoes everything, so the return without a factory below needs no
  // cleanup of its own.
  module->m_bundle = bundle;
  auto getFactory = reinterpret_cast<CGetFactory>(PluginHost::GetBundleFunction(bundle, "GetPluginFactory"));
  if (getFactory != nullptr)
    module->m_factory = TVST3Ptr<Steinberg::IPluginFactory>(getFactory());
  if (!module->m_factory)
  {
    SetError(error, "the module gives no plug-in factory");
    return nullptr;
  }
  return module;
}

CVST3Module::~CVST3Module()
{
  // Releasing the factory calls the module's code, so it must happen before the exit function runs
  // and the bundle is released.
  m_factory.Reset();
  if (m_bundle == nullptr)
    return;
  {
    const Core::CScopedLock guard(UsersLock());
    auto found = Users().find(m_bundle);
    if (found != Users().end() && --found->second == 0)
    {
      Users().erase(found);
      // Runs under the lock, so an Open of the same bundle waits and then enters afresh.
      ExitModule(m_bundle);
    }
  }
  PluginHost::ReleasePluginBundle(m_bundle);
}

bool CVST3Module::FindClass(const char* category, Steinberg::TUID classId, std::string* name) const
{
  if (!m_factory || category == nullptr)
    return false;
  const Steinberg::int32 count = m_factory->countClasses();
  for (Steinberg::int32 i = 0; i < count; ++i)
  {
    Steinberg::PClassInfo info{};
    // A class whose info cannot be read is skipped, not taken as the end of the list.
    if (m_factory->getClassInfo(i, &info) != Steinberg::kResultOk)
      continue;
    if (std::strncmp(info.category, category, Steinberg::PClassInfo::kCategorySize) != 0)
      continue;
    std::memcpy(classId, info.cid, sizeof(Steinberg::TUID));
    // The name may fill its field without a terminator, so the length is bounded.
    if (name != nullptr)
      *name = std::string(info.name, strnlen(info.name, Steinberg::PClassInfo::kNameSize));
    return true;
  }
  return false;
}
} // namespace Korva::Audio::VST3Host

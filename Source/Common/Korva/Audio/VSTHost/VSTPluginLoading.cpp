/*
 * Opens a VST2 module, calls its entry point and wraps the resulting effect in an adapter.
 * Creating and closing effects share one lock. The id a shell asks for is written under that lock
 * but read without it by the host callback, hence the atomic.
 */
#include "Korva/Audio/VSTHost/VSTPluginLoading.h"

#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Korva/Audio/VSTHost/VSTHostCallback.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Files/PathUtilities.h"
#include "Platform/VST2/VST2Interface.h"

#include <atomic>
#include <memory>

namespace Korva::Audio::VSTHost {

namespace {

System::CCriticalSection& EntryLock()
{
  static System::CCriticalSection lock;
  return lock;
}

std::atomic<int32_t> g_currentIdAnswer{0};

} // namespace

VSTEntryPoint FindVSTEntryPoint(PluginHost::CPluginBundle* bundle)
{
  void* entry = PluginHost::GetBundleFunction(bundle, "VSTPluginMain");
  // The name "main" is tried only when the first lookup finds nothing.
  if (entry == nullptr)
    entry = PluginHost::GetBundleFunction(bundle, "main");
  return reinterpret_cast<VSTEntryPoint>(entry);
}

VST2::AEffect* CallVSTEntryPoint(VSTEntryPoint entry, int32_t uniqueID)
{
  if (entry == nullptr)
    return nullptr;
  System::CCriticalSection& lock = EntryLock();
  lock.Lock();
  // Set before the call, because the plug-in may ask for it from inside its entry point. It is
  // reset before the unlock, so it cannot overwrite the id of the next caller.
  g_currentIdAnswer = uniqueID;
  VST2::AEffect* effect = entry(&VSTHostCallback);
  g_currentIdAnswer = 0;
  lock.Unlock();
  // An effect that passes has each of these functions, so later code can call them without a test.
  if (effect == nullptr || effect->magic != VST2::kEffectMagic || effect->dispatcher == nullptr ||
      effect->getParameter == nullptr || effect->setParameter == nullptr || effect->processReplacing == nullptr)
    return nullptr;
  return effect;
}

void CloseVSTEffect(VST2::AEffect* effect)
{
  System::CCriticalSection& lock = EntryLock();
  lock.Lock();
  effect->dispatcher(effect, VST2::effClose, 0, 0, nullptr, 0.0f);
  lock.Unlock();
}

int32_t GetVSTCurrentIdAnswer()
{
  return g_currentIdAnswer.load();
}

CVSTPluginAdapter* OpenVSTPlugin(const char* path, int32_t uniqueID, std::string* problem)
{
  PluginHost::CPluginBundle* bundle = PluginHost::OpenPluginBundle(path, nullptr, problem);
  if (bundle == nullptr)
    return nullptr;
  const VSTEntryPoint entry = FindVSTEntryPoint(bundle);
  VST2::AEffect* effect = CallVSTEntryPoint(entry, uniqueID);
  // A null entry also ends here, since CallVSTEntryPoint turns it into a null effect; entry then
  // decides which message is given.
  if (effect == nullptr)
  {
    PluginHost::ReleasePluginBundle(bundle);
    if (problem != nullptr)
      *problem = entry == nullptr ? kNoVSTEntryPoint : kNoVSTEffect;
    return nullptr;
  }
  std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(Core::CCharString(path)));
  return new CVSTPluginAdapter(effect, bundle, name != nullptr ? name.get() : "");
}

bool VSTBundleHasUniqueID(const char* path, int32_t uniqueID)
{
  std::unique_ptr<CVSTPluginAdapter> adapter(OpenVSTPlugin(path, uniqueID));
  // The effect's own id is compared, because a module that is no shell may ignore the id asked
  // for.
  return adapter != nullptr && adapter->GetEffect()->uniqueID == uniqueID;
}

} // namespace Korva::Audio::VSTHost

/*
 * Keeps at most one live class factory for the module and hands out references to it.
 * GetVST3PluginFactory reuses the current factory or builds one, and the factory calls back into
 * CreateInstance for each component and into ForgetFactory when it dies. A factory still open at
 * unload is released through the callback registered with it.
 */
#include "KorvaExt/VST3Plugin/VST3PluginEntry.h"
#include "Korva/System/Threads/CThread.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/VST3Plugin/CVST3Plug.h"
#include "KorvaExt/VST3Plugin/VST3PluginFactory.h"
#include "Platform/Lifetime/ClosedAtUnload.h"

#include <string>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

namespace KorvaExt::VST3Plugin {
namespace {
std::mutex& FactoryLock()
{
  static std::mutex lock;
  return lock;
}
// Guarded by FactoryLock: the live factory, cleared when it is destroyed.
CVST3PluginFactory* g_factory = nullptr;
FillCreationRecord g_fill = nullptr;

// Runs inside the factory's last release; GetVST3PluginFactory never
// releases while it holds the lock.
void ForgetFactory(CVST3PluginFactory* factory)
{
  Korva::Platform::UnregisterOpenObject(factory);
  std::lock_guard<std::mutex> guard(FactoryLock());
  // A new factory may already have taken the slot, because TryAddRef refuses one whose count has
  // reached zero. Clearing without this test would lose the new one.
  if (g_factory == factory)
    g_factory = nullptr;
}

// At the module's unload, the factory a host never let go.
void CloseFactoryLeftOpen(void* factory)
{
  // The loop stops once release returns 0, as the object is deleted by then and must not be
  // touched again.
  while (static_cast<CVST3PluginFactory*>(factory)->release() > 0)
  {
  }
}

Steinberg::FUnknown* CreateInstance()
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  Korva::Audio::Plugin::ResetPluginCreationRecord(record);
  g_fill(record);
  // The null result reaches the host as kOutOfMemory from createInstance.
  if (record.core == nullptr)
    return nullptr;
  return static_cast<Steinberg::Vst::IComponent*>(new CVST3Plug(record));
}

SVST3ClassRecord MakeClassRecord(const uint8_t (&classId)[16], const Korva::Audio::DSP::IConstFilterProductInfo& info)
{
  SVST3ClassRecord result;
  std::memcpy(result.classId, classId, sizeof(result.classId));
  result.name = info.GetName();
  result.vendor = info.GetMaker();
  result.version = info.GetVersion();
  result.subCategories = GetVST3CategoryPath(info.GetProductCode());
  return result;
}
} // namespace

Steinberg::IPluginFactory* GetVST3PluginFactory(const uint8_t (&classId)[16],
                                                const Korva::Audio::DSP::IConstFilterProductInfo& product,
                                                FillCreationRecord fill)
{
  try
  {
    std::lock_guard<std::mutex> guard(FactoryLock());
    if (g_factory != nullptr && g_factory->TryAddRef())
      return g_factory;
    // Built once, so later factories reuse the first class id and product even if other arguments
    // are passed, whereas fill is replaced with each new factory. If building it throws, the next
    // call tries again.
    static const SVST3ClassRecord record = MakeClassRecord(classId, product);
    g_fill = fill;
    g_factory = new CVST3PluginFactory(record, &CreateInstance, &ForgetFactory);
    Korva::Platform::RegisterOpenObject(g_factory, &CloseFactoryLeftOpen);
    return g_factory;
  }
  catch (const std::exception& error)
  {
    Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, (std::string("VST3 plug-in: the factory could not be built: ") + error.what()).c_str());
  }
  catch (...)
  {
    Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, "VST3 plug-in: the factory could not be built");
  }
  return nullptr;
}
} // namespace KorvaExt::VST3Plugin

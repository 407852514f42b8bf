/*
 * Turns a bundle path into a property value: the bundle is registered, CAUPluginFileIterator
 * gathers its units, and LoadChosenPlugin gets them with the chooser and the error text. A null
 * path or a failed registration leaves the list empty, and LoadChosenPlugin is still called.
 */
#include "Korva/Audio/AUHost/CAUPluginPropertyLoader.h"

#include "Korva/Audio/PluginHost/Loaders/TPluginFormatLoader.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Platform/AudioUnit/AudioComponents.h"

namespace Korva::Audio::AUHost {

namespace {
PluginHost::TPluginFormatLoaderFactory<CAUPluginPropertyLoader> g_loaderFactory;
const bool g_loaderRegistered = g_loaderFactory.Register();
} // namespace

CAUPluginPropertyLoader::CAUPluginPropertyLoader()
{
  (void)g_loaderRegistered;
}

DataModel::Objects::IDynamicPropertyValue* CAUPluginPropertyLoader::Load(const char* path)
{
  std::vector<CAUPluginPropertyValueFactory> found;
  if (path != nullptr && AU::AudioComponentRegisterBundle(path, nullptr) >= 0)
  {
    CAUPluginFileIterator units(path);
    // GetCurrent points at the iterator's own factory, which Next refills, so each entry is
    // copied.
    for (units.Start(); !units.IsDone(); units.Next())
      found.push_back(*static_cast<const CAUPluginPropertyValueFactory*>(units.GetCurrent()));
  }
  return PluginHost::LoadChosenPlugin(
      path, found, m_chooser, "Audio Unit",
      [](const CAUPluginPropertyValueFactory& factory) -> DataModel::Objects::IDynamicPropertyValue* {
        return factory.CreatePropertyValue(true);
      },
      m_lastError);
}

} // namespace Korva::Audio::AUHost

/*
 * Lists the classes of a bundle first and then hands the list, with the chooser and the error
 * text, to the loading code the plug-in formats share.
 */
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyLoader.h"

#include "Korva/Audio/PluginHost/Loaders/TPluginFormatLoader.h"
#include "Korva/Audio/VST3Host/Module/CVST3PluginIterator.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValue.h"

namespace Korva::Audio::VST3Host {
namespace {
PluginHost::TPluginFormatLoaderFactory<CVST3PluginPropertyLoader> g_loaderFactory;
const bool g_loaderRegistered = g_loaderFactory.Register();
} // namespace

CVST3PluginPropertyLoader::CVST3PluginPropertyLoader()
{
  (void)g_loaderRegistered;
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyLoader::Load(const char* path)
{
  std::vector<CVST3PluginPropertyValueFactory> found;
  CVST3PluginIterator classes(path);
  for (classes.Start(); !classes.IsDone(); classes.Next())
    found.push_back(classes.GetCurrent());
  // The factories in the list are copies, so the scan can be closed before a plug-in is opened.
  classes.Close();
  return PluginHost::LoadChosenPlugin(
      path, found, m_chooser, "VST3",
      [](const CVST3PluginPropertyValueFactory& factory) -> DataModel::Objects::IDynamicPropertyValue* {
        // True opens the plug-in at once; a class that fails to open gives null here.
        return factory.CreateValue(true);
      },
      m_lastError);
}
} // namespace Korva::Audio::VST3Host

/*
 * Turns a module path into a cell value: an iterator lists the plug-ins found there, and the
 * shared chooser routine gets that list together with a callback that opens the chosen one.
 */
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyLoader.h"

#include "Korva/Audio/PluginHost/Loaders/TPluginFormatLoader.h"
#include "Korva/Audio/VSTHost/Scanning/CVSTPluginIterator.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"

namespace Korva::Audio::VSTHost {

namespace {

PluginHost::TPluginFormatLoaderFactory<CVSTPluginPropertyLoader> g_loaderFactory;
const bool g_loaderRegistered = g_loaderFactory.Register();

} // namespace

CVSTPluginPropertyLoader::CVSTPluginPropertyLoader()
{
  (void)g_loaderRegistered;
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::Load(const char* path)
{
  std::vector<CVSTPluginPropertyValueFactory> found;
  CVSTPluginIterator plugins(path);
  for (plugins.Start(); !plugins.IsDone(); plugins.Next())
    found.push_back(*plugins.GetCurrent());
  // The entries were copied out, so the list outlives the iterator, which is closed before a
  // chosen plug-in is opened.
  plugins.Close();
  return PluginHost::LoadChosenPlugin(
      path, found, m_chooser, "VST",
      [](const CVSTPluginPropertyValueFactory& factory) -> DataModel::Objects::IDynamicPropertyValue* {
        return factory.CreatePropertyValue(true);
      },
      m_lastError);
}

} // namespace Korva::Audio::VSTHost

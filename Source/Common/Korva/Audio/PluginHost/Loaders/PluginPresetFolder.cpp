/*
 * Works out the default preset folder from the environment and the disk at each call, and creates
 * nothing.
 */
#include "Korva/Audio/PluginHost/Loaders/PluginPresetFolder.h"

#include "Korva/System/Files/FileSystem.h"

#include <cstdlib>

namespace Korva::Audio::PluginHost {

std::string DefaultPluginPresetFolder()
{
  // A relative XDG_DATA_HOME counts as unset, so the search moves on to HOME.
  std::string folder;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    folder = data;
  else if (const char* home = std::getenv("HOME"); home != nullptr)
    folder = std::string(home) + "/.local/share";
  std::string presets = folder + "/Audio/Presets";
  return System::IsFolder(presets.c_str()) ? presets : folder + "/Audio";
}

} // namespace Korva::Audio::PluginHost

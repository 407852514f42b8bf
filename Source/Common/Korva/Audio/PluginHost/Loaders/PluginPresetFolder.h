#pragma once

#include <cstddef>
#include <string>

namespace Korva::Audio::PluginHost {

// Where plug-in preset files are opened and saved by default: the
// "Audio/Presets" folder of the user's data folder ($XDG_DATA_HOME, by
// default ~/.local/share) when it exists, else its "Audio" folder.
std::string DefaultPluginPresetFolder();

// Preset files are small; anything larger is not one of them.
constexpr size_t kMaxPluginPresetFileSize = 256UL * 1024 * 1024;

} // namespace Korva::Audio::PluginHost

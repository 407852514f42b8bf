#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"

#include <string>
#include <utility>
#include <vector>

namespace Korva::Audio::Plugin {
class IAudioPlugin;
} // namespace Korva::Audio::Plugin

namespace PluginsFilters {

// A restored model state as the legacy conversion reads it: its named
// parameter values in list order, and whether it came from an incremental
// stream (undo, redo).
struct SRestoredModelState
{
  std::vector<std::pair<std::string, double>> params;
  bool incremental = false;
};

// Older states stored each cell's bypass as "plugin_bypass<a>_<b>" (row a
// of storage column b - 1, both 1 to 8): each such entry sets the cell's
// "Bypass" parameter, at position 90 + cell number of the plug-in's list
// (the framework's own "Bypass" comes first). Other names, other lengths,
// digits outside 1 to 8 and targets beyond the list are ignored, and so is
// an incremental state. Answers how many parameters were set.
int ConvertLegacyBypassEntries(Korva::Audio::Plugin::IAudioProcessor::CParams& params,
                               const SRestoredModelState& state);

// The product's callbacks object: one per module, handed out with the
// options.
class CTrellionPluginCallbacks
{
public:
  static CTrellionPluginCallbacks& Get();
  // After the framework restored a model state of plugin.
  void OnStateLoaded(Korva::Audio::Plugin::IAudioPlugin* plugin, const SRestoredModelState& state);
};

} // namespace PluginsFilters

/*
 * Carries cell bypasses saved under their old per-cell names over to the plug-in's current
 * parameters once a state has been restored. The callbacks object receives the restored state and
 * hands it, with the plug-in's parameter list, to the conversion, which matches names, works out
 * list positions and sets the values.
 */
#include "Products/Trellion/TrellionLegacyState.h"

#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Products/Trellion/TrellionLayout.h"

#include <cstring>

namespace PluginsFilters {

namespace {

constexpr const char* kPrefix = "plugin_bypass";
constexpr size_t kLength = 16;
// The framework's "Bypass" comes before the core's parameters.
constexpr int kFirstCellBypass = Param::kBypass + 1;

bool IsGridDigit(char digit)
{
  return digit >= '1' && digit <= '8';
}

} // namespace

int ConvertLegacyBypassEntries(Korva::Audio::Plugin::IAudioProcessor::CParams& params,
                               const SRestoredModelState& state)
{
  if (state.incremental)
    return 0;
  int converted = 0;
  for (const auto& [name, value] : state.params)
  {
    if (name.size() != kLength || name.compare(0, std::strlen(kPrefix), kPrefix) != 0)
      continue;
    // The prefix fills indices 0 to 12, so the row digit sits at 13 and the column digit at 15.
    const char row = name[13];
    const char column = name[15];
    if (!IsGridDigit(row) || !IsGridDigit(column))
      continue;
    // "plugin_bypass3_2" gives 2 + 8 * 1 = 10, a storage index that still has to be turned into a
    // cell number.
    const int cellProperty = (row - '1') + Grid::kRows * (column - '1');
    const int position = kFirstCellBypass + CellPropertyToCellNumber(cellProperty);
    if (position >= params.GetCount())
      continue;
    if (auto* param = params.GetAt(position))
    {
      param->SetValue(value);
      ++converted;
    }
  }
  return converted;
}

CTrellionPluginCallbacks& CTrellionPluginCallbacks::Get()
{
  static CTrellionPluginCallbacks callbacks;
  return callbacks;
}

void CTrellionPluginCallbacks::OnStateLoaded(Korva::Audio::Plugin::IAudioPlugin* plugin,
                                             const SRestoredModelState& state)
{
  if (plugin != nullptr)
    (void)ConvertLegacyBypassEntries(plugin->GetAudioProcessor().GetParameters(), state);
}

} // namespace PluginsFilters

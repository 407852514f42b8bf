#include "Korva/AppEngine/PluginEditor/Settings/SettingsPaging.h"

#include <algorithm>

namespace Korva::Audio::Plugin {

int WantedSettingsPages(int rows)
{
  return rows <= 0 ? 0 : std::max(1, (rows + 20) / 32);
}

namespace {
int ScaleHalfUp(int pages, int total)
{
  return static_cast<int>(static_cast<double>(pages) * kMaxSettingsPages / total + 0.5);
}
} // namespace

// Rounding both scaled counts up can give one page too many (3 + 13 gives
// 2 + 7), and a small side can round to none (43 inputs beside 492 outputs):
// a side with rows keeps one page, and the larger side gives pages back
// until the two fit.
SSettingsPageCounts CountSettingsPages(int inputRows, int outputRows)
{
  SSettingsPageCounts counts{WantedSettingsPages(inputRows), WantedSettingsPages(outputRows)};
  const int total = counts.inputs + counts.outputs;
  if (total <= kMaxSettingsPages)
    return counts;
  counts.inputs = std::max(counts.inputs > 0 ? 1 : 0, ScaleHalfUp(counts.inputs, total));
  counts.outputs = std::max(counts.outputs > 0 ? 1 : 0, ScaleHalfUp(counts.outputs, total));
  while (counts.inputs + counts.outputs > kMaxSettingsPages)
  {
    if (counts.outputs >= counts.inputs)
      --counts.outputs;
    else
      --counts.inputs;
  }
  return counts;
}

std::vector<SSettingsPage> SplitSettingsPages(int rows, int pages)
{
  std::vector<SSettingsPage> split;
  if (rows <= 0 || pages <= 0)
    return split;
  const int perPage = rows / pages;
  for (int page = 0; page < pages; ++page)
    split.push_back({page * perPage, page + 1 == pages ? -1 : perPage});
  return split;
}

} // namespace Korva::Audio::Plugin

#include "Korva/AppEngine/PluginEditor/ControlSetup/ControlSettingsPaging.h"

#include <algorithm>

namespace Korva::Audio::Plugin {
namespace {
constexpr int kRowsPerExtraPage = 32;
// 43 rows still fit one page: (43 + 20) / 32 = 1.
constexpr int kRowsSlack = 20;

int ScaledPageCount(int pages, int total)
{
  if (pages == 0)
    return 0;
  const double scaled = static_cast<double>(pages) * kMaxControlSettingsPages / total + 0.5;
  return std::max(1, static_cast<int>(scaled));
}

std::vector<SControlSettingsPage> CutRows(int rows, int pages)
{
  std::vector<SControlSettingsPage> cut;
  if (pages <= 0)
    return cut;
  const int perPage = rows / pages;
  for (int page = 0; page < pages; ++page)
  {
    const int first = page * perPage;
    cut.push_back({first, page + 1 < pages ? perPage : rows - first});
  }
  return cut;
}
} // namespace

int GetNaturalControlSettingsPageCount(int rows)
{
  if (rows <= 0)
    return 0;
  return std::max(1, (rows + kRowsSlack) / kRowsPerExtraPage);
}

SControlSettingsPaging PageControlSettings(int inputRows, int outputRows)
{
  inputRows = std::max(0, inputRows);
  outputRows = std::max(0, outputRows);
  int inputPages = GetNaturalControlSettingsPageCount(inputRows);
  int outputPages = GetNaturalControlSettingsPageCount(outputRows);
  const int total = inputPages + outputPages;
  if (total > kMaxControlSettingsPages)
  {
    inputPages = ScaledPageCount(inputPages, total);
    outputPages = ScaledPageCount(outputPages, total);
    // Rounding half up may still leave one page too many on each side; the
    // larger side gives it up, so neither side drops below one page.
    while (inputPages + outputPages > kMaxControlSettingsPages)
      (inputPages >= outputPages ? inputPages : outputPages) -= 1;
  }
  return {CutRows(inputRows, inputPages), CutRows(outputRows, outputPages)};
}

} // namespace Korva::Audio::Plugin

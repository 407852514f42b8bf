#pragma once

#include <vector>

namespace Korva::Audio::Plugin {

// The pages in which the MIDI control settings of a plug-in's parameters are
// edited: each side (inputs, outputs) is cut into pages of consecutive rows,
// and the two sides together never have more than kMaxControlSettingsPages.
//
// A side with rows always gets at least one page, so that every parameter
// can be edited: a plug-in with very few inputs beside very many outputs
// keeps one input page and gives up an output page instead. The settings
// dialog's tabs and the control setup of "All Controls Settings..." page
// through this one function.
inline constexpr int kMaxControlSettingsPages = 8;

struct SControlSettingsPage
{
  int first = 0; // the first row of the page
  int count = 0; // how many rows it holds; the last page takes the rest
  bool operator==(const SControlSettingsPage&) const = default;
};

struct SControlSettingsPaging
{
  std::vector<SControlSettingsPage> inputs;
  std::vector<SControlSettingsPage> outputs;
};

// The pages one side would take alone: none for no rows, one for 1 to 43
// rows, then one more for every further 32 rows (44 to 75 two, 76 to 107
// three, ...). Negative counts are taken as 0.
int GetNaturalControlSettingsPageCount(int rows);

// The pages of both sides. Over the limit both sides are scaled by the same
// factor (rounded half up); a side with rows then keeps at least one page,
// and while the total is still over the limit the side with more pages gives
// one up. Rows are spread evenly: every page holds rows / pages rows and
// the last one the remainder.
SControlSettingsPaging PageControlSettings(int inputRows, int outputRows);

} // namespace Korva::Audio::Plugin

#pragma once

#include <vector>

namespace Korva::Audio::Plugin {

// How the settings dialog splits the rows of its input and output sides
// into tab pages. A side of n rows wants max(1, (n + 20) / 32) pages (1 to
// 43 rows: one page, 44 to 75: two ...); when both sides together want
// more than kMaxSettingsPages, both are scaled down to fit. Every side that
// has rows keeps at least one page and the two never exceed the limit, so
// every row stays reachable.
constexpr int kMaxSettingsPages = 8;

struct SSettingsPageCounts
{
  int inputs = 0;
  int outputs = 0;
};

// The pages one side of n rows wants before the limit applies.
int WantedSettingsPages(int rows);
SSettingsPageCounts CountSettingsPages(int inputRows, int outputRows);

// One page's rows: the first row and the count (-1: every row to the end).
struct SSettingsPage
{
  int firstRow = 0;
  int rowCount = 0;
};

// The pages of a side of n rows split into `pages` pages: n / pages rows
// each, the last one taking the remainder (count -1).
std::vector<SSettingsPage> SplitSettingsPages(int rows, int pages);

} // namespace Korva::Audio::Plugin

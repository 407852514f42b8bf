#include "Korva/AppEngine/PluginEditor/ControlSetup/ControlSettingsPaging.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace Korva::Audio::Plugin {
namespace {

// The rows of one side, page after page: "first+count" each.
std::string Describe(const std::vector<SControlSettingsPage>& pages)
{
  std::string text;
  for (const SControlSettingsPage& page : pages)
    text += (text.empty() ? "" : " ") + std::to_string(page.first) + "+" + std::to_string(page.count);
  return text;
}

TEST(ControlSettingsPaging, PagesEachSideWithinTheLimitAndEveryRowOnExactlyOnePage)
{
  const struct
  {
    int inputs, outputs;
    const char* inputPages;
    const char* outputPages;
  } cases[] = {
    {0, 0, "", ""},
    {11, 0, "0+11", ""},
    {43, 0, "0+43", ""},
    {44, 0, "0+22 22+22", ""},
    {45, 0, "0+22 22+23", ""},
    {200, 300, "0+66 66+66 132+68", "0+60 60+60 120+60 180+60 240+60"},
    // Rounding half up alone would give 2 + 7 = 9 pages.
    {3 * 32, 13 * 32, "0+48 48+48", "0+69 69+69 138+69 207+69 276+69 345+71"},
    // 1 + 8 by rounding: the larger side gives a page up.
    {11, 15 * 32, "0+11", "0+68 68+68 136+68 204+68 272+68 340+68 408+72"},
    // The inputs' scaled count rounds to 0: they keep their one page.
    {43, 492, "0+43", "0+70 70+70 140+70 210+70 280+70 350+70 420+72"},
  };
  for (const auto& c : cases)
  {
    const SControlSettingsPaging paging = PageControlSettings(c.inputs, c.outputs);
    const std::string label = std::to_string(c.inputs) + " in, " + std::to_string(c.outputs) + " out";
    EXPECT_EQ(Describe(paging.inputs), c.inputPages) << label;
    EXPECT_EQ(Describe(paging.outputs), c.outputPages) << label;
    EXPECT_LE(paging.inputs.size() + paging.outputs.size(), static_cast<size_t>(kMaxControlSettingsPages)) << label;
  }
}

// Every split, checked against what a page list must be: contiguous, from
// row 0, covering every row, and one page at least for a side with rows.
TEST(ControlSettingsPaging, EverySplitCoversEveryRowOfBothSides)
{
  const auto covers = [](const std::vector<SControlSettingsPage>& pages, int rows) {
    int next = 0;
    for (const SControlSettingsPage& page : pages)
    {
      if (page.first != next || page.count <= 0)
        return false;
      next += page.count;
    }
    return next == rows;
  };
  for (int inputs = 0; inputs <= 600; inputs += 7)
    for (int outputs = 0; outputs <= 600; outputs += 11)
    {
      const SControlSettingsPaging paging = PageControlSettings(inputs, outputs);
      ASSERT_TRUE(covers(paging.inputs, inputs)) << inputs << " + " << outputs;
      ASSERT_TRUE(covers(paging.outputs, outputs)) << inputs << " + " << outputs;
      ASSERT_LE(paging.inputs.size() + paging.outputs.size(), static_cast<size_t>(kMaxControlSettingsPages));
      ASSERT_EQ(paging.inputs.empty(), inputs == 0);
      ASSERT_EQ(paging.outputs.empty(), outputs == 0);
    }
}

TEST(ControlSettingsPaging, NaturalCountsFollowTheRowsPerPage)
{
  const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {1, 1}, {43, 1}, {44, 2}, {75, 2}, {76, 3}, {107, 3}, {108, 4}};
  for (const auto& [rows, pages] : cases)
    EXPECT_EQ(GetNaturalControlSettingsPageCount(rows), pages) << rows;
}

} // namespace
} // namespace Korva::Audio::Plugin

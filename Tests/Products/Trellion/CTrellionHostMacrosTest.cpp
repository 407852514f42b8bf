/*
 * Checks how macro controls drive the parameters of plug-ins hosted in a grid, and how a control's
 * text is taken from a hosted parameter. Each test puts plug-ins into cells, hands the grid a
 * mapping table and then plays blocks, since property and parameter changes are looked at only
 * after a block has run. Parameter values are expected right after that block, whereas texts
 * arrive from a worker, so the tests for them keep playing blocks until the text shows or a
 * deadline passes.
 */
#include "CTestGrid.h"

#include "Korva/Audio/PluginHost/Macros/CHostMacroParamsFilter.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Products/Trellion/TrellionParameters.h"
#include "Support/CParamsTestPlugin.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace PluginsFilters::Testing {
namespace {

using Korva::Audio::PluginHost::CParamsMappingTable;
using Korva::Audio::PluginHost::CPluginParamReadGuard;
using Korva::DataModel::Objects::CParamInfo;
using Korva::Testing::CParamsTestPlugin;
using Korva::Testing::CParamsTestValue;
using Entry = CParamsMappingTable::PluginParamIndex;
namespace Objects = Korva::DataModel::Objects;

// The two ranges differ so that scaling shows: a macro at 25 of 100 puts Drive at 10 of 0 to 40.
// Only Drive brings a text converter of its own.
std::shared_ptr<CParamsTestPlugin> MakePlugin()
{
  return std::make_shared<CParamsTestPlugin>(std::vector<CParamInfo>{
      CParamInfo(Objects::kReal, "Drive", "dB", nullptr, new Objects::CParamValueToText("%.1f", false, "{value} dB"), 0,
                 40, 0),
      CParamInfo(Objects::kReal, "Tone", "", nullptr, nullptr, 0, 1, 0.5),
  });
}

// ValueToText hands back an array that the caller must free with delete[]; a pointer left null
// gives an empty string.
std::string Text(const Korva::DataModel::Objects::IConstParamInfo& info, double value)
{
  char* text = nullptr;
  info.GetValueToText()->ValueToText(value, text);
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

class CTrellionHostMacrosTest : public testing::Test
{
protected:
  CTrellionHostMacrosTest() { m_grid.Initialize(); }

  // The returned pointer shares the plug-in with the hosted value, so a test can read what the
  // macros set in it.
  std::shared_ptr<CParamsTestPlugin> Cell(int property)
  {
    auto plugin = MakePlugin();
    m_grid.Property(property, CParamsTestValue::MakeItem(plugin));
    return plugin;
  }
  // The grid gets a clone, so a later change to the caller's table has no effect until Map is
  // called again.
  void Map(const CParamsMappingTable& table)
  {
    m_grid.Property(Property::kMacroMap,
                    new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(table.Clone()));
  }

  CTestGrid m_grid{2, 2, 64};
};

TEST_F(CTrellionHostMacrosTest, MacrosMoveHostedParametersInTheBlockTheyChange)
{
  auto pre = Cell(Grid::PreCell(0));
  auto grid = Cell(Grid::GridCell(CRow(1), CColumn(2)));
  auto self = MakePlugin();
  m_grid.Property(Property::kSelfPlugin, CParamsTestValue::MakeItem(self));
  CParamsMappingTable table;
  table.SetCount(2);
  // The product's own plug-in is place 64 (its property index 66 is no
  // place at all).
  table.GetAt(0).entries = {Entry(Grid::PreCell(0), 0), Entry(Grid::GridCell(CRow(1), CColumn(2)), 1, 1.0, 0.0),
                            Entry(Grid::kSelfPluginSlot, 0), Entry(Property::kSelfPlugin, 0)};
  // Macro 2 stays unmoved in the first block, so the set count of 0 for Tone shows that mapping a
  // parameter does not write it.
  table.GetAt(1).entries = {Entry(Grid::PreCell(0), 1)};
  Map(table);
  m_grid.Param(Param::kControl, 25.0);
  m_grid.Block();
  EXPECT_DOUBLE_EQ(pre->GetValueAt(0), 10.0);
  // The entry's range runs backwards from 1.0 to 0.0, so 25 of 100 gives 1 - 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(grid->GetValueAt(1), 0.75);
  EXPECT_DOUBLE_EQ(self->GetValueAt(0), 10.0);
  EXPECT_EQ(pre->GetSetsCount(1), 0);

  // The next block moves macro 2 only.
  m_grid.Param(Param::kControl + 1, 100.0);
  m_grid.Block();
  EXPECT_DOUBLE_EQ(pre->GetValueAt(1), 1.0);
  // Still one set from the first block: a macro that did not move does not write its parameter
  // again.
  EXPECT_EQ(pre->GetSetsCount(0), 1);
}

TEST_F(CTrellionHostMacrosTest, ControlTextFollowsTheReferenceParameter)
{
  auto cell = Cell(Grid::PostCell(1));
  CParamsMappingTable table;
  table.SetCount(1);
  table.GetAt(0).entries = {Entry(Grid::PostCell(1), 0)};
  // The reference is an index into this macro's entries, here the Drive parameter of the POST
  // cell.
  table.GetAt(0).refIndex = 0;
  Map(table);
  m_grid.Block();
  const auto& control01 = *m_grid.Core().GetInputParamsInfo().GetAt(Param::kControl);
  auto& record = m_grid.Core().GetHostMacros().GetRecord(0).Get();
  // The worker maps the record and the text follows it; under load both may
  // take a while, so the blocks play on until the text shows.
  bool mapped = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!mapped && std::chrono::steady_clock::now() < deadline)
  {
    m_grid.Block();
    (void)m_grid.Core().UpdateOutputParams();
    {
      // The guard covers just the read of the record and ends with this scope, before the text is
      // fetched or the thread sleeps.
      const CPluginParamReadGuard guard(record);
      mapped = record.IsValid();
    }
    mapped = mapped && Text(control01, 50.0) == "20.0 dB";
    if (!mapped)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(mapped) << Text(control01, 50.0);
  // 50 of 100 is half of Drive's 0 to 40. The second control has no entries and keeps its plain
  // number.
  EXPECT_EQ(Text(control01, 50.0), "20.0 dB");
  EXPECT_EQ(Text(*m_grid.Core().GetInputParamsInfo().GetAt(Param::kControl + 1), 50.0), "50.0");
}

// The blocks that change cells leave the wake of the macros' worker to the
// grid's release task: a plug-in swapped into a cell a macro's reference
// names, while that task is still watching (a series of grid changes, so
// the blocks wake no thread), still gets the macro's text, and the plug-in
// it replaced is freed off the audio thread.
TEST_F(CTrellionHostMacrosTest, ACellSwappedWhileTheReleaseTaskWatchesReachesTheMacros)
{
  (void)Cell(Grid::PostCell(1));
  CParamsMappingTable table;
  table.SetCount(1);
  table.GetAt(0).entries = {Entry(Grid::PostCell(1), 0)};
  table.GetAt(0).refIndex = 0;
  Map(table);
  const auto& control01 = *m_grid.Core().GetInputParamsInfo().GetAt(Param::kControl);
  // The condition is tested once more after the loop, so one that comes true in the last block
  // before the deadline still counts.
  auto playUntil = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
      m_grid.Block();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  ASSERT_TRUE(playUntil([&] { return Text(control01, 50.0) == "20.0 dB"; })) << Text(control01, 50.0);

  // Weak, so that the test itself does not keep a replaced plug-in alive. It starts empty and thus
  // counts as expired in the first round; from then on it names the plug-in of the round before.
  std::weak_ptr<CParamsTestPlugin> before;
  for (int swap = 0; swap < 3; ++swap)
  {
    SCOPED_TRACE(swap);
    // The units run Hz, dB, Hz after the first plug-in's dB, so each swap changes the expected
    // text and a stale one cannot pass.
    const std::string unit = swap % 2 == 0 ? "Hz" : "dB";
    auto next = std::make_shared<CParamsTestPlugin>(std::vector<CParamInfo>{
        CParamInfo(Objects::kReal, "Level", unit.c_str(), nullptr,
                   new Objects::CParamValueToText("%.1f", false, ("{value} " + unit).c_str()), 0, 40, 0)});
    // The swap has to fall while the task is watching, or this round would not exercise the case.
    ASSERT_TRUE(m_grid.Core().IsReleaseTaskWatching());
    m_grid.Property(Grid::PostCell(1), CParamsTestValue::MakeItem(next));
    EXPECT_TRUE(playUntil([&] { return Text(control01, 50.0) == "20.0 " + unit; })) << Text(control01, 50.0);
    EXPECT_TRUE(playUntil([&] { return before.expired(); }));
    before = next;
  }
}

TEST_F(CTrellionHostMacrosTest, MovingMacrosAllocateNothing)
{
  std::shared_ptr<CParamsTestPlugin> cells[4];
  CParamsMappingTable table;
  table.SetCount(Param::kMacros);
  for (int index = 0; index < 4; ++index)
    cells[index] = Cell(Grid::PreCell(index));
  // Even macros move Drive and odd ones Tone, each in all four cells, so several macros write the
  // same parameter in a block.
  for (int macro = 0; macro < Param::kMacros; ++macro)
    for (int index = 0; index < 4; ++index)
      table.GetAt(macro).entries.push_back(Entry(Grid::PreCell(index), macro % 2, 0.1, 0.9, macro % 8));
  Map(table);
  // Values stay within 0 to 100 and differ from block to block for every macro: macro 0 goes 88,
  // 99, 9 in blocks 8 to 10.
  auto move = [&](int block) {
    for (int macro = 0; macro < Param::kMacros; ++macro)
      m_grid.Param(Param::kControl + macro, (block * 11 + macro * 7) % 101);
  };
  // These blocks take in the cells and the table before counting starts, so that setup is not
  // counted as allocations of moving macros.
  for (int block = 0; block < 8; ++block)
  {
    move(block);
    m_grid.Block();
  }
  Korva::Testing::CAllocationCounter counter;
  for (int block = 8; block < 72; ++block)
  {
    move(block);
    m_grid.Block();
  }
  EXPECT_EQ(counter.GetAllocations(), 0);
  // Proves that the macros really moved while nothing was allocated; without it, a grid that
  // ignored the table would pass too.
  EXPECT_GT(cells[3]->GetSetsCount(1), 64 * 20);
}

} // namespace
} // namespace PluginsFilters::Testing

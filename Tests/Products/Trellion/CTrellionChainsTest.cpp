// Cell chains as hosted values drive them: channel maps, the latency each
// channel gains and its alignment, the transport each cell sees, and the row
// order that MIDI between rows imposes.
#include "CTestGrid.h"

#include "Common/Korva/Audio/DSP/IOMapTestSupport.h"
#include "Common/Korva/Audio/PluginHost/PluginHostTestSupport.h"

#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"
#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace PluginsFilters::Testing {
namespace {

using Korva::Audio::DSP::CProcessorIOMap;
using Korva::Audio::MIDI::CMIDIRoutingTable;
using Korva::Audio::PluginHost::Testing::CTestPluginPropertyValue;
using Korva::Audio::PluginHost::Testing::SValueProbe;
using Korva::System::CWorkerThreadsPool;

// A hosted value with a channel map, as the load action would set it; the
// map's lists are plug-in channel to working channel, empty for no map in
// that direction.
Korva::Audio::DSP::CustomPropertyItem* MakeMappedValue(const STestPluginShape& shape, const std::vector<int>& inputs,
                                                      const std::vector<int>& outputs, bool mute = false)
{
  const CProcessorIOMap map = Korva::Audio::DSP::Testing::MakeIOMap(inputs, outputs, mute);
  auto* value = new CTestPluginPropertyValue(shape, std::make_shared<SValueProbe>());
  value->Load();
  value->SetIOMap(map);
  return new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(value);
}

float Signal(int channel, int64_t sample)
{
  return static_cast<float>(channel + 1) + 0.001f * static_cast<float>(sample % 512);
}

struct SMapCase
{
  const char* name;
  STestPluginShape shape;
  std::vector<int> inputs;
  std::vector<int> outputs;
  bool mute;
  // Per output channel: the input channel times gain it carries (-1:
  // silence, -2: the input passed through unchanged).
  std::vector<int> expected;
};

// A stereo grid with one mapped plug-in of gain 0.5 in PRE1 and nothing
// else: the output shows where each plug-in channel was taken from and
// written to.
TEST(CTrellionChainsTest, ACellRoutesItsPluginThroughTheValuesChannelMap)
{
  const STestPluginShape stereo = GainShape(0.5f);
  const STestPluginShape mono = GainShape(0.5f, 0, 1, 1);
  const SMapCase cases[] = {
      {"inputs swapped", stereo, {1, 0}, {}, false, {1, 0}},
      {"outputs swapped", stereo, {}, {1, 0}, false, {1, 0}},
      {"both swapped", stereo, {1, 0}, {1, 0}, false, {0, 1}},
      {"one input feeds both", stereo, {1}, {}, false, {1, 1}},
      {"one output written, the other passes", stereo, {}, {0}, false, {0, -2}},
      {"one output written, the other muted", stereo, {}, {0}, true, {0, -1}},
      {"output routed nowhere passes the input", stereo, {}, {-1, 1}, false, {-2, 1}},
      {"a mono plug-in placed on channel 1 is not spread", mono, {}, {1}, false, {-2, 0}},
      {"a mono plug-in reading channel 1 is spread", mono, {1}, {}, false, {1, 1}},
  };
  for (const SMapCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    CTestGrid grid(8, 8);
    grid.SetSignal(Signal);
    grid.Initialize();
    grid.Param(Param::kRows, 1.0);
    grid.Param(Param::kColumns, 1.0);
    grid.Property(Grid::PreCell(0), MakeMappedValue(c.shape, c.inputs, c.outputs, c.mute));
    grid.Block();
    ASSERT_NE(grid.Core().GetCell(Grid::PreCell(0)).GetIOMap(), nullptr);
    for (int channel = 0; channel < 2; ++channel)
      for (int k = 0; k < 256; k += 51)
      {
        const int source = c.expected[static_cast<size_t>(channel)];
        const float expected = source == -1   ? 0.0f
                               : source == -2 ? grid.Input(channel, k)
                                              : 0.5f * grid.Input(source, k);
        EXPECT_FLOAT_EQ(grid.output.Get(channel, k), expected) << "channel " << channel << " sample " << k;
      }
  }
}

// Latency is counted per working channel: a plug-in delays only the
// channels it writes, later plug-ins see the transport shifted back by what
// their own channels gained, and the column's alignment delays the other
// channels until every channel leaves the column together.
TEST(CTrellionChainsTest, ChannelsGainOnlyTheLatencyOfTheirOwnPluginsAndLeaveAligned)
{
  struct SCase
  {
    const char* name;
    int channels;
    // PRE1 and PRE2.
    STestPluginShape first;
    std::vector<int> firstOutputs;
    STestPluginShape second;
    std::vector<int> secondMap;
    int latency;
    int64_t secondShift;
  };
  const SCase cases[] = {
      {"two plug-ins in series on the same channels", 2, GainShape(1.0f, 100), {}, GainShape(1.0f, 50), {}, 150, 100},
      {"a later plug-in on other channels sees the unshifted transport", 6, GainShape(1.0f, 10), {},
       GainShape(1.0f, 0, 4, 4), {2, 3, 4, 5}, 10, 0},
      {"a later plug-in on a delayed channel and others", 6, GainShape(1.0f, 10), {},
       GainShape(1.0f, 5, 4, 4), {1, 2, 3, 4}, 15, 10},
      {"a plug-in writing only channel 0", 2, GainShape(1.0f, 10), {0}, GainShape(1.0f, 0), {}, 10, 10},
  };
  constexpr int64_t kStart = 48000;
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    CTestGrid grid(8, 8);
    // One impulse at sample 300 of every channel.
    grid.SetSignal([](int, int64_t sample) { return sample == 300 ? 1.0f : 0.0f; });
    CTestTransport transport;
    grid.transport = &transport;
    grid.Initialize(c.channels - 1); // configuration n - 1: n in, n out
    ASSERT_EQ(grid.Core().GetOutputsInUse(), c.channels);
    grid.Param(Param::kRows, 2.0);
    // Two columns: PRE and POST, no rows; the PRE alignment applies.
    grid.Param(Param::kColumns, 2.0);
    grid.Property(Grid::PreCell(0), MakeMappedValue(c.first, {}, c.firstOutputs));
    grid.Property(Grid::PreCell(1), MakeMappedValue(c.second, c.secondMap, c.secondMap));
    std::vector<std::vector<float>> out(static_cast<size_t>(c.channels));
    for (int block = 0; block < 3; ++block)
    {
      transport.position = kStart + grid.GetPosition();
      grid.Block();
      for (int channel = 0; channel < c.channels; ++channel)
        for (int k = 0; k < 256; ++k)
          out[static_cast<size_t>(channel)].push_back(grid.output.Get(channel, k));
    }
    EXPECT_EQ(grid.Core().GetLatency(), c.latency);
    const auto* first = dynamic_cast<const Korva::Testing::CTestCellPlugin*>(grid.Core().GetCell(Grid::PreCell(0)).GetPlugin());
    const auto* second = dynamic_cast<const Korva::Testing::CTestCellPlugin*>(grid.Core().GetCell(Grid::PreCell(1)).GetPlugin());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The transport each plug-in saw in the last block.
    const int64_t lastBlock = kStart + 512;
    EXPECT_EQ(first->GetLog().lastTransportPosition.load(), lastBlock);
    EXPECT_EQ(second->GetLog().lastTransportPosition.load(), lastBlock - c.secondShift);
    for (int channel = 0; channel < c.channels; ++channel)
    {
      const std::vector<float>& samples = out[static_cast<size_t>(channel)];
      const auto peak = std::max_element(samples.begin(), samples.end(),
                                         [](float a, float b) { return std::fabs(a) < std::fabs(b); });
      EXPECT_EQ(peak - samples.begin(), 300 + c.latency) << "channel " << channel;
      EXPECT_FLOAT_EQ(*peak, 1.0f) << "channel " << channel;
    }
  }
}

struct SSettlingCase
{
  std::string name;
  // The row of the plug-in that tells its latency late; -1: PRE1, writing
  // only channel 0.
  int row;
  bool multicore;
};

void PrintTo(const SSettlingCase& c, std::ostream* out)
{
  *out << c.name;
}

// Two rows with a cell each, summed; the new plug-in (gain 0.5, latency
// 100) comes after two blocks. The blocks from there on, channel after
// channel.
std::vector<float> RunSettlingGrid(const SSettlingCase& c, bool tellsInFirstBlock, CWorkerThreadsPool* pool,
                                   int* latencyAfterFirstBlock)
{
  CTestGrid grid(2, 2);
  grid.Initialize(-1, pool);
  grid.Param(Param::kRows, 2.0);
  grid.Param(Param::kColumns, 3.0);
  grid.Param(Param::kSumming, 1.0);
  grid.Param(Param::kMulticore, c.multicore ? 1.0 : 0.0);
  for (int row = 0; row < 2; ++row)
    if (row != c.row)
      grid.Cell(Grid::GridCell(CRow(row), CColumn(1)), GainShape(0.75f + 0.25f * static_cast<float>(row)));
  grid.Block();
  grid.Block();
  STestPluginShape settling = GainShape(0.5f, 100);
  settling.tellsLatencyInFirstBlock = tellsInFirstBlock;
  if (c.row >= 0)
    grid.Cell(Grid::GridCell(CRow(c.row), CColumn(1)), settling);
  else
    grid.Property(Grid::PreCell(0), MakeMappedValue(settling, {}, {0}));
  std::vector<float> samples;
  for (int block = 0; block < 3; ++block)
  {
    grid.Block();
    if (block == 0)
      *latencyAfterFirstBlock = grid.Core().GetLatency();
    for (int channel = 0; channel < 2; ++channel)
      for (int k = 0; k < 256; ++k)
        samples.push_back(grid.output.Get(channel, k));
  }
  if (c.multicore && c.row >= 0)
  {
    EXPECT_EQ(grid.Core().GetParallelRunsCount(), 3) << "the rows with a cell each run beside each other";
  }
  return samples;
}

using CTrellionSettlingLatencyTest = CPoolGridTest<SSettlingCase>;

// A plug-in that tells its latency only from inside its first block (a VST2
// plug-in that sets initialDelay while it processes): in the block that
// takes the new grid, every row and channel is lined up behind it already,
// sample for sample as when the plug-in tells its latency at once, whether
// its row runs before the other row, after it, or beside it on a worker;
// the host hears of the new total after that block.
TEST_P(CTrellionSettlingLatencyTest, TheBlockThatTakesTheGridLinesUpBehindALatencyToldInside)
{
  const SSettlingCase& c = GetParam();
  CWorkerThreadsPool* pool = c.multicore ? &m_pool : nullptr;
  int toldAtOnce = -1;
  int toldInside = -1;
  const std::vector<float> expected = RunSettlingGrid(c, false, pool, &toldAtOnce);
  const std::vector<float> actual = RunSettlingGrid(c, true, pool, &toldInside);
  EXPECT_EQ(toldAtOnce, 100);
  EXPECT_EQ(toldInside, 100);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t index = 0; index < expected.size(); ++index)
    ASSERT_EQ(actual[index], expected[index]) << "block " << index / 512 << ", channel " << index % 512 / 256
                                              << ", sample " << index % 256;
}

INSTANTIATE_TEST_SUITE_P(Places, CTrellionSettlingLatencyTest,
                         ::testing::Values(SSettlingCase{"first row", 0, false}, SSettlingCase{"second row", 1, false},
                                           SSettlingCase{"first row beside the other", 0, true},
                                           SSettlingCase{"second row beside the other", 1, true},
                                           SSettlingCase{"PRE on one channel", -1, false}),
                         CaseName());

CMIDIRoutingTable::MIDIConnection CellToPort(int row, int column, int port)
{
  return CMIDIRoutingTable::MIDIConnection(1, Grid::GridCell(CRow(row), CColumn(column)), 0, port);
}

CMIDIRoutingTable::MIDIConnection PortToCell(int port, int row, int column)
{
  return CMIDIRoutingTable::MIDIConnection(0, port, 1, Grid::GridCell(CRow(row), CColumn(column)));
}

struct SDependencyCase
{
  const char* name;
  int rows;
  int columns;
  // Grid cells holding plug-ins, as (row, column).
  std::vector<std::pair<int, int>> cells;
  std::vector<CMIDIRoutingTable::MIDIConnection> connections;
  std::vector<int> poweredOff;
  // How many rows each of rows 0..3 waits for; how many rows feed another.
  std::vector<int> predecessors;
  int feeding;
};

TEST(CTrellionChainsTest, RowDependenciesFollowThePortsBetweenCellsInUse)
{
  const SDependencyCase cases[] = {
      {"1:1 to port 3 to 2:2", 2, 4, {{0, 1}, {1, 2}}, {CellToPort(0, 1, 3), PortToCell(3, 1, 2)}, {}, {0, 1, 0, 0}, 1},
      {"port 0 orders nothing", 2, 4, {{0, 1}, {1, 2}}, {CellToPort(0, 1, 0), PortToCell(0, 1, 2)}, {}, {0, 0, 0, 0}, 0},
      {"port 17 orders like ports 1 to 16", 2, 4, {{0, 1}, {1, 1}}, {CellToPort(0, 1, 17), PortToCell(17, 1, 1)}, {},
       {0, 1, 0, 0}, 1},
      {"a lower row reading what a higher row writes still runs first", 2, 4, {{0, 1}, {1, 1}},
       {CellToPort(1, 1, 5), PortToCell(5, 0, 1)}, {}, {0, 1, 0, 0}, 1},
      {"a grid column out of use", 2, 3, {{0, 1}, {1, 2}}, {CellToPort(0, 1, 3), PortToCell(3, 1, 2)}, {}, {0, 0, 0, 0},
       0},
      {"a cell without plug-in", 2, 4, {{0, 1}}, {CellToPort(0, 1, 3), PortToCell(3, 1, 2)}, {}, {0, 0, 0, 0}, 0},
      {"a row switched off", 2, 4, {{0, 1}, {1, 2}}, {CellToPort(0, 1, 3), PortToCell(3, 1, 2)}, {1}, {0, 0, 0, 0}, 0},
      {"a chain of three rows", 3, 4, {{0, 1}, {1, 1}, {1, 2}, {2, 1}},
       {CellToPort(0, 1, 3), PortToCell(3, 1, 1), CellToPort(1, 2, 4), PortToCell(4, 2, 1)}, {}, {0, 1, 1, 0}, 2},
      {"one row feeding two", 3, 4, {{0, 1}, {1, 1}, {2, 2}},
       {CellToPort(0, 1, 3), PortToCell(3, 1, 1), PortToCell(3, 2, 2)}, {}, {0, 1, 1, 0}, 1},
      {"rows feeding each other both ways get one edge", 2, 4, {{0, 1}, {1, 1}},
       {CellToPort(0, 1, 3), PortToCell(3, 1, 1), CellToPort(1, 1, 4), PortToCell(4, 0, 1)}, {}, {0, 1, 0, 0}, 1},
      {"a cell writing the port it reads", 2, 4, {{0, 1}, {1, 1}}, {CellToPort(0, 1, 6), PortToCell(6, 0, 1)}, {},
       {0, 0, 0, 0}, 0},
      {"rows beyond Rows take part", 2, 4, {{0, 1}, {3, 1}}, {CellToPort(0, 1, 2), PortToCell(2, 3, 1)}, {},
       {0, 0, 0, 1}, 1},
  };
  for (const SDependencyCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    Korva::System::CWorkerThreadsPool pool(2, 1.0f);
    CTestGrid grid(8, 8);
    grid.Initialize(-1, &pool);
    grid.Param(Param::kRows, c.rows);
    grid.Param(Param::kColumns, c.columns);
    grid.Param(Param::kMulticore, 1.0);
    for (int row : c.poweredOff)
      grid.Param(Param::kPower + row, 0.0);
    for (const auto& [row, column] : c.cells)
      grid.Cell(Grid::GridCell(CRow(row), CColumn(column)), STestPluginShape{});
    grid.Property(Property::kMIDIRouting, MakeRouting(c.connections));
    grid.Block();
    for (int row = 0; row < 4; ++row)
      EXPECT_EQ(grid.Core().GetRowPredecessorsCount(row), c.predecessors[static_cast<size_t>(row)]) << "row " << row;
    EXPECT_EQ(grid.Core().GetFeedingRowsCount(), c.feeding);
  }
}

} // namespace
} // namespace PluginsFilters::Testing

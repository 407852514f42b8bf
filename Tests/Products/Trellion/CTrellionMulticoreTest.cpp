#include "CTestGrid.h"

#include "Korva/Audio/DSP/Streams/CHostBufferChannels.h"
#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <vector>

namespace PluginsFilters::Testing {
namespace {

using Korva::Audio::MIDI::CMIDIRoutingTable;
using Korva::System::CWorkerThreadsPool;

constexpr int kBlocks = 6;

// The block's output, channel after channel, at the end of result.
void AppendOutput(CTestGrid& grid, std::vector<float>& result)
{
  for (int channel = 0; channel < grid.output.GetChannels(); ++channel)
    for (float sample : grid.output.Channel(channel))
      result.push_back(sample);
}

// kBlocks blocks of a steady grid: their outputs, and how many ran their
// rows in parallel.
std::vector<float> RunSteadyBlocks(CTestGrid& grid, int* parallelRuns)
{
  std::vector<float> result;
  for (int block = 0; block < kBlocks; ++block)
  {
    grid.Block();
    AppendOutput(grid, result);
  }
  *parallelRuns = grid.Core().GetParallelRunsCount();
  return result;
}


// Eight rows of cells of their own gains and latencies, row gains that move,
// a flipped row, a mix: every part of the row road differs between rows.
void BuildBusyGrid(CTestGrid& grid, double cellWorkMicroseconds)
{
  grid.Param(Param::kRows, 8.0);
  grid.Param(Param::kColumns, 8.0);
  grid.Param(Param::kMix, 80.0);
  grid.Param(Param::kFlipPhase + 3, 1.0);
  grid.Param(Param::kPower + 6, 0.0);
  // Long enough with work for the helpers to be woken ahead of the rows.
  auto pre = GainShape(0.9f, 3);
  pre.workMicroseconds = 5.0 * cellWorkMicroseconds;
  grid.Cell(Grid::PreCell(0), pre);
  for (int row = 0; row < 8; ++row)
    for (int column = 1; column <= 6; column += 1 + row % 3)
    {
      auto shape = GainShape(0.5f + 0.1f * static_cast<float>(row + column), (row * 7 + column * 3) % 23,
                             row == 5 ? 1 : 2, row == 5 ? 1 : 2);
      shape.workMicroseconds = cellWorkMicroseconds;
      grid.Cell(Grid::GridCell(CRow(row), CColumn(column)), shape);
    }
  grid.Cell(Grid::PostCell(2), GainShape(1.1f, 5));
}

std::vector<float> RunGrid(bool multicore, CWorkerThreadsPool* pool, int* parallelRuns = nullptr,
                           double cellWorkMicroseconds = 0.0)
{
  CTestGrid grid(8, 8);
  grid.Initialize(-1, pool);
  BuildBusyGrid(grid, cellWorkMicroseconds);
  grid.Param(Param::kMulticore, multicore ? 1.0 : 0.0);
  std::vector<float> result;
  for (int block = 0; block < kBlocks; ++block)
  {
    for (int row = 0; row < 8; ++row)
      grid.Param(Param::kPreGain + row, (block % 3) * 2.0 - row);
    grid.Block();
    AppendOutput(grid, result);
  }
  if (parallelRuns != nullptr)
    *parallelRuns = grid.Core().GetParallelRunsCount();
  return result;
}

TEST(CTrellionMulticoreTest, ParallelRowsAreBitIdenticalToRowsInOrder)
{
  const std::vector<float> inOrder = RunGrid(false, nullptr);
  for (int threads : {1, 2, 4, 15})
  {
    SCOPED_TRACE(threads);
    CWorkerThreadsPool pool(threads, 1.0f);
    int parallelRuns = 0;
    const std::vector<float> parallel = RunGrid(true, &pool, &parallelRuns);
    EXPECT_EQ(parallelRuns, kBlocks);
    ASSERT_EQ(parallel.size(), inOrder.size());
    for (size_t index = 0; index < parallel.size(); ++index)
      ASSERT_EQ(parallel[index], inOrder[index]) << index;
  }
}

// Rows heavy enough to call helpers: from the third block on the helpers are
// woken where the block begins and the pool expects the rows, and the rows
// must still come out as in order.
TEST(CTrellionMulticoreTest, HeavyRowsWithHelpersWokenAheadAreBitIdentical)
{
  const std::vector<float> inOrder = RunGrid(false, nullptr, nullptr, 15.0);
  for (int threads : {1, 4, 15})
  {
    SCOPED_TRACE(threads);
    CWorkerThreadsPool pool(threads, 1.0f);
    int parallelRuns = 0;
    EXPECT_EQ(RunGrid(true, &pool, &parallelRuns, 15.0), inOrder);
    EXPECT_EQ(parallelRuns, kBlocks);
  }
}

// The meters' values after each block of a stereo grid (its meters measure
// in the block) whose input swells and falls, so that every block moves
// them; with or without a PRE plug-in, which decides where the input meter
// runs.
std::vector<double> RunMeters(bool multicore, CWorkerThreadsPool* pool, bool prePlugin)
{
  CTestGrid grid(2, 2);
  grid.SetSignal([](int channel, int64_t sample) {
    const float swell = 0.2f + 0.8f * std::fabs(std::sin(0.0007f * static_cast<float>(sample)));
    return swell * std::sin(0.03f * static_cast<float>(sample) + static_cast<float>(channel));
  });
  grid.Initialize(-1, pool);
  grid.Param(Param::kRows, 8.0);
  grid.Param(Param::kColumns, 3.0);
  grid.Param(Param::kInGain, -3.0);
  grid.Param(Param::kMulticore, multicore ? 1.0 : 0.0);
  if (prePlugin)
    grid.Cell(Grid::PreCell(0), GainShape(0.7f));
  for (int row = 0; row < 8; ++row)
  {
    auto shape = GainShape(0.4f + 0.2f * static_cast<float>(row));
    shape.workMicroseconds = 15.0;
    grid.Cell(Grid::GridCell(CRow(row), CColumn(1)), shape);
  }
  std::vector<double> meters;
  for (int block = 0; block < 3 * kBlocks; ++block)
  {
    grid.Block();
    grid.Core().UpdateOutputParams();
    const auto& values = grid.Core().GetPrivateOutputParamsValues();
    for (int index = 0; index < values.GetCount(); ++index)
      meters.push_back(values.GetValue(index));
  }
  return meters;
}

// The input meter of a parallel block runs beside the rows (without a PRE
// plug-in) or before them; either way it shows what it shows with the rows
// in order, block by block, as does the output meter.
TEST(CTrellionMulticoreTest, MetersShowTheSameLevelsWithRowsInParallel)
{
  for (const bool prePlugin : {false, true})
  {
    SCOPED_TRACE(prePlugin ? "a PRE plug-in" : "no PRE plug-in");
    const std::vector<double> inOrder = RunMeters(false, nullptr, prePlugin);
    ASSERT_GT(*std::max_element(inOrder.begin(), inOrder.end()), -20.0) << "the meters show the signal";
    CWorkerThreadsPool pool(4, 1.0f);
    const std::vector<double> parallel = RunMeters(true, &pool, prePlugin);
    ASSERT_EQ(parallel.size(), inOrder.size());
    for (size_t index = 0; index < parallel.size(); ++index)
      ASSERT_EQ(parallel[index], inOrder[index]) << index;
  }
}

// Four rows, cells only in some: the others pass their input unchanged (or
// are switched off). Rows in order join the sum one by one as they end, the
// passing rows before the first row with a cell once that row ends; the
// parallel run sums after every row, so it is the oracle of that order.
std::vector<float> RunPartlyPassingRows(const std::vector<int>& cellRows, int offRow, CWorkerThreadsPool* pool,
                                        int* parallelRuns)
{
  CTestGrid grid(8, 8);
  grid.Initialize(-1, pool);
  grid.Param(Param::kRows, 4.0);
  grid.Param(Param::kColumns, 8.0);
  for (const int row : cellRows)
    grid.Cell(Grid::GridCell(CRow(row), CColumn(2)), GainShape(0.3f + 0.2f * static_cast<float>(row)));
  if (offRow >= 0)
    grid.Param(Param::kPower + offRow, 0.0);
  grid.Param(Param::kMulticore, pool != nullptr ? 1.0 : 0.0);
  return RunSteadyBlocks(grid, parallelRuns);
}

TEST(CTrellionMulticoreTest, RowsPassingTheirInputSumInOrderAsInParallel)
{
  struct SCase
  {
    const char* name;
    std::vector<int> cellRows;
    int offRow;
  } cases[] = {
      {"passing rows first", {2, 3}, -1},
      {"passing rows between and after", {0, 2}, -1},
      {"a row switched off before the first cell", {1, 3}, 0},
  };
  CWorkerThreadsPool pool(4, 1.0f);
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    int inOrderRuns = 0;
    int parallelRuns = 0;
    const std::vector<float> inOrder = RunPartlyPassingRows(c.cellRows, c.offRow, nullptr, &inOrderRuns);
    const std::vector<float> parallel = RunPartlyPassingRows(c.cellRows, c.offRow, &pool, &parallelRuns);
    EXPECT_EQ(inOrderRuns, 0);
    EXPECT_EQ(parallelRuns, kBlocks);
    EXPECT_EQ(parallel, inOrder);
  }
}

// Steady blocks of rows with cells and no POST plug-in: a parallel run then
// sums the rows straight into the host's output when nothing after the sum
// would change it, and goes through the sum otherwise. Rows in order build
// their sum as they end, so they are the oracle of both roads.
std::vector<float> RunSteadyRows(const std::function<void(CTestGrid&)>& setUp, CWorkerThreadsPool* pool,
                                 int* parallelRuns)
{
  CTestGrid grid(2, 2);
  grid.Initialize(-1, pool);
  grid.Param(Param::kRows, 8.0);
  grid.Param(Param::kColumns, 3.0);
  for (int row = 0; row < 8; ++row)
    grid.Cell(Grid::GridCell(CRow(row), CColumn(1)), GainShape(0.3f + 0.17f * static_cast<float>(row)));
  setUp(grid);
  grid.Param(Param::kMulticore, pool != nullptr ? 1.0 : 0.0);
  return RunSteadyBlocks(grid, parallelRuns);
}

TEST(CTrellionMulticoreTest, RowsSummedStraightIntoTheOutputAsInOrder)
{
  struct SCase
  {
    const char* name;
    std::function<void(CTestGrid&)> setUp;
  } cases[] = {
      {"averaged", [](CTestGrid&) {}},
      {"summed", [](CTestGrid& g) { g.Param(Param::kSumming, 1.0); }},
      {"a row switched off", [](CTestGrid& g) { g.Param(Param::kPower + 2, 0.0); }},
      {"a mono row", [](CTestGrid& g) { g.Cell(Grid::GridCell(CRow(4), CColumn(1)), GainShape(0.8f, 0, 1, 1)); }},
      {"rows that put out nothing", [](CTestGrid& g) {
         for (int row = 0; row < 8; row += 2)
           g.Cell(Grid::GridCell(CRow(row), CColumn(1)), GainShape(0.0f));
       }},
      {"an output gain", [](CTestGrid& g) { g.Param(Param::kOutGain, -6.0); }},
      {"a mix", [](CTestGrid& g) { g.Param(Param::kMix, 70.0); }},
      {"a POST plug-in", [](CTestGrid& g) { g.Cell(Grid::PostCell(0), GainShape(1.3f)); }},
  };
  CWorkerThreadsPool pool(4, 1.0f);
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    int inOrderRuns = 0;
    int parallelRuns = 0;
    const std::vector<float> inOrder = RunSteadyRows(c.setUp, nullptr, &inOrderRuns);
    const std::vector<float> parallel = RunSteadyRows(c.setUp, &pool, &parallelRuns);
    EXPECT_EQ(inOrderRuns, 0);
    EXPECT_EQ(parallelRuns, kBlocks);
    ASSERT_EQ(parallel.size(), inOrder.size());
    for (size_t index = 0; index < parallel.size(); ++index)
      ASSERT_EQ(parallel[index], inOrder[index]) << index;
  }
}

// A parallel block whose stages before the rows leave the input as it is
// lets its rows read the host's input and copies it into the output beside
// them (with the meter, or alone when the meters are off); a stage that
// changes the signal, or an input that is not copied channel for channel,
// takes the copy first. Either way the output is the one of rows in order.
TEST(CTrellionMulticoreTest, RowsBesideTheCopyOfTheirInputAsInOrder)
{
  struct SCase
  {
    const char* name;
    int inputs;
    std::function<void(CTestGrid&)> setUp;
  } cases[] = {
      {"meters on", 2, [](CTestGrid&) {}},
      {"meters off", 2, [](CTestGrid& g) { g.Param(Param::kLevelMeters, 0.0); }},
      {"meters off, a row switched off", 2,
       [](CTestGrid& g) {
         g.Param(Param::kLevelMeters, 0.0);
         g.Param(Param::kPower + 2, 0.0);
       }},
      {"meters off, rows passing their input", 2,
       [](CTestGrid& g) {
         g.Param(Param::kLevelMeters, 0.0);
         for (int row = 0; row < 8; row += 3)
           g.Property(Grid::GridCell(CRow(row), CColumn(1)), nullptr);
       }},
      {"meters off, a POST plug-in", 2,
       [](CTestGrid& g) {
         g.Param(Param::kLevelMeters, 0.0);
         g.Cell(Grid::PostCell(0), GainShape(1.3f));
       }},
      {"meters off, a mix", 2,
       [](CTestGrid& g) {
         g.Param(Param::kLevelMeters, 0.0);
         g.Param(Param::kMix, 60.0);
       }},
      {"an input gain", 2, [](CTestGrid& g) { g.Param(Param::kInGain, -6.0); }},
      {"a PRE plug-in", 2, [](CTestGrid& g) { g.Cell(Grid::PreCell(0), GainShape(0.6f, 3)); }},
      {"a mono input", 1, [](CTestGrid& g) { g.Param(Param::kLevelMeters, 0.0); }},
  };
  auto run = [](const SCase& c, CWorkerThreadsPool* pool, int* parallelRuns) {
    CTestGrid grid(c.inputs, 2);
    grid.Initialize(-1, pool);
    grid.Param(Param::kRows, 8.0);
    grid.Param(Param::kColumns, 3.0);
    for (int row = 0; row < 8; ++row)
      grid.Cell(Grid::GridCell(CRow(row), CColumn(1)), GainShape(0.3f + 0.17f * static_cast<float>(row)));
    c.setUp(grid);
    grid.Param(Param::kMulticore, pool != nullptr ? 1.0 : 0.0);
    return RunSteadyBlocks(grid, parallelRuns);
  };
  CWorkerThreadsPool pool(4, 1.0f);
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    int inOrderRuns = 0;
    int parallelRuns = 0;
    const std::vector<float> inOrder = run(c, nullptr, &inOrderRuns);
    const std::vector<float> parallel = run(c, &pool, &parallelRuns);
    ASSERT_GT(*std::max_element(inOrder.begin(), inOrder.end()), 0.01f) << "the rows put the signal out";
    EXPECT_EQ(inOrderRuns, 0);
    EXPECT_EQ(parallelRuns, kBlocks);
    ASSERT_EQ(parallel.size(), inOrder.size());
    for (size_t index = 0; index < parallel.size(); ++index)
      ASSERT_EQ(parallel[index], inOrder[index]) << index;
  }
}

// A host's own buffers: one buffer in place for each channel, which the
// parallel rows read while the copy beside them leaves it alone, and
// buffers crossed over (each output on the other channel's input), where
// the copy would change what the rows read and so comes before them.
TEST(CTrellionMulticoreTest, RowsOnTheHostsOwnBuffersAsInOrder)
{
  constexpr int kFrames = 256;
  struct SCase
  {
    const char* name;
    bool crossed;
  } cases[] = {{"one buffer in place", false}, {"buffers crossed over", true}};
  auto run = [](bool crossed, CWorkerThreadsPool* pool) {
    std::vector<float> buffers[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    Korva::Audio::DSP::CHostBufferChannels inputs;
    Korva::Audio::DSP::CHostBufferChannels outputs;
    inputs.Resize(2);
    outputs.Resize(2);
    CTestGrid grid(2, 2, kFrames);
    grid.Initialize(-1, pool);
    grid.hostInputs = &inputs;
    grid.hostOutputs = &outputs;
    grid.Param(Param::kRows, 8.0);
    grid.Param(Param::kColumns, 3.0);
    grid.Param(Param::kLevelMeters, 0.0);
    for (int row = 0; row < 8; ++row)
      grid.Cell(Grid::GridCell(CRow(row), CColumn(1)), GainShape(0.3f + 0.17f * static_cast<float>(row)));
    grid.Param(Param::kMulticore, pool != nullptr ? 1.0 : 0.0);
    std::vector<float> result;
    for (int block = 0; block < kBlocks; ++block)
    {
      for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < kFrames; ++k)
          buffers[channel][static_cast<size_t>(k)] =
              std::sin(0.01f * static_cast<float>(block * kFrames + k) * static_cast<float>(channel + 1));
      for (int channel = 0; channel < 2; ++channel)
      {
        inputs[channel].Point(buffers[channel].data(), kFrames);
        outputs[channel].Point(buffers[crossed ? 1 - channel : channel].data(), kFrames);
      }
      inputs.SetCount(2);
      outputs.SetCount(2);
      grid.Block();
      for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < kFrames; ++k)
          result.push_back(outputs.GetAt(channel)->GetReadData()[k]);
    }
    EXPECT_EQ(grid.Core().GetParallelRunsCount(), pool != nullptr ? kBlocks : 0);
    return result;
  };
  CWorkerThreadsPool pool(4, 1.0f);
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<float> inOrder = run(c.crossed, nullptr);
    const std::vector<float> parallel = run(c.crossed, &pool);
    ASSERT_GT(*std::max_element(inOrder.begin(), inOrder.end()), 0.01f) << "the rows put the signal out";
    ASSERT_EQ(parallel.size(), inOrder.size());
    for (size_t index = 0; index < parallel.size(); ++index)
      ASSERT_EQ(parallel[index], inOrder[index]) << index;
  }
}

TEST(CTrellionMulticoreTest, PoolWithoutThreadsRunsRowsInOrderAndNeverHangs)
{
  const std::vector<float> inOrder = RunGrid(false, nullptr);
  CWorkerThreadsPool pool(0, 1.0f);
  int parallelRuns = -1;
  auto run = std::async(std::launch::async, [&] { return RunGrid(true, &pool, &parallelRuns); });
  ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(run.get(), inOrder);
  EXPECT_EQ(parallelRuns, 0);
}

// The block's MIDI input to every cell, then the extra connections.
Korva::Audio::DSP::CustomPropertyItem* MakeCellsRouting(const std::vector<CMIDIRoutingTable::MIDIConnection>& extra)
{
  std::vector<CMIDIRoutingTable::MIDIConnection> connections;
  for (int cell = 0; cell < Grid::kCells; ++cell)
    connections.emplace_back(0, 0, 1, cell, 0);
  connections.insert(connections.end(), extra.begin(), extra.end());
  return MakeRouting(connections);
}

// What a grid whose rows' graph is kept between blocks shows, block by block
// (the output and the meters), over changes to everything the graph is
// built from: the rows in use, the sounding rows, the cells, the columns,
// the input meter's place and the routing table. Each change is followed by
// blocks that change nothing; receiverInputs collects the MIDI inputs cell
// 2:2 saw in each block.
std::vector<double> RunChangingGrid(CWorkerThreadsPool* pool, std::vector<int>* receiverInputs,
                                    std::vector<int>* feedingRows, int* parallelRuns)
{
  using Connection = CMIDIRoutingTable::MIDIConnection;
  CTestGrid grid(2, 2);
  grid.Initialize(-1, pool);
  grid.Param(Param::kRows, 8.0);
  grid.Param(Param::kColumns, 5.0);
  grid.Param(Param::kMulticore, pool != nullptr ? 1.0 : 0.0);
  auto cell = [](int row, int column) { return Grid::GridCell(CRow(row), CColumn(column)); };
  auto shape = [](int row) {
    auto gain = GainShape(0.3f + 0.1f * static_cast<float>(row), row % 3);
    gain.workMicroseconds = 30.0;
    return gain;
  };
  STestPluginShape sender = shape(0);
  sender.sendsMIDI = true;
  grid.Cell(cell(0, 1), sender);
  for (int row = 1; row < 8; ++row)
    grid.Cell(cell(row, 1), shape(row));
  auto receiver = grid.Cell(cell(1, 2), shape(1));
  const std::vector<std::function<void()>> changes = {
      [] {},
      [&] { grid.Param(Param::kRows, 4.0); },
      [&] { grid.Param(Param::kRows, 8.0); },
      [&] { grid.Param(Param::kPower + 2, 0.0); },
      [&] {
        grid.Param(Param::kSolo + 5, 1.0);
        grid.Param(Param::kSolo + 6, 1.0);
      },
      [&] {
        grid.Param(Param::kSolo + 5, 0.0);
        grid.Param(Param::kSolo + 6, 0.0);
        grid.Property(cell(3, 1), nullptr);
      },
      [&] { grid.Cell(cell(3, 3), shape(3)); },
      [&] { grid.Cell(Grid::PreCell(0), GainShape(0.8f)); },
      [&] { grid.Property(Grid::PreCell(0), nullptr); },
      [&] {
        grid.Property(Property::kMIDIRouting,
                      MakeCellsRouting({Connection(1, cell(0, 1), 0, 3), Connection(0, 3, 1, cell(1, 2))}));
      },
      [&] { grid.Property(Property::kMIDIRouting, nullptr); },
      [&] { grid.Param(Param::kColumns, 3.0); },
  };
  std::vector<double> result;
  for (const auto& change : changes)
  {
    change();
    for (int block = 0; block < 3; ++block)
    {
      grid.Block();
      for (int channel = 0; channel < grid.output.GetChannels(); ++channel)
        for (float sample : grid.output.Channel(channel))
          result.push_back(sample);
      grid.Core().UpdateOutputParams();
      const auto& meters = grid.Core().GetPrivateOutputParamsValues();
      for (int index = 0; index < meters.GetCount(); ++index)
        result.push_back(meters.GetValue(index));
      receiverInputs->push_back(receiver->lastMIDIInputs);
      feedingRows->push_back(grid.Core().GetFeedingRowsCount());
    }
  }
  *parallelRuns = grid.Core().GetParallelRunsCount();
  return result;
}

TEST(CTrellionMulticoreTest, KeptRowGraphFollowsEveryChangeOfRowsCellsAndTable)
{
  std::vector<int> inOrderInputs;
  std::vector<int> unusedFeeding;
  int inOrderRuns = 0;
  const std::vector<double> inOrder = RunChangingGrid(nullptr, &inOrderInputs, &unusedFeeding, &inOrderRuns);
  CWorkerThreadsPool pool(4, 1.0f);
  std::vector<int> parallelInputs;
  std::vector<int> feeding;
  int parallelRuns = 0;
  const std::vector<double> parallel = RunChangingGrid(&pool, &parallelInputs, &feeding, &parallelRuns);
  EXPECT_EQ(inOrderRuns, 0);
  EXPECT_EQ(parallelRuns, static_cast<int>(feeding.size()));
  ASSERT_EQ(parallel.size(), inOrder.size());
  for (size_t index = 0; index < parallel.size(); ++index)
    ASSERT_EQ(parallel[index], inOrder[index]) << index;
  EXPECT_EQ(parallelInputs, inOrderInputs);
  // Row 0 feeds row 1 for as long as the table routes cell 0:1 to cell 1:2.
  const size_t routed = feeding.size() - 9;
  for (size_t block = 0; block < feeding.size(); ++block)
    EXPECT_EQ(feeding[block], block >= routed && block < routed + 3 ? 1 : 0) << block;
  for (size_t block = routed; block < routed + 3; ++block)
    EXPECT_EQ(parallelInputs[block], 1) << block;
}

// Two rows of three columns, in parallel or in order, each with a unity
// gain cell of the given latency in its first column that works 30 us a
// block, long enough for the helpers to take the rows.
void SetUpTwoWorkedRows(CTestGrid& grid, CWorkerThreadsPool& pool, bool multicore, int latency)
{
  grid.Initialize(-1, &pool);
  grid.Param(Param::kRows, 2.0);
  grid.Param(Param::kColumns, 3.0);
  grid.Param(Param::kMulticore, multicore ? 1.0 : 0.0);
  for (int row = 0; row < 2; ++row)
  {
    auto shape = GainShape(1.0f, latency);
    shape.workMicroseconds = 30.0;
    grid.Cell(Grid::GridCell(CRow(row), CColumn(1)), shape);
  }
}

// A full mix through a grid without latency leaves the dry line's work until
// the rows run (beside them in a parallel run): once the mix drops and a PRE
// latency comes, the dry copy is as late as the wet one from the next block
// on, with rows in order as in parallel.
TEST(CTrellionMulticoreTest, DryLineLeftBesideTheRowsStaysAlignedOnceTheMixDrops)
{
  for (const bool multicore : {false, true})
  {
    SCOPED_TRACE(multicore);
    CWorkerThreadsPool pool(4, 1.0f);
    CTestGrid grid(2, 2);
    SetUpTwoWorkedRows(grid, pool, multicore, 0);
    for (int block = 0; block < 3; ++block)
      grid.Block();
    grid.Param(Param::kMix, 50.0);
    grid.Cell(Grid::PreCell(0), GainShape(2.0f, 10));
    grid.Block();
    for (int block = 0; block < 2; ++block)
    {
      const int64_t start = grid.GetPosition();
      grid.Block();
      for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < 256; ++k)
          ASSERT_NEAR(grid.output.Get(channel, k), 1.5f * grid.Input(channel, start + k - 10), 1e-5) << k;
    }
    EXPECT_EQ(grid.Core().GetParallelRunsCount() > 0, multicore);
  }
}

// The line that stands in for the rows once none sounds keeps their input's
// history while they sound (beside them in a parallel run): when every row
// is switched off, the PRE output comes through as late as the rows made it,
// with no gap where the last sounding block's samples belong.
TEST(CTrellionMulticoreTest, RowsSwitchedOffHandOverToTheirDelayedInputWithoutAGap)
{
  for (const bool multicore : {false, true})
  {
    SCOPED_TRACE(multicore);
    CWorkerThreadsPool pool(4, 1.0f);
    CTestGrid grid(2, 2);
    SetUpTwoWorkedRows(grid, pool, multicore, 10);
    for (int block = 0; block < 3; ++block)
      grid.Block();
    EXPECT_EQ(grid.Core().GetParallelRunsCount() > 0, multicore);
    grid.Param(Param::kPower + 0, 0.0);
    grid.Param(Param::kPower + 1, 0.0);
    for (int block = 0; block < 2; ++block)
    {
      const int64_t start = grid.GetPosition();
      grid.Block();
      for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < 256; ++k)
          ASSERT_EQ(grid.output.Get(channel, k), grid.Input(channel, start + k - 10)) << block << " " << k;
    }
  }
}

struct SMIDICase
{
  int rowsWithPlugins;
  int expectedParallelRuns;
};

TEST(CTrellionMulticoreTest, RowFedByMIDIFromAnotherRowWaitsForIt)
{
  // Cell 1:1 writes port 3, which cell 2:2 reads. With only those two rows
  // holding plug-ins one feeds the other and the rows run in order; with a
  // third row they run in parallel, row 2 after row 1.
  for (const SMIDICase& c : {SMIDICase{2, 0}, SMIDICase{3, 20}})
  {
    SCOPED_TRACE(c.rowsWithPlugins);
    CWorkerThreadsPool pool(4, 1.0f);
    CTestGrid grid(8, 8);
    grid.Initialize(-1, &pool);
    grid.Param(Param::kRows, 3.0);
    grid.Param(Param::kColumns, 5.0);
    grid.Param(Param::kMulticore, 1.0);
    grid.Property(Property::kMIDIRouting,
                  MakeCellsRouting({CMIDIRoutingTable::MIDIConnection(1, Grid::GridCell(CRow(0), CColumn(1)), 0, 3),
                                    CMIDIRoutingTable::MIDIConnection(0, 3, 1, Grid::GridCell(CRow(1), CColumn(2)))}));
    STestPluginShape sender;
    sender.sendsMIDI = true;
    sender.workMicroseconds = 300.0;
    STestPluginShape slow;
    slow.workMicroseconds = 200.0;
    grid.Cell(Grid::GridCell(CRow(0), CColumn(1)), sender);
    auto receiver = grid.Cell(Grid::GridCell(CRow(1), CColumn(2)), slow);
    if (c.rowsWithPlugins == 3)
      grid.Cell(Grid::GridCell(CRow(2), CColumn(1)), slow);
    for (int block = 0; block < 20; ++block)
    {
      grid.Block();
      ASSERT_EQ(receiver->lastMIDIInputs, 1) << block;
    }
    EXPECT_EQ(grid.Core().GetParallelRunsCount(), c.expectedParallelRuns);
  }
}

TEST(CTrellionMulticoreTest, GridMIDIReachesTheHostThroughPorts0And17)
{
  Korva::Audio::MIDI::CBufferMIDITarget main;
  Korva::Audio::MIDI::CBufferMIDITarget second;
  CTestGrid grid(8, 8);
  grid.midiOutput = &main;
  grid.midiQueue = &second;
  grid.Initialize();
  grid.Property(Property::kMIDIRouting, MakeCellsRouting({CMIDIRoutingTable::MIDIConnection(1, Grid::PostCell(0), 0, 17),
                                                     CMIDIRoutingTable::MIDIConnection(1, Grid::PreCell(0), 0, 0)}));
  STestPluginShape sender;
  sender.sendsMIDI = true;
  grid.Cell(Grid::PreCell(0), sender);
  grid.Cell(Grid::PostCell(0), sender);
  grid.Block();
  EXPECT_EQ(main.GetEvents().GetCount(), 1);
  EXPECT_EQ(second.GetEvents().GetCount(), 1);
}


// The ports keep what they found for each cell between blocks: every new
// table shows in the first block that has it and in the steady blocks after
// it, for the cell whose route it changes and for its neighbour in the row.
TEST(CTrellionMulticoreTest, CellsGetTheMainInputAsEachNewTableRoutesIt)
{
  using Connection = CMIDIRoutingTable::MIDIConnection;
  const int receiverCell = Grid::GridCell(CRow(1), CColumn(2));
  const int neighbourCell = Grid::GridCell(CRow(1), CColumn(1));
  struct SRoutingCase
  {
    std::vector<Connection> connections;
    int receiverInputs;
    int neighbourInputs;
  };
  const std::vector<SRoutingCase> cases = {
      {{Connection(0, 0, 1, receiverCell)}, 1, 0},
      {{Connection(0, 0, 1, neighbourCell)}, 0, 1},
      {{}, 0, 0},
      {{Connection(0, 0, 1, neighbourCell), Connection(0, 0, 1, receiverCell)}, 1, 1},
      {{Connection(0, 2, 1, receiverCell)}, 0, 0},
  };
  CTestGrid grid(8, 8);
  grid.Initialize();
  grid.Param(Param::kRows, 2.0);
  grid.Param(Param::kColumns, 5.0);
  Korva::Audio::MIDI::CBufferMIDITarget notes(4);
  Korva::Audio::MIDI::CMIDIEvent note;
  note.GetWritableData()[0] = 0x90;
  note.GetWritableData()[1] = 60;
  note.GetWritableData()[2] = 100;
  note.SetSize(3);
  ASSERT_TRUE(notes.AddEvent(note));
  grid.midiInput = &notes.GetEvents();
  auto receiver = grid.Cell(receiverCell, GainShape(0.5f));
  auto neighbour = grid.Cell(neighbourCell, GainShape(0.5f));
  for (size_t index = 0; index < cases.size(); ++index)
  {
    SCOPED_TRACE(index);
    grid.Property(Property::kMIDIRouting, MakeRouting(cases[index].connections));
    for (int block = 0; block < 3; ++block)
    {
      grid.Block();
      EXPECT_EQ(receiver->lastMIDIInputs, cases[index].receiverInputs) << block;
      EXPECT_EQ(neighbour->lastMIDIInputs, cases[index].neighbourInputs) << block;
    }
  }
}

TEST(CTrellionMulticoreTest, MIDIPassesBetweenRowsThroughEveryNumberedPort)
{
  for (int port = 1; port <= 17; ++port)
  {
    SCOPED_TRACE(port);
    CTestGrid grid(8, 8);
    grid.Initialize();
    grid.Param(Param::kRows, 2.0);
    grid.Param(Param::kColumns, 5.0);
    grid.Property(
        Property::kMIDIRouting,
        MakeCellsRouting({CMIDIRoutingTable::MIDIConnection(1, Grid::GridCell(CRow(0), CColumn(1)), 0, port),
                          CMIDIRoutingTable::MIDIConnection(0, port, 1, Grid::GridCell(CRow(1), CColumn(2)))}));
    STestPluginShape sender;
    sender.sendsMIDI = true;
    grid.Cell(Grid::GridCell(CRow(0), CColumn(1)), sender);
    auto receiver = grid.Cell(Grid::GridCell(CRow(1), CColumn(2)), STestPluginShape{});
    grid.Block();
    EXPECT_EQ(receiver->lastMIDIInputs, 1);
  }
}

// Rows that feed each other through ports in both directions, and a cell
// that writes the port it reads: the rows are ordered lowest first (a later
// row never makes an earlier one wait), so no cycle reaches the scheduler
// and a parallel run gives what the rows in order give.
std::vector<float> RunMIDICycle(bool multicore, CWorkerThreadsPool* pool, std::vector<int>& midiCounts)
{
  CTestGrid grid(8, 8);
  grid.Initialize(-1, pool);
  grid.Param(Param::kRows, 3.0);
  grid.Param(Param::kColumns, 5.0);
  grid.Param(Param::kMulticore, multicore ? 1.0 : 0.0);
  grid.Property(Property::kMIDIRouting,
                MakeCellsRouting({CMIDIRoutingTable::MIDIConnection(1, Grid::GridCell(CRow(0), CColumn(1)), 0, 3),
                                  CMIDIRoutingTable::MIDIConnection(0, 3, 1, Grid::GridCell(CRow(1), CColumn(2))),
                                  CMIDIRoutingTable::MIDIConnection(1, Grid::GridCell(CRow(1), CColumn(2)), 0, 4),
                                  CMIDIRoutingTable::MIDIConnection(0, 4, 1, Grid::GridCell(CRow(0), CColumn(1))),
                                  CMIDIRoutingTable::MIDIConnection(1, Grid::GridCell(CRow(2), CColumn(1)), 0, 5),
                                  CMIDIRoutingTable::MIDIConnection(0, 5, 1, Grid::GridCell(CRow(2), CColumn(1)))}));
  STestPluginShape sender;
  sender.sendsMIDI = true;
  sender.workMicroseconds = 100.0;
  std::vector<std::shared_ptr<STestPluginLog>> logs;
  STestPluginShape first = GainShape(0.5f, 3);
  first.sendsMIDI = true;
  logs.push_back(grid.Cell(Grid::GridCell(CRow(0), CColumn(1)), first));
  sender.gain = 0.7f;
  logs.push_back(grid.Cell(Grid::GridCell(CRow(1), CColumn(2)), sender));
  sender.gain = 1.3f;
  logs.push_back(grid.Cell(Grid::GridCell(CRow(2), CColumn(1)), sender));
  logs.push_back(grid.Cell(Grid::GridCell(CRow(2), CColumn(3)), GainShape(0.9f, 7)));
  std::vector<float> result;
  for (int block = 0; block < kBlocks; ++block)
  {
    grid.Block();
    for (const auto& log : logs)
      midiCounts.push_back(log->lastMIDIInputs);
    AppendOutput(grid, result);
  }
  return result;
}

TEST(CTrellionMulticoreTest, RowsInAMIDICycleRunInOrderWithoutHanging)
{
  std::vector<int> inOrderMIDI;
  const std::vector<float> inOrder = RunMIDICycle(false, nullptr, inOrderMIDI);
  CWorkerThreadsPool pool(4, 1.0f);
  std::vector<int> parallelMIDI;
  auto run = std::async(std::launch::async, [&] { return RunMIDICycle(true, &pool, parallelMIDI); });
  ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(run.get(), inOrder);
  EXPECT_EQ(parallelMIDI, inOrderMIDI);
  // Row 2 hears row 1 in the same block; row 1 hears nothing of row 2,
  // which runs after it; the cell that writes the port it reads sees only
  // what was there before it ran: nothing, since it is the port's only
  // writer.
  for (size_t index = 0; index < inOrderMIDI.size(); index += 4)
  {
    EXPECT_EQ(inOrderMIDI[index], 0) << index;
    EXPECT_EQ(inOrderMIDI[index + 1], 1) << index;
    EXPECT_EQ(inOrderMIDI[index + 2], 0) << index;
  }
}

} // namespace
} // namespace PluginsFilters::Testing

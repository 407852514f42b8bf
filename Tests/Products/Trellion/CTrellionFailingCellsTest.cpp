// Cells whose plug-in throws out of its processing, on every thread that runs
// cells: PRE and POST on the audio thread, rows on it or with "Multicore" on
// the pool's workers. The block goes on without the cell, the other rows play
// sample for sample as the same grid without the failing cell plays, and the
// message log names the plug-in once.
#include "CTestGrid.h"

#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "Support/CInstalledThreadLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace PluginsFilters::Testing {
namespace {

using Korva::System::CWorkerThreadsPool;

enum class EPlace
{
  kPre,
  kRow,
  kPost,
};

struct SCase
{
  std::string name;
  EPlace place;
  bool multicore;
  // How the message log names the cell.
  const char* cellName;
};

constexpr int kRowsInUse = 3;
// The failing cell's row, after that row's own cell: its last row, which a
// parallel run is the likeliest to give a worker.
constexpr int kFailingRow = 2;
constexpr int kBlocksBefore = 3;
constexpr int kBlocksAfter = 4;
constexpr int kFaultBlock = kBlocksBefore;
constexpr int kBlocks = kBlocksBefore + 1 + kBlocksAfter;

int FailingSlot(EPlace place)
{
  switch (place)
  {
  case EPlace::kPre: return Grid::PreCell(0);
  case EPlace::kRow: return Grid::GridCell(CRow(kFailingRow), CColumn(2));
  case EPlace::kPost: return Grid::PostCell(0);
  }
  return -1;
}

enum class EGrid
{
  kTested,
  kWithoutFailingCell,
  kWithoutFailingRow,
};

// Three rows, summed ("Sum": a silent row changes no division), a cell of
// its own gain in each row, a PRE and a POST cell beside the failing one.
// Row latencies only where the failing cell is in a row: that row is the
// slowest, so its line delays nothing and the silence of its failing block
// is all it plays then; elsewhere the cells are stateless, so that a block
// of silence from PRE or POST leaves nothing behind that a grid without the
// failing cell would not have.
std::shared_ptr<STestPluginLog> BuildGrid(CTestGrid& grid, const SCase& c, EGrid kind, CWorkerThreadsPool* pool)
{
  grid.Initialize(-1, pool);
  grid.Param(Param::kRows, kRowsInUse);
  grid.Param(Param::kColumns, 4.0);
  grid.Param(Param::kSumming, 1.0);
  grid.Param(Param::kMulticore, c.multicore ? 1.0 : 0.0);
  const int latencies[kRowsInUse] = {3, 0, 5};
  for (int row = 0; row < kRowsInUse; ++row)
  {
    auto shape = GainShape(0.5f + 0.2f * static_cast<float>(row), c.place == EPlace::kRow ? latencies[row] : 0);
    // Heavy enough for the pool's helpers to take rows.
    shape.workMicroseconds = c.multicore ? 300.0 : 0.0;
    grid.Cell(Grid::GridCell(CRow(row), CColumn(1)), shape);
  }
  grid.Cell(Grid::PreCell(1), GainShape(0.8f));
  grid.Cell(Grid::PostCell(1), GainShape(1.25f));
  if (kind == EGrid::kWithoutFailingRow)
    grid.Param(Param::kPower + kFailingRow, 0.0);
  if (kind != EGrid::kTested)
    return nullptr;
  return grid.Cell(FailingSlot(c.place), GainShape(1.0f));
}

using Blocks = std::vector<std::vector<float>>;

std::vector<float> Output(CTestGrid& grid)
{
  std::vector<float> samples;
  for (int channel = 0; channel < grid.output.GetChannels(); ++channel)
    for (float sample : grid.output.Channel(channel))
      samples.push_back(sample);
  return samples;
}

// The blocks of a grid; the failing cell, when there is one, throws in the
// fault block and would play again after it, were it called.
Blocks RunBlocks(CTestGrid& grid, const std::shared_ptr<STestPluginLog>& failing)
{
  Blocks blocks;
  for (int block = 0; block < kBlocks; ++block)
  {
    if (failing != nullptr)
      failing->throwFromProcess = block == kFaultBlock;
    grid.Block();
    blocks.push_back(Output(grid));
  }
  return blocks;
}

Blocks RunOracle(const SCase& c, EGrid kind, CWorkerThreadsPool* pool)
{
  CTestGrid grid(2, 2);
  (void)BuildGrid(grid, c, kind, pool);
  return RunBlocks(grid, nullptr);
}

void PrintTo(const SCase& c, std::ostream* out)
{
  *out << c.name;
}

using CTrellionFailingCellsTest = CPoolGridTest<SCase>;

TEST_P(CTrellionFailingCellsTest, TheGridPlaysOnWithoutTheCellAndTheLogNamesItOnce)
{
  const SCase& c = GetParam();
  CWorkerThreadsPool* pool = c.multicore ? &m_pool : nullptr;
  const Blocks withoutCell = RunOracle(c, EGrid::kWithoutFailingCell, pool);
  const Blocks withoutRow = RunOracle(c, EGrid::kWithoutFailingRow, pool);
  ASSERT_NE(withoutRow[kFaultBlock], withoutCell[kFaultBlock]) << "the failing row plays in the oracle";

  // A parallel run hands rows to workers as they come free: the run is
  // repeated until the failing row's cell threw on one.
  const int attempts = c.multicore && c.place == EPlace::kRow ? 20 : 1;
  bool thrownOnWorker = false;
  for (int attempt = 0; attempt < attempts && !thrownOnWorker; ++attempt)
  {
    SCOPED_TRACE(attempt);
    Korva::Testing::CInstalledThreadLog log;
    CTestGrid grid(2, 2);
    const std::shared_ptr<STestPluginLog> failing = BuildGrid(grid, c, EGrid::kTested, pool);
    const Blocks blocks = RunBlocks(grid, failing);
    thrownOnWorker = failing->lastThread.load() != std::this_thread::get_id();

    for (int block = 0; block < kBlocks; ++block)
    {
      SCOPED_TRACE(block);
      std::vector<float> expected = withoutCell[block];
      if (block == kFaultBlock && c.place == EPlace::kRow)
        expected = withoutRow[block];
      else if (block == kFaultBlock)
        std::fill(expected.begin(), expected.end(), 0.0f);
      ASSERT_EQ(blocks[block].size(), expected.size());
      for (size_t index = 0; index < expected.size(); ++index)
        ASSERT_EQ(blocks[block][index], expected[index]) << "sample " << index;
    }
    EXPECT_EQ(failing->blocks.load(), kBlocksBefore + 1) << "the failing plug-in is not called again";
    if (c.multicore)
    {
      EXPECT_EQ(grid.Core().GetParallelRunsCount(), kBlocks);
    }
    EXPECT_TRUE(grid.Core().GetCell(FailingSlot(c.place)).IsTakenOut());
    EXPECT_TRUE(failing->failureMark.IsMarked()) << "the cell's editor learns of it through the value";

    grid.Core().ReportProcessingFaults();
    grid.Core().ReportProcessingFaults();
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"Test Plug-in\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::string(" ") + c.cellName + " "), std::string::npos) << lines[0];
  }
  if (c.multicore && c.place == EPlace::kRow)
  {
    EXPECT_TRUE(thrownOnWorker) << "the failing cell never ran on a worker";
  }
}

INSTANTIATE_TEST_SUITE_P(Places, CTrellionFailingCellsTest,
                         ::testing::Values(SCase{"PRE", EPlace::kPre, false, "PRE1"},
                                           SCase{"PRE beside parallel rows", EPlace::kPre, true, "PRE1"},
                                           SCase{"row in order", EPlace::kRow, false, "3:2"},
                                           SCase{"row on a worker", EPlace::kRow, true, "3:2"},
                                           SCase{"POST", EPlace::kPost, false, "POST1"},
                                           SCase{"POST beside parallel rows", EPlace::kPost, true, "POST1"}),
                         CaseName());

// The cell keeps its value, so a saved state still holds the plug-in; a new
// value in the cell plays again, and a clone of the failed value runs its
// plug-in again, no longer marked failed.
TEST(CTrellionFailingCellsTest, ANewValueInTheCellPlaysAgain)
{
  CTestGrid grid(2, 2);
  grid.Initialize();
  grid.Param(Param::kRows, 1.0);
  const int cell = Grid::GridCell(CRow(0), CColumn(1));
  const std::shared_ptr<STestPluginLog> failing = grid.Cell(cell, GainShape(0.5f, 4));
  grid.Block();
  EXPECT_EQ(grid.Core().GetLatency(), 4);
  failing->throwFromProcess = true;
  grid.Block();
  const CCellSlot& slot = grid.Core().GetCell(cell);
  EXPECT_TRUE(slot.IsTakenOut());
  EXPECT_FALSE(slot.HasPlugin());
  EXPECT_NE(slot.GetValue(), nullptr);
  EXPECT_EQ(grid.Core().GetLatency(), 0) << "the cell counts as empty";
  EXPECT_TRUE(failing->failureMark.IsMarked());

  failing->throwFromProcess = false;
  auto* clone = new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(
      slot.GetValue()->Get()->Clone());
  grid.Property(cell, clone);
  grid.Block();
  EXPECT_FALSE(slot.IsTakenOut());
  EXPECT_FALSE(failing->failureMark.IsMarked());

  grid.Cell(cell, GainShape(0.5f, 7));
  grid.Block();
  EXPECT_FALSE(slot.IsTakenOut());
  EXPECT_EQ(grid.Core().GetLatency(), 7);
  const int64_t start = grid.GetPosition() - 256;
  EXPECT_EQ(grid.output.Get(0, 100), grid.Input(0, start + 100 - 7) * 0.5f);
  grid.Core().ReleaseRetiredValues();
}

} // namespace
} // namespace PluginsFilters::Testing

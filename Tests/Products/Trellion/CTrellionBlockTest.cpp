/*
 * Runs a known signal through a grid block by block and checks the samples, latency, tail and
 * meter values that come out. A table of cases covers settled gain, delay and routing: each entry
 * prepares its own grid, and one parameterised test compares the output with the entry's formula
 * over the input. The tests after it cover ramps, a reset, parameters that are not numbers, the
 * published tail and the meters. Changes take effect with the next block (or Apply()), so results
 * are read after one, and the position is taken before a block because running it moves the
 * position on.
 */
#include "CTestGrid.h"

#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Products/Trellion/CTrellionVariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace PluginsFilters::Testing {
namespace {

// Turns decibels into the linear factor the expectations multiply by: 6 dB is about 1.995 and -6
// dB about 0.501.
float Db(double decibels)
{
  return static_cast<float>(Korva::Math::FunctionsLibrary::FromdB(decibels));
}


using Expected = std::function<float(const CTestGrid&, int channel, int64_t sample)>;

// Builds the expected output as the input times a factor, some samples late. With a delay of 10,
// output sample 266 is input sample 256, and samples 0 to 9 are zero because nothing had come in
// yet. A source channel of -1 compares each output channel with the same input channel; 0 makes
// every output channel expect input channel 0.
Expected Scaled(float factor, int delay = 0, int sourceChannel = -1)
{
  // Captures by value, since the returned function outlives the arguments of this call.
  return [=](const CTestGrid& grid, int channel, int64_t k) {
    const int64_t at = k - delay;
    return at < 0 ? 0.0f : grid.Input(sourceChannel < 0 ? channel : sourceChannel, at) * factor;
  };
}

// One row of the table. The core is given as a function, not an object, so each run builds its own
// and no state passes from case to case.
struct SBlockCase
{
  std::string name;
  std::function<std::unique_ptr<CTrellion>()> make;
  int configuration;
  std::function<void(CTestGrid&)> setup;
  Expected expected;
};

std::unique_ptr<CTrellion> Stereo()
{
  return std::make_unique<CTrellion>(8, 8);
}

// Two rows are in use unless a case changes that, and a row without a cell passes its signal at
// unity. That is why an empty grid averages to 1.0, and why a second row left alone adds 1.0 to a
// summed case.
const SBlockCase kCases[] = {
    {"an empty grid passes the input", Stereo, -1, [](CTestGrid&) {}, Scaled(1.0f)},
    {"input gain", Stereo, -1, [](CTestGrid& g) { g.Param(Param::kInGain, 6.0); }, Scaled(Db(6.0))},
    {"output gain", Stereo, -1, [](CTestGrid& g) { g.Param(Param::kOutGain, -6.0); }, Scaled(Db(-6.0))},
    {"PRE cells in series", Stereo, -1,
     [](CTestGrid& g) {
       g.Cell(Grid::PreCell(0), GainShape(2.0f));
       g.Cell(Grid::PreCell(1), GainShape(3.0f));
     },
     Scaled(6.0f)},
    {"POST cells in series", Stereo, -1,
     [](CTestGrid& g) {
       g.Cell(Grid::PostCell(0), GainShape(0.5f));
       g.Cell(Grid::PostCell(1), GainShape(0.5f));
     },
     Scaled(0.25f)},
    {"two active rows are averaged", Stereo, -1,
     [](CTestGrid& g) {
       // Averaged over the two rows: (2 + 4) / 2 = 3.
       g.Cell(Grid::GridCell(CRow(0), CColumn(1)), GainShape(2.0f));
       g.Cell(Grid::GridCell(CRow(1), CColumn(1)), GainShape(4.0f));
     },
     Scaled(3.0f)},
    {"rows summed", Stereo, -1,
     [](CTestGrid& g) {
       g.Param(Param::kSumming, 1.0);
       g.Cell(Grid::GridCell(CRow(0), CColumn(1)), GainShape(2.0f));
       g.Cell(Grid::GridCell(CRow(1), CColumn(1)), GainShape(4.0f));
     },
     Scaled(6.0f)},
    {"one powered row is not divided", Stereo, -1,
     [](CTestGrid& g) {
       // The offset on a row parameter picks the row, so + 1 is row 2. With that row off the
       // divisor is 1: the result is 2, not 2 / 2.
       g.Param(Param::kPower + 1, 0.0);
       g.Cell(Grid::GridCell(CRow(0), CColumn(1)), GainShape(2.0f));
       g.Cell(Grid::GridCell(CRow(1), CColumn(1)), GainShape(4.0f));
     },
     Scaled(2.0f)},
    {"a soloed row alone", Stereo, -1,
     [](CTestGrid& g) {
       // The solo takes row 1 out of both the sum and the divisor, which leaves row 2's factor of
       // 4 whole.
       g.Param(Param::kSolo + 1, 1.0);
       g.Cell(Grid::GridCell(CRow(0), CColumn(1)), GainShape(2.0f));
       g.Cell(Grid::GridCell(CRow(1), CColumn(1)), GainShape(4.0f));
     },
     Scaled(4.0f)},
    {"a solo on an unpowered row gives silence", Stereo, -1,
     [](CTestGrid& g) {
       // The solo excludes row 1 and the power switch excludes row 2, so no row is left to sound.
       g.Param(Param::kSolo + 1, 1.0);
       g.Param(Param::kPower + 1, 0.0);
     },
     Scaled(0.0f)},
    {"pre gain of row 1", Stereo, -1,
     [](CTestGrid& g) {
       // Summing keeps the rows undivided, so the gained row and the untouched one add up to about
       // 1.995 + 1.
       g.Param(Param::kSumming, 1.0);
       g.Param(Param::kPreGain, 6.0);
     },
     Scaled(Db(6.0) + 1.0f)},
    {"post gain of row 2", Stereo, -1,
     [](CTestGrid& g) {
       g.Param(Param::kSumming, 1.0);
       g.Param(Param::kPostGain + 1, -6.0);
     },
     Scaled(1.0f + Db(-6.0))},
    {"phase flip of row 1", Stereo, -1,
     [](CTestGrid& g) {
       // Row 2 has to be off here: at unity it would cancel the flipped row, and the average would
       // be 0.
       g.Param(Param::kFlipPhase, 1.0);
       g.Param(Param::kPower + 1, 0.0);
     },
     Scaled(-1.0f)},
    {"Columns 1 runs no row", Stereo, -1,
     [](CTestGrid& g) {
       // The cell's factor of 2 must not be heard; the signal passes at unity.
       g.Param(Param::kColumns, 1.0);
       g.Cell(Grid::GridCell(CRow(0), CColumn(1)), GainShape(2.0f));
     },
     Scaled(1.0f)},
    {"Columns 2 with a solo gives silence", Stereo, -1,
     [](CTestGrid& g) {
       // Columns 8 reaches grid column 6, so by the same count Columns 2 leaves no grid column. A
       // solo still counts then, and the result is silence, not the pass-through of Columns 1.
       g.Param(Param::kColumns, 2.0);
       g.Param(Param::kSolo, 1.0);
     },
     Scaled(0.0f)},
    {"Columns 8 reaches grid column 6", Stereo, -1,
     [](CTestGrid& g) {
       g.Param(Param::kColumns, 8.0);
       // Row 2 is switched off so that its unity signal does not pull the average down to (2 + 1)
       // / 2 = 1.5.
       g.Param(Param::kPower + 1, 0.0);
       g.Cell(Grid::GridCell(CRow(0), CColumn(6)), GainShape(2.0f));
     },
     Scaled(2.0f)},
    {"Columns beyond the range stop at grid column 6", Stereo, -1,
     [](CTestGrid& g) {
       g.Param(Param::kColumns, 12.0);
       g.Param(Param::kPower + 1, 0.0);
       g.Cell(Grid::GridCell(CRow(0), CColumn(6)), GainShape(2.0f));
       // Shows that the POST cell runs once: 2 * 1.5 = 3. Were it also taken for a further column
       // of row 1, the result would be 2 * 1.5 * 1.5 = 4.5.
       g.Cell(Grid::PostCell(0), GainShape(1.5f));
     },
     Scaled(3.0f)},
    {"Columns past the int range stop at grid column 6", Stereo, -1,
     [](CTestGrid& g) {
       // Converting a double this large to int is undefined in C++, so the value has to be limited
       // while it is still a double.
       g.Param(Param::kColumns, 1e10);
       g.Param(Param::kPower + 1, 0.0);
       g.Cell(Grid::GridCell(CRow(0), CColumn(6)), GainShape(2.0f));
     },
     Scaled(2.0f)},
    {"Rows past the int range run all eight", Stereo, -1,
     [](CTestGrid& g) {
       // Limited to eight rows, the average of the factors 1 to 8 is 36 / 8 = 4.5.
       g.Param(Param::kRows, 1e10);
       for (int row = 0; row < 8; ++row)
         g.Cell(Grid::GridCell(CRow(row), CColumn(1)), GainShape(static_cast<float>(row + 1)));
     },
     Scaled(4.5f)},
    {"Rows 1 leaves the other rows and PRE cells out", Stereo, -1,
     [](CTestGrid& g) {
       // With one row in use, neither the second PRE cell (factor 3) nor row 2's cell (factor 5)
       // may touch the signal.
       g.Param(Param::kRows, 1.0);
       g.Cell(Grid::PreCell(1), GainShape(3.0f));
       g.Cell(Grid::GridCell(CRow(1), CColumn(1)), GainShape(5.0f));
     },
     Scaled(1.0f)},
    {"Rows 8 averages eight rows", Stereo, -1,
     [](CTestGrid& g) {
       g.Param(Param::kRows, 8.0);
       for (int row = 0; row < 8; ++row)
         g.Cell(Grid::GridCell(CRow(row), CColumn(1)), GainShape(static_cast<float>(row + 1)));
     },
     Scaled(4.5f)},
    {"mono into stereo fills both channels", Stereo, 8,
     [](CTestGrid& g) { g.Cell(Grid::PreCell(0), GainShape(2.0f)); }, Scaled(2.0f, 0, 0)},
    {"a mono plug-in feeds both processing channels", Stereo, -1,
     [](CTestGrid& g) { g.Cell(Grid::PreCell(0), GainShape(2.0f, 0, 1, 1)); }, Scaled(2.0f, 0, 0)},
    {"more inputs than outputs", [] { return std::unique_ptr<CTrellion>(new CTrellionWithSideChain()); }, 1,
     [](CTestGrid& g) { g.Param(Param::kOutGain, -6.0); }, Scaled(Db(-6.0))},
    {"dry and wet stay aligned behind a PRE latency", Stereo, -1,
     [](CTestGrid& g) {
       // Half dry at 1 and half wet at 2 give 1.5, but only if the dry path waits the same 10
       // samples as the PRE cell.
       g.Param(Param::kMix, 50.0);
       g.Cell(Grid::PreCell(0), GainShape(2.0f, 10));
     },
     Scaled(1.5f, 10)},
    {"rows of different latency line up", Stereo, -1,
     [](CTestGrid& g) {
       // Row 1 has to be held back 70 samples more to meet row 2 at 100; only then do the two add
       // up to 2.
       g.Param(Param::kSumming, 1.0);
       g.Cell(Grid::GridCell(CRow(0), CColumn(1)), GainShape(1.0f, 30));
       g.Cell(Grid::GridCell(CRow(1), CColumn(1)), GainShape(1.0f, 100));
     },
     Scaled(2.0f, 100)},
    {"an unpowered grid still delays like its slowest row", Stereo, -1,
     [](CTestGrid& g) {
       // With both rows off the signal passes at unity, still 40 samples late, so switching rows
       // off does not shift the output in time.
       g.Param(Param::kPower, 0.0);
       g.Param(Param::kPower + 1, 0.0);
       g.Cell(Grid::GridCell(CRow(1), CColumn(1)), GainShape(1.0f, 40));
     },
     Scaled(1.0f, 40)},
};

class CTrellionBlockCases : public ::testing::TestWithParam<SBlockCase>
{};

TEST_P(CTrellionBlockCases, OutputMatches)
{
  const SBlockCase& c = GetParam();
  CTestGrid grid(c.make());
  grid.Initialize(c.configuration);
  c.setup(grid);
  for (int block = 0; block < 4; ++block)
  {
    const int64_t start = grid.GetPosition();
    grid.Block();
    // The first block is not compared, as gains may still be ramping to their new values in it.
    // From the second block on, even the longest delay in the table reads real input: sample 256
    // at a delay of 100 is input sample 156.
    if (block == 0)
      continue;
    for (int channel = 0; channel < grid.output.GetChannels(); ++channel)
      for (int k = 0; k < 256; ++k)
        ASSERT_NEAR(grid.output.Get(channel, k), c.expected(grid, channel, start + k), 1e-5)
            << "channel " << channel << " sample " << start + k;
  }
}

INSTANTIATE_TEST_SUITE_P(Grid, CTrellionBlockCases, ::testing::ValuesIn(kCases), CaseName());

TEST(CTrellionBlockTest, MixRampEndsOnDryAndCarriesOver)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  // Makes wet differ from dry; at equal levels the mix ramp would not show in the output.
  grid.Param(Param::kInGain, 6.0);
  grid.Block();
  grid.Param(Param::kMix, 0.0);
  const int64_t start = grid.GetPosition();
  grid.Block();
  const float wetFactor = Db(6.0);
  for (int k : {0, 100, 255})
  {
    const float dry = grid.Input(0, start + k);
    // The wet share falls linearly over the block: 1 at sample 0, about 0.61 at sample 100 and
    // 1/256 at sample 255.
    const float gain = 1.0f - static_cast<float>(k) / 256.0f;
    EXPECT_NEAR(grid.output.Get(0, k), dry + (dry * wetFactor - dry) * gain, 1e-4) << k;
  }
  const int64_t next = grid.GetPosition();
  grid.Block();
  // Compared exactly: once the ramp is over, a mix of 0 gives the untouched input, without the
  // input gain.
  EXPECT_EQ(grid.output.Get(1, 17), grid.Input(1, next + 17));
}

TEST(CTrellionBlockTest, RowSwitchedBackOnComesThroughACurrentDelayLine)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  grid.Param(Param::kSumming, 1.0);
  grid.Cell(Grid::GridCell(CRow(1), CColumn(1)), GainShape(1.0f, 40));
  grid.Block();
  // Row 1 is silent for two blocks, but the delay that lines it up with row 2's 40 samples has to
  // go on taking in audio.
  grid.Param(Param::kPower, 0.0);
  grid.Block();
  grid.Block();
  grid.Param(Param::kPower, 1.0);
  const int64_t start = grid.GetPosition();
  grid.Block();
  // The first 40 samples come from input that arrived while row 1 was off. A delay line that had
  // stood still would give old audio there instead of twice the input.
  for (int k = 0; k < 256; ++k)
    ASSERT_NEAR(grid.output.Get(1, k), 2.0f * grid.Input(1, start + k - 40), 1e-6) << k;
}

// A host's reset (a resume, processing started again) empties the delay
// lines that line rows up: with both rows muted a row's latency still
// delays the grid, and the next playback starts on silence, not on the
// end of the last one.
TEST(CTrellionBlockTest, AResetForgetsTheAudioTheDelayLinesHeld)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  grid.Param(Param::kPower, 0.0);
  grid.Param(Param::kPower + 1, 0.0);
  grid.Cell(Grid::GridCell(CRow(1), CColumn(1)), GainShape(1.0f, 40));
  for (int block = 0; block < 3; ++block)
    grid.Block();
  grid.Core().Reset();
  // From here on the input is zero, so any other output sample can only be audio held from before
  // the reset.
  grid.SetSignal([](int, int64_t) { return 0.0f; });
  grid.Block();
  for (int channel = 0; channel < grid.output.GetChannels(); ++channel)
    for (int k = 0; k < 256; ++k)
      ASSERT_EQ(grid.output.Get(channel, k), 0.0f) << "channel " << channel << " sample " << k;
}

TEST(CTrellionBlockTest, ParametersThatAreNotNumbersAreIgnored)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  grid.Param(Param::kMix, 50.0);
  grid.Param(Param::kInGain, 6.0);
  grid.Block();
  // NaN compares false with every number, so an ordinary range check can let it through. The
  // values set before (mix 50, gain 6 dB, two rows) must stay in force.
  grid.Param(Param::kMix, std::nan(""));
  grid.Param(Param::kRows, std::nan(""));
  grid.Param(Param::kInGain, std::numeric_limits<double>::infinity());
  for (int block = 0; block < 2; ++block)
  {
    const int64_t start = grid.GetPosition();
    grid.Block();
    const float dry = grid.Input(0, start + 9);
    // Half dry and half wet at 6 dB is about 1.498 times the input, the same as before the bad
    // values.
    EXPECT_NEAR(grid.output.Get(0, 9), dry + (dry * Db(6.0) - dry) * 0.5f, 1e-5);
  }
  EXPECT_EQ(grid.Core().GetRowsCount(), 2);
}

TEST(CTrellionBlockTest, LatencyAndTailSumPreLongestRowAndPost)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  grid.Param(Param::kColumns, 4.0);
  // The output meter has a tail of its own, which would hide the sum of the cells' tails.
  grid.Param(Param::kLevelMeters, 0.0);
  auto shape = [](int tail, int latency) {
    STestPluginShape s;
    s.tail = tail;
    s.latency = latency;
    return s;
  };
  grid.Cell(Grid::PreCell(0), shape(100, 7));
  grid.Cell(Grid::GridCell(CRow(0), CColumn(1)), shape(10, 3));
  grid.Cell(Grid::GridCell(CRow(0), CColumn(2)), shape(20, 0));
  grid.Cell(Grid::GridCell(CRow(1), CColumn(1)), shape(50, 5));
  grid.Cell(Grid::PostCell(1), shape(5, 2));
  grid.Block();
  // Cells in a row add up and the longest row counts: 100 + max(10 + 20, 50) + 5 = 155. Latency
  // goes the same way: 7 + max(3 + 0, 5) + 2 = 14.
  EXPECT_EQ(grid.Core().GetTailSize(), 155);
  EXPECT_EQ(grid.Core().GetLatency(), 7 + 5 + 2);
  // A tail of -1 is not a number to add, which would give 100 + 49 + 5 = 154; it makes the whole
  // grid's tail -1.
  grid.Cell(Grid::GridCell(CRow(1), CColumn(2)), shape(-1, 0));
  grid.Block();
  EXPECT_EQ(grid.Core().GetTailSize(), -1);
}

// The tail a host's main thread reads: published where it may change (a
// preparation, a change of the cells, the shape or the meters, in a block
// or outside one), and after every block, run or skipped, while a plug-in
// whose own tail may move sits in a cell; an empty grid's steady blocks
// publish nothing.
TEST(CTrellionBlockTest, ThePublishedTailFollowsEveryChangeOfTheTail)
{
  CTestGrid grid(8, 8);
  EXPECT_EQ(grid.Core().GetPublishedTailSize(), 0) << "before any preparation";
  grid.Initialize();
  // An empty grid's whole tail is its output meter's: the peak hold stays
  // 1.5 s, then falls 60 dB at 15 dB/s (4 s), so the meter reads the floor
  // again when the host stops asking. The cells add nothing.
  const int meterTail = grid.Core().GetTailSize();
  ASSERT_EQ(meterTail, static_cast<int>(5.5 * kRate)) << "the output meter's fall";
  std::shared_ptr<Korva::Testing::STestPluginLog> log;
  // Passes the grid's own streams to ProcessIdle, the way a block is skipped instead of run.
  auto skipBlock = [&grid] {
    Korva::Audio::DSP::FilterProcessRecord record;
    record.inputs = &grid.input.Streams();
    record.outputs = &grid.output.Streams();
    record.samplesCount = 256;
    grid.Core().ProcessIdle(record);
  };
  // The steps run in order on one grid, each building on the last: the plug-in step fills the log
  // that the next two use to move the tail.
  const struct
  {
    const char* step;
    std::function<void()> change;
    int expected;
  } steps[] = {
      {"prepared", [] {}, meterTail},
      {"meters off, outside a block", [&] { grid.Param(Param::kLevelMeters, 0.0); grid.Apply(); }, 0},
      {"meters on, in a block", [&] { grid.Param(Param::kLevelMeters, 1.0); grid.Block(); }, meterTail},
      {"steady blocks", [&] { grid.Block(); grid.Block(); }, meterTail},
      {"a plug-in", [&] { grid.Param(Param::kLevelMeters, 0.0); log = grid.Cell(Grid::PreCell(0), [] {
         Korva::Testing::STestPluginShape shape;
         shape.tail = 100;
         return shape;
       }()); grid.Block(); }, 100},
      {"its own tail moves", [&] { log->reportedTail = 40; grid.Block(); }, 40},
      {"and moves while blocks are skipped", [&] {
         grid.SetSignal([](int, int64_t) { return 0.0f; });
         skipBlock();
         // The tail moves between two skipped blocks, so only the second of them can publish the
         // 30.
         log->reportedTail = 30;
         skipBlock();
       }, 30},
      {"the plug-in removed", [&] { grid.Property(Grid::PreCell(0), nullptr); grid.Block(); }, 0},
  };
  for (const auto& step : steps)
  {
    step.change();
    // This read also keeps the grid publishing after every block, which the steps with a moving
    // tail need.
    EXPECT_EQ(grid.Core().GetPublishedTailSize(), step.expected) << step.step;
    EXPECT_EQ(grid.Core().GetTailSize(), step.expected) << step.step;
  }
  // The steady step ran two blocks without a change, and the count shows that they were handled as
  // such.
  EXPECT_GE(grid.Core().GetSteadyBlocksCount(), 2);
}

// A host that never reads the published tail (the standalone program) does
// not have its plug-ins asked for their tails block by block.
TEST(CTrellionBlockTest, AGridWhoseTailNobodyReadsDoesNotAskItsPluginsEveryBlock)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  auto log = grid.Cell(Grid::PreCell(0), Korva::Testing::STestPluginShape{});
  grid.Block();
  // The block that installs the plug-in may ask for its tail, so counting starts after it.
  const int afterChange = log->tailReads.load();
  for (int block = 0; block < 4; ++block)
    grid.Block();
  EXPECT_EQ(log->tailReads.load(), afterChange);
  (void)grid.Core().GetPublishedTailSize();
  for (int block = 0; block < 4; ++block)
    grid.Block();
  // Exactly one question per block; reading the published value asks the plug-in nothing itself.
  EXPECT_EQ(log->tailReads.load(), afterChange + 4) << "once read, after every block";
}

// A damaged state may hold any "Columns": past 8 the grid still has six
// grid columns, and the POST cells (and the slots after them) are no row's.
TEST(CTrellionBlockTest, ColumnsBeyondTheRangeCountEachCellOnce)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  grid.Param(Param::kColumns, 12.0);
  grid.Param(Param::kLevelMeters, 0.0);
  auto shape = [](int tail, int latency) {
    STestPluginShape s;
    s.tail = tail;
    s.latency = latency;
    return s;
  };
  grid.Cell(Grid::GridCell(CRow(0), CColumn(6)), shape(10, 3));
  grid.Cell(Grid::PostCell(0), shape(5, 2));
  grid.Cell(Grid::PostCell(1), shape(7, 1));
  grid.Block();
  // Each cell counts once. Were the POST cells also taken as row 1's columns, the tail would be 34
  // instead of 22 and the latency 9 instead of 6.
  EXPECT_EQ(grid.Core().GetTailSize(), 10 + 5 + 7);
  EXPECT_EQ(grid.Core().GetLatency(), 3 + 2 + 1);
}

TEST(CTrellionBlockTest, MetersShowLevelsAfterTheGains)
{
  CTestGrid grid(8, 8);
  // A constant signal has the same peak in every block, so level and hold must read alike.
  grid.SetSignal([](int, int64_t) { return 0.5f; });
  grid.Initialize();
  grid.Param(Param::kInGain, -6.0);
  grid.Param(Param::kOutGain, -6.0);
  grid.Block();
  // The first block ramped the gains from 0 dB; switching the meters off
  // and on again drops what they held.
  grid.Param(Param::kLevelMeters, 0.0);
  grid.Block();
  grid.Param(Param::kLevelMeters, 1.0);
  for (int block = 0; block < 3; ++block)
    grid.Block();
  grid.Core().UpdateOutputParams();
  const auto& values = grid.Core().GetPrivateOutputParamsValues();
  // 0.5 is about -6 dB and the input gain takes off another 6, so the input meter reads about -12
  // dB; the output gain brings the output meter to about -18.
  const double level = 20.0 * std::log10(0.5 * Db(-6.0));
  // Each channel has two values, level then hold. The eight inputs fill 0 to 15, so the first
  // output level is at 2 * 8 and input 3 at 2 * 2.
  EXPECT_NEAR(values.GetValue(0), level, 0.01) << "In Level 1";
  EXPECT_NEAR(values.GetValue(1), level, 0.01) << "In Hold 1";
  EXPECT_NEAR(values.GetValue(2 * 8), level - 6.0, 0.02) << "Out Level 1";
  EXPECT_EQ(values.GetValue(2 * 2), -60.0) << "input 3 is not connected";
  grid.Param(Param::kLevelMeters, 0.0);
  grid.Block();
  grid.Core().UpdateOutputParams();
  // The reference taken earlier sees the new values after the update; with the meters off they are
  // back at the floor.
  EXPECT_EQ(values.GetValue(0), -60.0);
}

TEST(CTrellionBlockTest, SideChainCoreShowsOnlyConnectedInputs)
{
  CTestGrid grid(std::make_unique<CTrellionWithSideChain>());
  grid.SetSignal([](int, int64_t) { return 0.25f; });
  grid.Initialize(10);
  grid.Block();
  grid.Core().UpdateOutputParams();
  const auto& values = grid.Core().GetPrivateOutputParamsValues();
  // Value 2 is the level of the second input, about -12 dB for a constant 0.25. Inputs from the
  // third on must stay at the floor although the same signal source is set.
  EXPECT_NEAR(values.GetValue(2), 20.0 * std::log10(0.25), 0.01);
  for (int input = 2; input < 9; ++input)
    EXPECT_EQ(values.GetValue(2 * input), -60.0) << input;
}

} // namespace
} // namespace PluginsFilters::Testing

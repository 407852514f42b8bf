/*
 * Runs two identical grids side by side, one free to take a shortcut for steady blocks and one
 * barred from it, and requires equal output samples, meters and MIDI event counts after each
 * block. A table of cases supplies the grid, its settings and whether the shortcut must be taken.
 * Each case first plays twelve blocks and checks the shortcut counters. Both grids are then
 * changed so that their output depends on samples kept from those blocks, and three more blocks
 * are compared.
 */
#include "CTestGrid.h"

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Products/Trellion/CTrellionVariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace PluginsFilters::Testing {
namespace {

using Korva::Audio::MIDI::CBufferMIDITarget;
using Korva::Audio::MIDI::CMIDIRoutingTable;

constexpr int kSteadyBlocks = 12;

// One grid set up for a case: its host's MIDI, and the same grid sent the
// full way every block, to compare against.
struct SGridPair
{
  // The factory is called twice so that the grids share no state. They keep pointers to this
  // object's MIDI buffers, so a pair must stay where it was built: a copy would still write into
  // the old one's buffers.
  SGridPair(const std::function<std::unique_ptr<CTrellion>()>& make, int configuration)
      : steady(make()), full(make())
  {
    full.Core().AllowSteadyPass(false);
    for (CTestGrid* grid : {&steady, &full})
      grid->Initialize(configuration);
    steady.midiOutput = &steadyMIDI;
    full.midiOutput = &fullMIDI;
  }
  // The action runs once per grid, so anything it changes outside the grid it is given happens
  // twice.
  void Both(const std::function<void(CTestGrid&)>& action)
  {
    action(steady);
    action(full);
  }
  // One block on both; the output, the meters and the MIDI output must be
  // the same to the bit.
  void BlockAndCompare(const std::string& where)
  {
    // A failed assertion leaves only this function, not the calling test, so the loop over blocks
    // goes on and later blocks can report failures too. The trace adds the block's label to each
    // of them.
    steady.Block();
    full.Block();
    SCOPED_TRACE(where);
    ASSERT_EQ(steady.output.GetChannels(), full.output.GetChannels());
    for (int channel = 0; channel < full.output.GetChannels(); ++channel)
      for (int k = 0; k < 256; ++k)
        ASSERT_EQ(steady.output.Get(channel, k), full.output.Get(channel, k)) << "channel " << channel << " sample " << k;
    steady.Core().UpdateOutputParams();
    full.Core().UpdateOutputParams();
    const auto& steadyMeters = steady.Core().GetPrivateOutputParamsValues();
    const auto& fullMeters = full.Core().GetPrivateOutputParamsValues();
    ASSERT_EQ(steadyMeters.GetCount(), fullMeters.GetCount());
    for (int index = 0; index < fullMeters.GetCount(); ++index)
      ASSERT_EQ(steadyMeters.GetValue(index), fullMeters.GetValue(index)) << "meter " << index;
    // The number of stored events is compared. Clearing both buffers afterwards makes the next
    // count cover one block alone.
    ASSERT_EQ(steadyMIDI.GetStoredCount(), fullMIDI.GetStoredCount());
    steadyMIDI.Clear();
    fullMIDI.Clear();
  }

  CTestGrid steady;
  CTestGrid full;
  CBufferMIDITarget steadyMIDI{16};
  CBufferMIDITarget fullMIDI{16};
};

struct SSteadyCase
{
  std::string name;
  // When true, at least 6 of the 12 blocks must take the shortcut; when false, none may.
  bool takesShortcut;
  // Before the first block.
  std::function<void(CTestGrid&)> setup;
  // Before every block, with the block's number; may be empty.
  std::function<void(CTestGrid&, int block)> everyBlock = {};
  std::function<std::unique_ptr<CTrellion>()> make = [] { return std::make_unique<CTrellion>(8, 8); };
  int configuration = 1;
  bool midiInput = false;
};

// Found by gtest through the parameter's type, so a failing case is shown by its name instead of a
// dump of its bytes.
void PrintTo(const SSteadyCase& c, std::ostream* os)
{
  *os << c.name;
}

// Setups call this first and then override single values; called last, it would switch the meters
// off again.
void EmptyGrid(CTestGrid& grid, int rows = 8, int columns = 8)
{
  grid.Param(Param::kRows, rows);
  grid.Param(Param::kColumns, columns);
  grid.Param(Param::kLevelMeters, 0.0);
}

const SSteadyCase kSteadyCases[] = {
    {"8 rows of 6 empty columns", true, [](CTestGrid& g) { EmptyGrid(g); }},
    {"with the meters on", true,
     [](CTestGrid& g) {
       EmptyGrid(g);
       g.Param(Param::kLevelMeters, 1.0);
     }},
    {"mono to stereo", true, [](CTestGrid& g) { EmptyGrid(g); }, {}, [] { return std::make_unique<CTrellion>(8, 8); },
     8},
    {"PRE and POST only", true, [](CTestGrid& g) { EmptyGrid(g, 8, 2); }},
    {"no row in use", true, [](CTestGrid& g) { EmptyGrid(g, 0, 8); }},
    {"one row summed", true,
     [](CTestGrid& g) {
       EmptyGrid(g, 1, 8);
       g.Param(Param::kSumming, 1.0);
     }},
    {"Multicore on", true,
     [](CTestGrid& g) {
       EmptyGrid(g);
       g.Param(Param::kMulticore, 1.0);
     }},
    {"a gain ramp that ends on unity", true, [](CTestGrid& g) { EmptyGrid(g); },
     [](CTestGrid& g, int block) {
       // Blocks 0 to 3 set -6, 0, -6 and 0, after which the gain stays at 0. That leaves blocks 4
       // to 11 undisturbed, enough for the 6 that must take the shortcut. The next case alternates
       // in all twelve blocks and so never settles.
       if (block < 4)
         g.Param(Param::kPreGain + 2, block % 2 == 0 ? -6.0 : 0.0);
     }},
    {"a gain ramp in progress", false, [](CTestGrid& g) { EmptyGrid(g); },
     [](CTestGrid& g, int block) { g.Param(Param::kInGain, block % 2 == 0 ? -6.0 : 0.0); }},
    {"a steady gain off unity", false,
     [](CTestGrid& g) {
       EmptyGrid(g);
       g.Param(Param::kPostGain + 7, -3.0);
     }},
    {"a plug-in in one cell", false,
     [](CTestGrid& g) {
       EmptyGrid(g);
       g.Cell(Grid::GridCell(CRow(4), CColumn(3)), GainShape(1.0f));
     }},
    {"a row powered off", false,
     [](CTestGrid& g) {
       EmptyGrid(g);
       g.Param(Param::kPower + 5, 0.0);
     }},
    {"a soloed row", false,
     [](CTestGrid& g) {
       EmptyGrid(g);
       g.Param(Param::kSolo + 1, 1.0);
     }},
    {"a flipped phase", false,
     [](CTestGrid& g) {
       EmptyGrid(g);
       g.Param(Param::kFlipPhase + 3, 1.0);
     }},
    {"a mix below 100", false,
     [](CTestGrid& g) {
       EmptyGrid(g);
       g.Param(Param::kMix, 50.0);
     }},
    {"latency alignment behind a PRE cell", false,
     [](CTestGrid& g) {
       EmptyGrid(g);
       g.Cell(Grid::PreCell(0), GainShape(1.0f, 10));
     }},
    {"MIDI input the table routes", false,
     [](CTestGrid& g) {
       EmptyGrid(g);
       g.Property(Property::kMIDIRouting,
                  MakeRouting({CMIDIRoutingTable::MIDIConnection(0, 0, 1, Grid::GridCell(CRow(0), CColumn(1))),
                               CMIDIRoutingTable::MIDIConnection(1, Grid::GridCell(CRow(0), CColumn(1)), 0, 0)}));
     },
     {}, [] { return std::make_unique<CTrellion>(8, 8); }, 1, true},
    {"rows summed", false,
     [](CTestGrid& g) {
       // Same switch as in "one row summed", but with three rows there is something to add up, so
       // the full way is needed.
       EmptyGrid(g, 3, 8);
       g.Param(Param::kSumming, 1.0);
     }},
    {"one column", false, [](CTestGrid& g) { EmptyGrid(g, 8, 1); }},
    {"more inputs than outputs", false, [](CTestGrid& g) { EmptyGrid(g); },
     {}, [] { return std::unique_ptr<CTrellion>(new CTrellionWithSideChain()); }, 1},
};

class CTrellionSteadyPassCases : public ::testing::TestWithParam<SSteadyCase>
{};

// The shortcut gives what the full way gives, in the blocks it takes and in
// those after it: a plug-in of some latency then comes in with every row
// switched off, so the grid plays the PRE output as late as that row, out
// of the history the steady blocks left.
TEST_P(CTrellionSteadyPassCases, MatchesTheFullWay)
{
  const SSteadyCase& c = GetParam();
  SGridPair grids(c.make, c.configuration);
  CBufferMIDITarget notes(4);
  if (c.midiInput)
  {
    Korva::Audio::MIDI::CMIDIEvent note;
    // A note-on for channel 1: key 60 at velocity 100, three bytes long.
    note.GetWritableData()[0] = 0x90;
    note.GetWritableData()[1] = 60;
    note.GetWritableData()[2] = 100;
    note.SetSize(3);
    (void)notes.AddEvent(note);
    grids.Both([&](CTestGrid& g) { g.midiInput = &notes.GetEvents(); });
  }
  grids.Both(c.setup);
  for (int block = 0; block < kSteadyBlocks; ++block)
  {
    if (c.everyBlock)
      grids.Both([&](CTestGrid& g) { c.everyBlock(g, block); });
    grids.BlockAndCompare("steady block " + std::to_string(block));
  }
  // Shows that the reference really went the full way; otherwise the comparison could set the
  // shortcut against itself.
  EXPECT_EQ(grids.full.Core().GetSteadyBlocksCount(), 0);
  if (c.takesShortcut)
    EXPECT_GE(grids.steady.Core().GetSteadyBlocksCount(), kSteadyBlocks - 6);
  else
    EXPECT_EQ(grids.steady.Core().GetSteadyBlocksCount(), 0);

  // Rows and columns are set again because some cases shrink them, down to no rows or one column,
  // and the new cell needs row 0 and column 1. Its latency of 300 exceeds a block of 256: with no
  // other delay, the first block plays samples -300 to -45 and the second starts at -44, all from
  // before the change. A shortcut that failed to keep that history would differ here.
  grids.Both([](CTestGrid& g) {
    g.Param(Param::kRows, 8.0);
    g.Param(Param::kColumns, 8.0);
    for (int row = 0; row < 8; ++row)
      g.Param(Param::kPower + row, 0.0);
    g.Cell(Grid::GridCell(CRow(0), CColumn(1)), GainShape(1.0f, 300));
  });
  for (int block = 0; block < 3; ++block)
    grids.BlockAndCompare("after block " + std::to_string(block));
}

// The table is filled during static initialisation and copied here, so it has to stay defined
// above this line.
INSTANTIATE_TEST_SUITE_P(Grid, CTrellionSteadyPassCases, ::testing::ValuesIn(kSteadyCases), CaseName());

} // namespace
} // namespace PluginsFilters::Testing

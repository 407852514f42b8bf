#include "CTestGrid.h"

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Products/Trellion/CTrellionVariants.h"
#include "Support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace PluginsFilters::Testing {
namespace {

bool WaitFor(const std::function<bool()>& condition)
{
  return Korva::Testing::WaitFor(condition);
}

TEST(CTrellionCellsTest, PluginInstalledWhileRunningStartsBeforeItsFirstBlock)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  grid.Block();
  auto log = grid.Cell(Grid::GridCell(CRow(0), CColumn(1)), STestPluginShape{});
  grid.Block();
  EXPECT_EQ(log->starts, 1);
  EXPECT_EQ(log->blocks, 1);
  EXPECT_EQ(log->blocksWhileStopped, 0);
}

TEST(CTrellionCellsTest, RemovedPluginStopsAfterItsLastBlockAndIsFreedOffTheAudioThread)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  grid.Block();
  auto log = std::make_shared<STestPluginLog>();
  // A property set of our own, so that after the removal the grid holds the
  // only reference left.
  Korva::Audio::DSP::CFilterProperties set;
  set.InitFromFilter(grid.Core());
  set.ClearAllDirty();
  Korva::Audio::DSP::CustomPropertyItem* item = CTestCellValue::MakeItem(STestPluginShape{}, log);
  set.GetInputCustomProperties().SetValue(Grid::PreCell(0), item);
  item->Release();
  set.GetFlags(Korva::Audio::DSP::kInputCustomPropertiesGroup).GetItem(Grid::PreCell(0)).SetDirty();
  grid.Core().SetProperties(set);
  grid.Block();
  ASSERT_EQ(log->blocks, 1);
  set.GetInputCustomProperties().SetValue(Grid::PreCell(0), nullptr);
  grid.Core().SetProperties(set);
  grid.Block();
  EXPECT_EQ(log->blocks, 1);
  EXPECT_EQ(log->stops, 1);
  // The host keeps playing, as hosts do: the host macros give up the
  // values they held for the cell when their worker takes the new ones,
  // and a hand-over that met the worker busy goes through with a later
  // block. The removed plug-in processes none of them.
  ASSERT_TRUE(WaitFor([&] {
    grid.Block();
    return log->destroyed.load();
  }));
  EXPECT_EQ(log->blocks, 1);
  EXPECT_NE(log->destroyingThread, std::this_thread::get_id());
  // The release task counts a value out after it has destroyed it.
  EXPECT_TRUE(WaitFor([&] { return grid.Core().GetRetiredValuesCount() == 0; }));
}

TEST(CTrellionCellsTest, PluginMovedToAnotherCellKeepsRunning)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  auto* item = CTestCellValue::MakeItem(STestPluginShape{});
  auto log = dynamic_cast<CTestCellValue*>(item->Get())->GetLog();
  item->AddRef();
  grid.Property(Grid::PreCell(0), item);
  grid.Block();
  grid.Property(Grid::PreCell(0), nullptr);
  grid.Property(Grid::PostCell(0), item);
  grid.Block();
  EXPECT_EQ(log->starts, 1);
  EXPECT_EQ(log->stops, 0);
  EXPECT_EQ(log->blocksWhileStopped, 0);
  // It ran in its new cell: the block walks the cells as they are now.
  EXPECT_EQ(log->blocks, 2);
}

TEST(CTrellionCellsTest, CellValuesGivenBeforeInitialisationAreInstalledWhenItStarts)
{
  CTestGrid grid(8, 8);
  auto log = grid.Cell(Grid::GridCell(CRow(1), CColumn(1)), STestPluginShape{});
  grid.Apply();
  EXPECT_FALSE(grid.Core().GetCell(Grid::GridCell(CRow(1), CColumn(1))).HasPlugin());
  // A host restoring a state initialises without a reset to defaults.
  grid.Initialize(-1, nullptr, false);
  EXPECT_TRUE(grid.Core().GetCell(Grid::GridCell(CRow(1), CColumn(1))).HasPlugin());
  EXPECT_EQ(log->starts, 1);
  EXPECT_TRUE(grid.Core().AcceptsMIDIInput());
  grid.Block();
  EXPECT_EQ(log->blocks, 1);
}

TEST(CTrellionCellsTest, SuspendStopsAndResumeStartsEveryCellOnce)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  auto first = grid.Cell(Grid::PreCell(0), STestPluginShape{});
  auto second = grid.Cell(Grid::GridCell(CRow(2), CColumn(3)), STestPluginShape{});
  grid.Block();
  grid.Core().SetSuspended(false);
  EXPECT_EQ(first->starts, 1);
  grid.Core().SetSuspended(true);
  grid.Core().SetSuspended(true);
  EXPECT_EQ(first->stops, 1);
  EXPECT_EQ(second->stops, 1);
  EXPECT_FALSE(grid.Core().IsRunning());
  grid.Block();
  EXPECT_EQ(first->blocks, 1) << "a suspended core processes nothing";
  grid.Core().SetSuspended(false);
  EXPECT_EQ(second->starts, 2);
}

TEST(CTrellionCellsTest, GeneratorAndMIDIAnswersFollowTheCells)
{
  CTestGrid grid(8, 8);
  EXPECT_EQ(grid.Core().GetTailSize(), 0);
  grid.Initialize();
  EXPECT_FALSE(grid.Core().IsGenerator());
  EXPECT_FALSE(grid.Core().AcceptsMIDIInput());
  EXPECT_FALSE(grid.Core().IsSpilloverEnabled());
  grid.Cell(Grid::GridCell(CRow(0), CColumn(1)), STestPluginShape{});
  grid.Block();
  EXPECT_FALSE(grid.Core().IsGenerator());
  EXPECT_TRUE(grid.Core().AcceptsMIDIInput());
  STestPluginShape instrument;
  instrument.productCode = 1;
  grid.Cell(Grid::PostCell(3), instrument);
  grid.Param(Param::kSpillover, 1.0);
  grid.Block();
  EXPECT_TRUE(grid.Core().IsGenerator());
  EXPECT_TRUE(grid.Core().IsSpilloverEnabled());
  EXPECT_TRUE(CTrellionStandalone().IsGenerator());
  EXPECT_FALSE(CTrellionSynth().IsGenerator());
}

TEST(CTrellionCellsTest, CloneKeepsTheGridButNoPlugins)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  grid.Param(Param::kRows, 5.0);
  grid.Param(Param::kColumns, 6.0);
  grid.Cell(Grid::GridCell(CRow(0), CColumn(1)), STestPluginShape{});
  grid.Block();
  std::unique_ptr<Korva::Audio::DSP::IFilter> clone(grid.Core().Clone());
  auto& copy = dynamic_cast<CTrellion&>(*clone);
  EXPECT_EQ(copy.GetRowsCount(), 5);
  EXPECT_EQ(copy.GetColumnsCount(), 6);
  EXPECT_FALSE(copy.GetCell(Grid::GridCell(CRow(0), CColumn(1))).HasPlugin());
  EXPECT_FALSE(copy.IsRunning());
  EXPECT_EQ(copy.GetInputParamsInfo().GetCount(), 217);
  std::unique_ptr<Korva::Audio::DSP::IFilter> standalone(CTrellionStandalone().Clone());
  EXPECT_NE(dynamic_cast<CTrellionStandalone*>(standalone.get()), nullptr);
}

TEST(CTrellionCellsTest, BypassParameterReachesTheCellProcessor)
{
  CTestGrid grid(8, 8);
  grid.Initialize();
  auto* item = CTestCellValue::MakeItem(STestPluginShape{});
  auto* value = dynamic_cast<CTestCellValue*>(item->Get());
  grid.Property(Grid::GridCell(CRow(2), CColumn(3)), item);
  grid.Block();
  EXPECT_FALSE(value->GetPlugin().IsBypassed());
  grid.Param(Param::kBypass + CellPropertyToCellNumber(Grid::GridCell(CRow(2), CColumn(3))), 1.0);
  grid.Block();
  EXPECT_TRUE(value->GetPlugin().IsBypassed());
}

// A row falls silent while a key and the pedal are down, the key is let go
// meanwhile, and the row sounds again: its instrument would keep the note
// it never heard end. It hears the release first instead.
TEST(CTrellionCellsTest, ARowThatSoundsAgainFirstReleasesWhatItsCellsWereLeftHolding)
{
  struct SCase
  {
    const char* name;
    int parameter;
    double silent, sounding;
  };
  const SCase cases[] = {
      {"powered off", Param::kPower + 1, 0.0, 1.0},
      {"another row soloed", Param::kSolo, 1.0, 0.0},
      {"beyond the rows in use", Param::kRows, 1.0, 2.0},
  };
  auto message = [](int status, int first, int second) {
    Korva::Audio::MIDI::CMIDIEvent event;
    event.SetSize(3);
    event.GetWritableData()[0] = static_cast<uint8_t>(status);
    event.GetWritableData()[1] = static_cast<uint8_t>(first);
    event.GetWritableData()[2] = static_cast<uint8_t>(second);
    return event;
  };
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    CTestGrid grid(2, 2);
    grid.Initialize();
    const int cell = Grid::GridCell(CRow(1), CColumn(1));
    auto log = grid.Cell(cell, STestPluginShape{});
    grid.Property(Property::kMIDIRouting, MakeRouting({{0, 0, 1, cell, 0}}));
    Korva::Audio::MIDI::CBufferMIDITarget held(4);
    (void)held.AddEvent(message(0x90, 60, 100));
    (void)held.AddEvent(message(0xB0, 64, 127));
    Korva::Audio::MIDI::CBufferMIDITarget letGo(4);
    (void)letGo.AddEvent(message(0x80, 60, 0));
    grid.Block(); // installs the cell and the route
    grid.midiInput = &held.GetEvents();
    grid.Block();
    ASSERT_EQ(log->lastMIDIInputs, 2);
    grid.Param(test.parameter, test.silent);
    grid.midiInput = &letGo.GetEvents();
    grid.Block();
    const int blocks = log->blocks;
    grid.Block();
    ASSERT_EQ(log->blocks, blocks) << "the silent row's cell does not run";
    grid.Param(test.parameter, test.sounding);
    grid.midiInput = nullptr;
    grid.Block();
    EXPECT_EQ(log->lastMIDIInputs, 2);
    EXPECT_EQ(log->firstMIDIInput, 0x003C80u) << "the note off comes first";
    grid.Block();
    EXPECT_EQ(log->lastMIDIInputs, 0) << "released once";
  }
}

// A user holds a note, bypasses the synth's cell, lets the key go and takes
// the bypass off: the synth, which heard nothing while bypassed, would sound
// the note with no key held. Its first block back begins with the release.
// In a row and in the PRE column, whose chains the grid runs apart.
TEST(CTrellionCellsTest, ACellBackFromABypassFirstReleasesTheNotesItWasLeftHolding)
{
  using Korva::Audio::MIDI::CMIDIEvent;
  Korva::Audio::MIDI::CBufferMIDITarget held(4);
  (void)held.AddEvent(CMIDIEvent::ChannelMessage(Korva::Audio::MIDI::kNoteOn, 1, 60, 100));
  Korva::Audio::MIDI::CBufferMIDITarget letGo(4);
  (void)letGo.AddEvent(CMIDIEvent::ChannelMessage(Korva::Audio::MIDI::kNoteOff, 1, 60));
  for (const int cell : {Grid::GridCell(CRow(1), CColumn(1)), Grid::PreCell(0)})
  {
    SCOPED_TRACE(cell);
    CTestGrid grid(2, 2);
    grid.Initialize();
    STestPluginShape synth;
    synth.productCode = 1;
    synth.holdsNotes = true;
    auto log = grid.Cell(cell, synth);
    grid.Property(Property::kMIDIRouting, MakeRouting({{0, 0, 1, cell, 0}}));
    const int bypass = Param::kBypass + CellPropertyToCellNumber(cell);
    grid.Block(); // installs the cell and the route
    grid.midiInput = &held.GetEvents();
    grid.Block();
    ASSERT_TRUE(log->soundsNotes);
    grid.Param(bypass, 1.0);
    grid.midiInput = &letGo.GetEvents();
    grid.Block();
    grid.midiInput = nullptr;
    grid.Block();
    grid.Param(bypass, 0.0);
    grid.Block();
    EXPECT_FALSE(log->soundsNotes) << "the note sounds with no key held";
    EXPECT_EQ(log->firstMIDIInput, 0x003C80u) << "the note off comes first";
    grid.Block();
    EXPECT_EQ(log->lastMIDIInputs, 0) << "released once";
  }
}

TEST(CTrellionCellsTest, EachCellSeesTheTransportOfTheAudioItReceives)
{
  // PRE1 adds 100 samples, PRE2 50 on the same channels; row 1's cell comes
  // after both, POST1 after the PRE cells and the slowest row (30).
  CTestTransport transport;
  transport.position = 48000;
  CTestGrid grid(8, 8);
  grid.transport = &transport;
  grid.Initialize();
  auto first = grid.Cell(Grid::PreCell(0), GainShape(1.0f, 100));
  auto second = grid.Cell(Grid::PreCell(1), GainShape(1.0f, 50));
  auto row = grid.Cell(Grid::GridCell(CRow(0), CColumn(1)), GainShape(1.0f, 30));
  auto mono = grid.Cell(Grid::GridCell(CRow(1), CColumn(1)), GainShape(1.0f, 0, 1, 1));
  auto post = grid.Cell(Grid::PostCell(0), GainShape(1.0f));
  grid.Block();
  EXPECT_EQ(first->lastTransportPosition, 48000);
  EXPECT_EQ(second->lastTransportPosition, 48000 - 100);
  EXPECT_EQ(row->lastTransportPosition, 48000 - 150);
  EXPECT_EQ(mono->lastTransportPosition, 48000 - 150);
  EXPECT_EQ(post->lastTransportPosition, 48000 - 180);
  EXPECT_EQ(grid.Core().GetLatency(), 180);
}

} // namespace
} // namespace PluginsFilters::Testing

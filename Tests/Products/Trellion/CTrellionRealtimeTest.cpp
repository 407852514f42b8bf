#include "CTestGrid.h"

#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/MIDI/IDroppedMIDIEvents.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/PluginHost/Values/CBuiltInPluginPropertyValue.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "Korva/System/Threads/RealtimeScope.h"
#include "Support/BuiltInTestEffects.h"
#include "Support/CountingAllocator.h"
#include "Support/LockCounter.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace PluginsFilters::Testing {
namespace {

// Every parameter moves in every block, between its minimum and maximum:
// grid size, rows, gains, mix, meters, solo, bypass and "Multicore" itself.
void MoveEveryParameter(CTestGrid& grid, int block)
{
  const auto& params = grid.Core().GetInputParamsInfo();
  for (int index = 0; index < params.GetCount(); ++index)
  {
    const auto& info = *params.GetAt(index);
    const bool high = (block + index) % 2 == 0;
    grid.Param(index, high ? info.GetMax() : info.GetMin());
  }
  // Keep some rows and columns in use most of the time.
  grid.Param(Param::kColumns, block % 3 == 0 ? 2.0 : 8.0);
  grid.Param(Param::kRows, block % 4 == 0 ? 1.0 : 8.0);
}

// Blocks first to last (exclusive), every parameter moving.
void RunMovingBlocks(CTestGrid& grid, int first, int last)
{
  for (int block = first; block < last; ++block)
  {
    MoveEveryParameter(grid, block);
    grid.Block();
  }
}

// Blocks with "Multicore" held on, as a session plays: rows heavy enough for
// helpers are then woken where the block begins (the PRE cell of the first
// row takes long enough for that to pay) and expected by the pool.
void RunMulticoreBlocks(CTestGrid& grid, int count)
{
  grid.Param(Param::kMulticore, 1.0);
  grid.Param(Param::kColumns, 8.0);
  grid.Param(Param::kRows, 8.0);
  for (int block = 0; block < count; ++block)
    grid.Block();
}

// The calling thread's page faults so far, minor and major.
long long ThreadPageFaults()
{
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0)
    return 0;
  return static_cast<long long>(usage.ru_minflt) + static_cast<long long>(usage.ru_majflt);
}

STestPluginShape PreShape(int row)
{
  STestPluginShape shape;
  shape.workMicroseconds = row == 0 ? 80.0 : 0.0;
  return shape;
}

TEST(CTrellionRealtimeTest, BlocksAllocateNothingAfterTheFirst)
{
  Korva::System::CWorkerThreadsPool pool(4, 1.0f);
  CTestGrid grid(8, 8);
  grid.Initialize(-1, &pool);
  for (int row = 0; row < 8; ++row)
    for (int column = 1; column <= 6; ++column)
    {
      STestPluginShape shape;
      shape.gain = 0.9f;
      shape.latency = (row + column) % 5;
      shape.workMicroseconds = 5.0;
      grid.Cell(Grid::GridCell(CRow(row), CColumn(column)), shape);
    }
  for (int row = 0; row < 8; ++row)
  {
    grid.Cell(Grid::PreCell(row), PreShape(row));
    grid.Cell(Grid::PostCell(row), STestPluginShape{});
  }
  // Warm-up: the first blocks size the delay lines for the latencies.
  RunMovingBlocks(grid, 0, 4);
  Korva::Testing::CAllocationCounter counter;
  RunMovingBlocks(grid, 4, 64);
  RunMulticoreBlocks(grid, 8);
  EXPECT_EQ(counter.GetAllocations(), 0);
  EXPECT_GT(grid.Core().GetParallelRunsCount(), 0);
}

// A block brings more MIDI than the room sized at preparation (one event per
// frame): the cell's filtered input, merged in its row's port, keeps what
// fits, the rest is dropped and counted for the message thread, and no block
// allocates, the first dense one included.
TEST(CTrellionRealtimeTest, DenserMIDIThanTheRoomIsDroppedAndCountedWithoutAllocating)
{
  constexpr int kBlock = 256;
  CTestGrid grid(2, 2, kBlock);
  grid.Initialize();
  const int cell = Grid::GridCell(CRow(0), CColumn(1));
  auto log = grid.Cell(cell, STestPluginShape{});
  grid.Property(Property::kMIDIRouting, MakeRouting({{0, 0, 1, cell, 1}}));
  Korva::Audio::MIDI::CBufferMIDITarget notes(4 * kBlock);
  for (int index = 0; index < 4 * kBlock; ++index)
  {
    Korva::Audio::MIDI::CMIDIEvent note;
    note.GetWritableData()[0] = 0x90;
    note.GetWritableData()[1] = static_cast<uint8_t>(index % 128);
    note.GetWritableData()[2] = 100;
    note.SetSize(3);
    note.SetTime(index % kBlock);
    ASSERT_TRUE(notes.AddEvent(note));
  }
  grid.Block(); // applies the cell and the routes, without MIDI
  EXPECT_EQ(grid.Core().GetDroppedMIDIEventsCount(), 0);
  grid.midiInput = &notes.GetEvents();
  Korva::Testing::CAllocationCounter counter;
  for (int block = 0; block < 4; ++block)
    grid.Block();
  EXPECT_EQ(counter.GetAllocations(), 0);
  EXPECT_EQ(log->lastMIDIInputs, kBlock);
  EXPECT_EQ(grid.Core().GetDroppedMIDIEventsCount(), 4 * 3 * kBlock);
  // What the plug-in's timer reads for the message log.
  const auto* counting = dynamic_cast<const Korva::Audio::Plugin::IDroppedMIDIEvents*>(
      static_cast<const Korva::Audio::DSP::IFilter*>(&grid.Core()));
  ASSERT_NE(counting, nullptr);
  EXPECT_EQ(counting->GetDroppedMIDIEventsCount(), 4 * 3 * kBlock);
}

// A hosted plug-in that drops events in a room of its own (a VST3 plug-in's
// System Exclusive messages) has them reach the grid's count, which the
// plug-in's timer writes to the message log: what grew while it sat in a
// cell, as of the last output update, once whichever cells hold it, and up
// to the set that took it out.
TEST(CTrellionRealtimeTest, EventsAHostedPluginDroppedReachTheGridsCount)
{
  CTestGrid grid(2, 2);
  grid.Initialize();
  const auto* counting = dynamic_cast<const Korva::Audio::Plugin::IDroppedMIDIEvents*>(
      static_cast<const Korva::Audio::DSP::IFilter*>(&grid.Core()));
  ASSERT_NE(counting, nullptr);
  auto count = [&] {
    (void)grid.Core().UpdateOutputParams();
    return counting->GetDroppedMIDIEventsCount();
  };
  const int first = Grid::GridCell(CRow(0), CColumn(1));
  const int second = Grid::GridCell(CRow(1), CColumn(2));
  auto log = std::make_shared<STestPluginLog>();
  // Dropped before it came into the grid: not the grid's.
  log->droppedMIDIEvents = 5;
  auto* value = new CTestCellValue(STestPluginShape{}, log);
  using Item = Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>;
  // A clone shares the plug-in.
  grid.Property(second, new Item(value->Clone()));
  grid.Property(first, new Item(value));
  grid.Block();
  EXPECT_EQ(count(), 0);
  log->droppedMIDIEvents = 8;
  EXPECT_EQ(count(), 3);
  grid.Property(first, nullptr);
  grid.Block();
  log->droppedMIDIEvents = 10;
  EXPECT_EQ(count(), 5);
  log->droppedMIDIEvents = 11;
  grid.Property(second, nullptr);
  grid.Block();
  log->droppedMIDIEvents = 20;
  EXPECT_EQ(count(), 6);
}

// The audio thread waits for no lock in a block, whatever moves: neither in
// the grid, nor in the gains, meters and cells, nor when the rows run on the
// pool (it then waits for the rows themselves, which is no lock).
TEST(CTrellionRealtimeTest, BlocksTakeNoBlockingLock)
{
  if (!Korva::Testing::CBlockingLockCounter::IsAvailable())
    GTEST_SKIP() << "sanitizer builds intercept the lock calls themselves";
  Korva::System::CWorkerThreadsPool pool(4, 1.0f);
  CTestGrid grid(8, 8);
  grid.Initialize(-1, &pool);
  for (int row = 0; row < 8; ++row)
  {
    STestPluginShape shape;
    shape.latency = row % 3;
    shape.workMicroseconds = 20.0;
    grid.Cell(Grid::GridCell(CRow(row), CColumn(1 + row % 6)), shape);
    grid.Cell(Grid::PreCell(row), PreShape(row));
    grid.Cell(Grid::PostCell(row), STestPluginShape{});
  }
  RunMovingBlocks(grid, 0, 4);
  // Shows that the counter sees the framework's own lock.
  {
    Korva::Testing::CBlockingLockCounter probe;
    Korva::System::CCriticalSection lock;
    lock.Lock();
    lock.Unlock();
    ASSERT_EQ(probe.GetThreadLocks(), 1);
  }
  Korva::Testing::CBlockingLockCounter counter;
  RunMovingBlocks(grid, 4, 64);
  RunMulticoreBlocks(grid, 8);
  EXPECT_EQ(counter.GetThreadLocks(), 0);
  EXPECT_GT(grid.Core().GetParallelRunsCount(), 0);
}

// Cells whose plug-in throws, in PRE, in every row (rows on the pool's
// workers) and in POST: taking them out costs the block nothing the realtime
// rules forbid, neither in the block where they throw nor after it. The
// exception itself is the plug-in's: the runtime allocates it with malloc,
// which only sanitizer builds count.
TEST(CTrellionRealtimeTest, CellsThatThrowAreTakenOutWithoutAllocatingOrWaitingForALock)
{
  Korva::System::CWorkerThreadsPool pool(4, 1.0f);
  CTestGrid grid(2, 2);
  grid.Initialize(-1, &pool);
  grid.Param(Param::kRows, 4.0);
  grid.Param(Param::kColumns, 8.0);
  grid.Param(Param::kMulticore, 1.0);
  std::vector<std::shared_ptr<STestPluginLog>> failing;
  for (int row = 0; row < 4; ++row)
  {
    STestPluginShape shape;
    shape.latency = row;
    shape.workMicroseconds = 50.0;
    grid.Cell(Grid::GridCell(CRow(row), CColumn(1)), shape);
    failing.push_back(grid.Cell(Grid::GridCell(CRow(row), CColumn(2)), STestPluginShape{}));
  }
  failing.push_back(grid.Cell(Grid::PreCell(0), STestPluginShape{}));
  failing.push_back(grid.Cell(Grid::PostCell(0), STestPluginShape{}));
  for (int block = 0; block < 4; ++block)
    grid.Block();
  for (const auto& log : failing)
    log->throwFromProcess = true;
  const bool countLocks = Korva::Testing::CBlockingLockCounter::IsAvailable();
  Korva::Testing::CAllocationCounter allocations;
  Korva::Testing::CBlockingLockCounter locks;
  for (int block = 0; block < 8; ++block)
    grid.Block();
  if (!KORVA_SANITIZER_BUILD)
  {
    EXPECT_EQ(allocations.GetAllocations(), 0);
  }
  if (countLocks)
  {
    EXPECT_EQ(locks.GetThreadLocks(), 0);
  }
  for (const auto& log : failing)
    EXPECT_EQ(log->blocks.load(), 5) << "each failing plug-in threw once";
  EXPECT_GT(grid.Core().GetParallelRunsCount(), 0);
}

// A cell value holding the built-in test gain at gainDecibels, set up for
// the grid's audio as the model does with a new cell value.
Korva::Audio::DSP::CustomPropertyItem* MakeBuiltInGain(double gainDecibels)
{
  auto* value = new Korva::Audio::PluginHost::CBuiltInPluginPropertyValue();
  EXPECT_TRUE(value->LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
  value->InitAudio({kRate, 256, 2, 2, 0, 0, false});
  value->GetPlugin()->Get()->GetAudioProcessor().GetParameters().GetAt(1)->SetValue(gainDecibels);
  return new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(value);
}

// Built-in effects in cells, in blocks where no parameter changes: the
// audio thread allocates nothing and waits for no lock, neither in the
// effects' own framing (processing lock, parameter hand-over, MIDI queue,
// outputs) nor around them; and the cells still do their work.
TEST(CTrellionRealtimeTest, SteadyBlocksOfBuiltInEffectsAllocateNothingAndTakeNoBlockingLock)
{
  const Korva::Testing::CBuiltInTestGain gainClass;
  ASSERT_TRUE(gainClass.IsRegistered());
  CTestGrid grid(2, 2);
  grid.Initialize();
  grid.Param(Param::kRows, 2.0);
  grid.Param(Param::kColumns, 5.0);
  grid.SetSignal([](int channel, int64_t k) { return 0.25f + 0.001f * static_cast<float>((k + channel) % 100); });
  for (int row = 0; row < 2; ++row)
    for (int column = 1; column <= 3; ++column)
      grid.Property(Grid::GridCell(CRow(row), CColumn(column)), MakeBuiltInGain(-2.0));
  // The first blocks take the cells and hand the effects their values.
  for (int block = 0; block < 4; ++block)
    grid.Block();
  Korva::Testing::CAllocationCounter allocations;
  const bool countLocks = Korva::Testing::CBlockingLockCounter::IsAvailable();
  Korva::Testing::CBlockingLockCounter locks;
  for (int block = 0; block < 32; ++block)
    grid.Block();
  EXPECT_EQ(allocations.GetThreadAllocations(), 0);
  if (countLocks)
  {
    EXPECT_EQ(locks.GetThreadLocks(), 0);
  }
  // Three cells of -2 dB in each row; the rows average.
  const float gain = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
  const int64_t start = grid.GetPosition() - 256;
  for (int channel = 0; channel < 2; ++channel)
    EXPECT_NEAR(grid.output.Get(channel, 17), grid.Input(channel, start + 17) * gain, 1e-5f) << channel;
}

// A built-in gain in the cell, set up as the model sets up a new cell value.
void PutBuiltInGain(CTestGrid& grid, int cell)
{
  using Korva::Audio::PluginHost::CBuiltInPluginPropertyValue;
  auto* metadata = const_cast<Korva::Runtime::IClonableNamedObjectsFactory*>(
      grid.Core().GetInputCustomPropertiesInfo().GetAt(cell)->GetMetadata());
  auto* value = new CBuiltInPluginPropertyValue();
  ASSERT_TRUE(value->LoadPluginById(Korva::Testing::CBuiltInTestGain::kClassId));
  value->ConnectMetadata(metadata);
  value->InitAudio({kRate, 256, 2, 2, 0, 0, false});
  grid.Property(cell, new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(value));
}

// Steady blocks, nothing moving: neither an empty grid nor one full of
// built-in cells waits for a lock (a cell's processing lock is tried first
// and free in a steady block; its latency is an atomic) or allocates.
TEST(CTrellionRealtimeTest, SteadyBlocksOfAnyNumberOfBuiltInCellsWaitForNoLock)
{
  if (!Korva::Testing::CBlockingLockCounter::IsAvailable())
    GTEST_SKIP() << "sanitizer builds intercept the lock calls themselves";
  Korva::Testing::CBuiltInTestGain registration;
  ASSERT_TRUE(registration.IsRegistered());
  for (const int rowsWithGains : {0, 1, 8})
  {
    SCOPED_TRACE(testing::Message() << rowsWithGains << " rows of built-in gains");
    CTestGrid grid(2, 2);
    grid.Initialize();
    grid.Param(Param::kRows, 8.0);
    grid.Param(Param::kColumns, 8.0);
    int cells = 0;
    for (int row = 0; row < rowsWithGains; ++row)
      for (int column = 1; column <= 6; ++column, ++cells)
        PutBuiltInGain(grid, Grid::GridCell(CRow(row), CColumn(column)));
    for (int block = 0; block < 4; ++block)
      grid.Block();
    constexpr int kBlocks = 32;
    Korva::Testing::CAllocationCounter allocations;
    Korva::Testing::CBlockingLockCounter locks;
    for (int block = 0; block < kBlocks; ++block)
      grid.Block();
    EXPECT_EQ(locks.GetThreadLocks(), 0) << cells << " cells";
    EXPECT_EQ(allocations.GetAllocations(), 0);
  }
}

// A state load replaces the grid's built-in effects with new ones: the
// block that takes them starts each new effect and stops each one it
// replaces without waiting for a lock of theirs (the processing lock their
// preparation and timers take, the output lock their publishing holds), and
// allocates nothing; the new effects then do their work.
TEST(CTrellionRealtimeTest, TheBlockThatReplacesBuiltInCellsWaitsForNoLockOfTheirs)
{
  if (!Korva::Testing::CBlockingLockCounter::IsAvailable())
    GTEST_SKIP() << "sanitizer builds intercept the lock calls themselves";
  Korva::Testing::CBuiltInTestGain registration;
  ASSERT_TRUE(registration.IsRegistered());
  CTestGrid grid(2, 2);
  grid.Initialize();
  grid.Param(Param::kRows, 2.0);
  grid.Param(Param::kColumns, 5.0);
  grid.SetSignal([](int channel, int64_t k) { return 0.25f + 0.001f * static_cast<float>((k + channel) % 100); });
  for (int change = 0; change < 3; ++change)
  {
    SCOPED_TRACE(change);
    for (int row = 0; row < 2; ++row)
      for (int column = 1; column <= 3; ++column)
        grid.Property(Grid::GridCell(CRow(row), CColumn(column)), MakeBuiltInGain(-2.0));
    // Framed as the plug-in internals frame the grid's blocks.
    Korva::Testing::CBlockingLockCounter locks;
    Korva::System::EnterRealtimeScope();
    for (int block = 0; block < 4; ++block)
      grid.Block();
    Korva::System::LeaveRealtimeScope();
    EXPECT_EQ(locks.GetThreadLocks(), 0);
    grid.Core().ReleaseRetiredValues();
  }
  for (int block = 0; block < 4; ++block)
    grid.Block();
  // Three cells of -2 dB in each row; the rows average.
  const float gain = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
  const int64_t start = grid.GetPosition() - 256;
  for (int channel = 0; channel < 2; ++channel)
    EXPECT_NEAR(grid.output.Get(channel, 17), grid.Input(channel, start + 17) * gain, 1e-5f) << channel;
}

// A new grid of hosted VST2 plug-ins, opened and set up as the model sets
// up new cell values: the block that installs them (asking each value for
// its plug-in, options and channel map, stopping the plug-ins it replaces)
// allocates nothing on the audio thread and touches no page it has not
// touched before, nor do the blocks after it. Each test plug-in sizes its
// delay line in its first block and settles a latency there (as LSP's
// plug-ins do), which the host's side of its bypass must then make room
// for, and writes a page further into a buffer it mapped untouched in each
// block: all three are done where the value is set up, which plays the
// plug-in's first blocks there and makes the memory it mapped resident.
TEST(CTrellionRealtimeTest, TheBlockThatTakesANewGridOfHostedPluginsAllocatesNothingAndTouchesNoNewPage)
{
  VST2Test::SControl& control = Korva::Tests::ResetVST2TestPlugin();
  control.config.untouchedBufferBytes = 64 * 4096;
  CTestGrid grid(2, 2);
  grid.Initialize();
  grid.Param(Param::kRows, 2.0);
  grid.Param(Param::kColumns, 5.0);
  auto install = [&grid, &control] {
    for (int row = 0; row < 2; ++row)
      for (int column = 1; column <= 3; ++column)
      {
        auto* value = new Korva::Audio::VSTHost::CVSTPluginPropertyValue();
        ASSERT_TRUE(value->OpenPlugin(Korva::Tests::VST2TestPluginPath(), 0));
        control.state.nextInitialDelay = 16 * (row * 3 + column);
        value->InitAudio({kRate, 256, 2, 2, 0, 0, false});
        grid.Property(Grid::GridCell(CRow(row), CColumn(column)),
                      new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(value));
      }
  };
  install();
  for (int block = 0; block < 4; ++block)
    grid.Block();
  for (int change = 0; change < 3; ++change)
  {
    SCOPED_TRACE(change);
    install();
    const int playedWhereSetUp = control.state.processCalls;
    const long long faultsBefore = ThreadPageFaults();
    Korva::Testing::CAllocationCounter allocations;
    for (int block = 0; block < 4; ++block)
      grid.Block();
    EXPECT_EQ(allocations.GetThreadAllocations(), 0);
    // A sanitizer maps its shadow of the memory a block first reads.
    if (!KORVA_SANITIZER_BUILD)
    {
      EXPECT_EQ(ThreadPageFaults() - faultsBefore, 0);
    }
    EXPECT_EQ(control.state.processCalls - playedWhereSetUp, 4 * 6);
    grid.Core().ReleaseRetiredValues();
  }
}

// A running grid starts each built-in effect it takes into a cell inside
// the block that installs it, and stops each one it takes out inside the
// block that removes it: neither waits for a lock the effect's other threads
// hold (its preparation's, its outputs'), only as a block of the effect
// would. The realtime checks tell the waits apart; they abort on any other.
TEST(CTrellionRealtimeDeathTest, TheBlocksThatStartAndStopBuiltInCellsWaitOnlyAsTheirBlocksWould)
{
  if (!Korva::System::kRealtimeChecks)
    GTEST_SKIP() << "the realtime checks are compiled in builds with assertions only";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const Korva::Testing::CBuiltInTestGain gainClass;
        CTestGrid grid(2, 2);
        grid.Initialize();
        grid.Param(Param::kRows, 2.0);
        grid.Param(Param::kColumns, 5.0);
        grid.Block();
        for (const bool put : {true, false})
        {
          for (int row = 0; row < 2; ++row)
            for (int column = 1; column <= 3; ++column)
              grid.Property(Grid::GridCell(CRow(row), CColumn(column)), put ? MakeBuiltInGain(-2.0) : nullptr);
          // Framed as the product's plug-in frames its grid's blocks.
          Korva::System::EnterRealtimeScope();
          grid.Block();
          Korva::System::LeaveRealtimeScope();
        }
        std::_Exit(gainClass.IsRegistered() && grid.Core().IsRunning() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Debug builds stop the entries meant for other threads when a block calls
// them: they allocate, or release plug-ins.
TEST(CTrellionRealtimeDeathTest, EntriesForOtherThreadsRefuseTheAudioThread)
{
  if (!Korva::System::kRealtimeChecks)
    GTEST_SKIP() << "the realtime checks are compiled in debug builds only";
  // The process may already run other threads: each child starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct SCase
  {
    const char* entry;
    std::function<void(CTrellion&)> call;
  };
  Korva::System::CWorkerThreadsPool pool(1, 1.0f);
  const SCase cases[] = {
      {"CTrellion::UseWorkerPool", [&pool](CTrellion& core) { core.UseWorkerPool(&pool); }},
      {"CTrellion::ReleaseRetiredValues", [](CTrellion& core) { core.ReleaseRetiredValues(); }},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.entry);
    CTestGrid grid(2, 2);
    grid.Initialize();
    // Outside a block the entry is fine.
    c.call(grid.Core());
    EXPECT_DEATH(
        {
          Korva::System::EnterRealtimeScope();
          c.call(grid.Core());
          Korva::System::LeaveRealtimeScope();
        },
        std::string(c.entry) + " inside an audio block");
  }
}

} // namespace
} // namespace PluginsFilters::Testing

#include "CTestGrid.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Products/Trellion/TrellionParameters.h"
#include "Support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The grid never drops the last reference to a cell's plug-in on the audio
// thread, also while its release task cannot keep up: here the task is held
// inside a release, the ring fills, and cells keep getting new plug-ins.

namespace PluginsFilters::Testing {
namespace {

using Korva::Audio::DSP::CustomPropertyItem;
using Korva::DataModel::Objects::IDynamicPropertyValue;

bool WaitFor(const std::function<bool()>& condition)
{
  return Korva::Testing::WaitFor(condition, std::chrono::seconds(20));
}

// Holds whoever drops the last reference of a gated value until opened.
struct SGate
{
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;
  std::atomic<bool> entered{false};

  void Open()
  {
    {
      const std::lock_guard<std::mutex> guard(lock);
      open = true;
    }
    opened.notify_all();
  }
  void Pass()
  {
    entered = true;
    std::unique_lock<std::mutex> guard(lock);
    // Bounded, so that a failing test ends instead of hanging.
    (void)opened.wait_for(guard, std::chrono::seconds(60), [this] { return open; });
  }
};

// A MIDI routing value that records the thread that destroys it in its log,
// if given one. With a gate, its last release waits there: retired by the
// grid, it keeps the release task inside that release.
class CRoutingValue final : public CustomPropertyItem
{
public:
  CRoutingValue(std::shared_ptr<SGate> gate, std::shared_ptr<STestPluginLog> log)
      : m_gate(std::move(gate)), m_log(std::move(log)), m_value(new Korva::Audio::MIDI::CMIDIRoutingTable())
  {}
  ~CRoutingValue() override
  {
    if (m_log == nullptr)
      return;
    m_log->destroyingThread = std::this_thread::get_id();
    m_log->destroyed = true;
  }
  int32_t AddRef() override { return ++m_count; }
  int32_t Release() override
  {
    const int32_t count = --m_count;
    if (count == 0)
    {
      if (m_gate != nullptr)
        m_gate->Pass();
      delete this;
    }
    return count;
  }
  int32_t GetRefCount() const override { return m_count; }
  IDynamicPropertyValue* Get() const override { return m_value.get(); }
  const IDynamicPropertyValue* operator->() const override { return m_value.get(); }
  IDynamicPropertyValue* operator->() override { return m_value.get(); }

private:
  std::shared_ptr<SGate> m_gate;
  std::shared_ptr<STestPluginLog> m_log;
  std::unique_ptr<IDynamicPropertyValue> m_value;
  std::atomic<int32_t> m_count{1};
};

class CTrellionRetiredCellsTest : public ::testing::Test
{
protected:
  CTrellionRetiredCellsTest() : m_grid(2, 2)
  {
    m_grid.Initialize();
    m_set.InitFromFilter(m_grid.Core());
    m_set.ClearAllDirty();
    Run([&] { m_grid.Block(); });
  }
  ~CTrellionRetiredCellsTest() override
  {
    // The grid's destruction waits for its release task.
    m_gate->Open();
  }

  // Retires a gated value: the release task stays inside its release, and
  // the ring fills with what the grid retires after it.
  void HoldReleaseTask()
  {
    SetValue(Property::kMIDIRouting, new CRoutingValue(m_gate, nullptr));
    Apply();
    SetValue(Property::kMIDIRouting, nullptr);
    Apply();
    ASSERT_TRUE(WaitFor([&] { return m_gate->entered.load(); }));
  }
  void ReleaseTask() { m_gate->Open(); }

  // A new plug-in for a cell in the test's set, which holds the only
  // reference outside the grid.
  void GivePlugin(int cell)
  {
    auto log = std::make_shared<STestPluginLog>();
    m_logs.push_back(log);
    SetValue(cell, CTestCellValue::MakeItem(GainShape(1.0f), log));
    m_newest[cell] = log;
  }
  // A new routing table in the test's set; the set holds its only
  // reference outside the grid.
  CustomPropertyItem* GiveRoutingTable()
  {
    auto log = std::make_shared<STestPluginLog>();
    m_logs.push_back(log);
    auto* value = new CRoutingValue(nullptr, log);
    SetValue(Property::kMIDIRouting, value);
    return value;
  }
  // Every cell gets a new plug-in per round until the condition holds.
  template <class Condition>
  void GiveCellsPluginsUntil(Condition condition)
  {
    for (int round = 0; round < 100 && !condition(); ++round)
    {
      for (int cell = 0; cell < Grid::kCells; ++cell)
        GivePlugin(cell);
      Apply();
      Block();
    }
  }
  void SetValue(int property, CustomPropertyItem* item)
  {
    m_set.GetInputCustomProperties().SetValue(property, item);
    m_set.GetFlags(Korva::Audio::DSP::kInputCustomPropertiesGroup).GetItem(property).SetDirty();
    if (item != nullptr)
      item->Release();
  }
  // The set goes to the grid as the plug-in internals hand it a change.
  void Apply()
  {
    Run([&] { m_grid.Core().SetProperties(m_set); });
    m_set.ClearAllDirty();
  }
  // A later change of anything: the set also holds every cell's value in
  // force.
  void ApplyOtherChange()
  {
    m_set.GetFlags(Korva::Audio::DSP::kInputParamsGroup).GetItem(Param::kMix).SetDirty();
    Apply();
  }
  void Block()
  {
    Run([&] { m_grid.Block(); });
  }

  bool HoldsNewest(int cell)
  {
    const auto* value = dynamic_cast<const CTestCellValue*>(m_set.GetInputCustomProperties().GetValue(cell)->Get());
    const auto* plugin = static_cast<const Korva::Audio::Plugin::IAudioPlugin*>(
        value->GetInterface(Korva::Audio::Plugin::IAudioPlugin::GetInterfaceId()));
    return m_grid.Core().GetCell(cell).GetPlugin() == plugin;
  }
  bool AllDestroyed() const
  {
    for (const auto& log : m_logs)
      if (!log->destroyed)
        return false;
    return true;
  }

  CTestGrid m_grid;
  Korva::Audio::DSP::CFilterProperties m_set;
  std::shared_ptr<SGate> m_gate = std::make_shared<SGate>();
  std::vector<std::shared_ptr<STestPluginLog>> m_logs;
  std::shared_ptr<STestPluginLog> m_newest[Grid::kCells];
  // Plug-ins destroyed inside the grid's calls, on the thread that stands
  // for the audio thread. The test's own set lets go of values outside them.
  int m_destroyedInGrid = 0;

private:
  void Run(const std::function<void()>& gridCall)
  {
    std::vector<char> before(m_logs.size());
    for (size_t index = 0; index < m_logs.size(); ++index)
      before[index] = m_logs[index]->destroyed ? 1 : 0;
    gridCall();
    for (size_t index = 0; index < m_logs.size(); ++index)
      if (before[index] == 0 && m_logs[index]->destroyed && m_logs[index]->destroyingThread == std::this_thread::get_id())
        ++m_destroyedInGrid;
  }
};

TEST_F(CTrellionRetiredCellsTest, CellsChangedWhileTheReleaseTaskIsHeldFreeNothingOnTheAudioThread)
{
  HoldReleaseTask();
  // Every cell gets a new plug-in in every round: the release ring fills
  // within a few rounds, the room held back for it within a few more, and
  // after some thirty the host macros' own rooms, whose references kept the
  // values alive until then.
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round)
  {
    for (int cell = 0; cell < Grid::kCells; ++cell)
      GivePlugin(cell);
    Apply();
    Block();
  }
  EXPECT_EQ(m_destroyedInGrid, 0);
  EXPECT_GT(m_grid.Core().GetDeferredCellChangesCount(), 0);
  EXPECT_GT(m_grid.Core().GetHeldBackValuesCount(), 0);

  ReleaseTask();
  // Room returns: the newest plug-in of each cell is installed, at the
  // latest with the next change the host sends.
  ASSERT_TRUE(WaitFor([&] {
    ApplyOtherChange();
    Block();
    for (int cell = 0; cell < Grid::kCells; ++cell)
      if (!HoldsNewest(cell))
        return false;
    return true;
  }));
  // The values held back go into the ring as the release task empties it,
  // which may take blocks after the newest were installed.
  EXPECT_TRUE(WaitFor([&] {
    Block();
    return m_grid.Core().GetHeldBackValuesCount() == 0;
  }));

  // The cells let go of their plug-ins, as a grid being cleared does; every
  // plug-in goes, none on the audio thread.
  for (int cell = 0; cell < Grid::kCells; ++cell)
    SetValue(cell, nullptr);
  Apply();
  EXPECT_TRUE(WaitFor([&] {
    Block();
    return AllDestroyed();
  }));
  EXPECT_EQ(m_destroyedInGrid, 0);
}

TEST_F(CTrellionRetiredCellsTest, AValueLeftWaitingNeverReplacesANewerOneInstalledOnceThereIsRoom)
{
  HoldReleaseTask();
  constexpr int kCell = Grid::kCells - 1;
  // Rounds until the ring is full and the last cell's new plug-in waits.
  for (int round = 0; round < 8 && (round == 0 || HoldsNewest(kCell)); ++round)
  {
    for (int cell = 0; cell < Grid::kCells; ++cell)
      GivePlugin(cell);
    Apply();
    Block();
  }
  ASSERT_FALSE(HoldsNewest(kCell));
  const std::shared_ptr<STestPluginLog> waiting = m_newest[kCell];

  ReleaseTask();
  ASSERT_TRUE(WaitFor([&] { return m_grid.Core().GetRetiredValuesCount() == 0; }));
  // With room back, a set's new value is installed at once, and the one
  // that waited goes.
  GivePlugin(kCell);
  Apply();
  for (int block = 0; block < 3; ++block)
    Block();
  EXPECT_TRUE(HoldsNewest(kCell));
  EXPECT_TRUE(WaitFor([&] {
    Block();
    return waiting->destroyed.load();
  }));
  EXPECT_EQ(m_destroyedInGrid, 0);
}

TEST_F(CTrellionRetiredCellsTest, ARoutingTableChangedWhileTheRingIsFullIsTakenAndFreesNothingOnTheAudioThread)
{
  HoldReleaseTask();
  // The grid's reference and the set's.
  const auto heldByTheGrid = [](const CustomPropertyItem* value) { return value->GetRefCount() == 2; };
  CustomPropertyItem* first = GiveRoutingTable();
  Apply();
  ASSERT_TRUE(heldByTheGrid(first));
  GiveCellsPluginsUntil([&] { return m_grid.Core().GetHeldBackValuesCount() > 0; });
  ASSERT_GT(m_grid.Core().GetHeldBackValuesCount(), 0);

  // The ring is full: the change is taken at once, and the table it
  // replaces waits in the held-back room.
  CustomPropertyItem* second = GiveRoutingTable();
  Apply();
  EXPECT_TRUE(heldByTheGrid(second));
  EXPECT_FALSE(m_logs[m_logs.size() - 2]->destroyed.load());

  // With the held-back room full too, the grid keeps its table until a
  // later set brings the new one again.
  GiveCellsPluginsUntil([&] { return m_grid.Core().GetHeldBackValuesCount() == 4 * Grid::kSlots; });
  ASSERT_EQ(m_grid.Core().GetHeldBackValuesCount(), 4 * Grid::kSlots);
  const std::int64_t deferred = m_grid.Core().GetDeferredCellChangesCount();
  const std::shared_ptr<STestPluginLog> secondLog = m_logs.back();
  CustomPropertyItem* third = GiveRoutingTable();
  Apply();
  // The set let go of the second table: only the grid keeps it alive.
  EXPECT_FALSE(secondLog->destroyed.load());
  EXPECT_EQ(third->GetRefCount(), 1);
  EXPECT_GT(m_grid.Core().GetDeferredCellChangesCount(), deferred);

  ReleaseTask();
  ASSERT_TRUE(WaitFor([&] {
    ApplyOtherChange();
    Block();
    return heldByTheGrid(third);
  }));
  // The release task catches up with all it was handed.
  ASSERT_TRUE(WaitFor([&] {
    Block();
    return m_grid.Core().GetRetiredValuesCount() == 0 && m_grid.Core().GetHeldBackValuesCount() == 0;
  }));
  for (int cell = 0; cell < Grid::kCells; ++cell)
    SetValue(cell, nullptr);
  SetValue(Property::kMIDIRouting, nullptr);
  Apply();
  EXPECT_TRUE(WaitFor([&] {
    Block();
    return AllDestroyed();
  }));
  EXPECT_EQ(m_destroyedInGrid, 0);
}

} // namespace
} // namespace PluginsFilters::Testing

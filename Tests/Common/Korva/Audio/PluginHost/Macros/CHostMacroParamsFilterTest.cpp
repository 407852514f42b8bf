#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/PluginHost/Macros/CHostMacroParamsFilter.h"
#include "Korva/Audio/PluginHost/Macros/CSharedPluginParamMetadataFactory.h"
#include "Korva/Audio/PluginHost/Macros/CSharedPluginParamToText.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/DataModel/Objects/Params/CDynamicUnit.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Macros/HostedParamMetadata.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include "Support/CParamsTestPlugin.h"
#include "Support/CTestMacroPlaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using Entry = CParamsMappingTable::PluginParamIndex;
using Testing::CParamsTestPlugin;
using Testing::CParamsTestValue;
using namespace DataModel::Objects;

constexpr int kMacros = 40;
constexpr int kPlaces = 65;

std::vector<CParamInfo> ThreeParams()
{
  return {
      CParamInfo(kReal, "Cutoff", "Hz", nullptr, new CParamValueToText("%.0f", false, "{value}"), 20, 20020, 1000),
      CParamInfo(kInteger, "Mode", "", nullptr, nullptr, 0, 4, 0),
      CParamInfo(kBoolean, "Power", "", nullptr, nullptr, 0, 1, 1),
  };
}

struct SCountingCommand : Core::ICommand
{
  void Execute() override { ++count; }
  std::atomic<int> count{0};
};

// A filter with its places and a property set that the test fills.
class CHostMacroParamsFilterTest : public testing::Test
{
protected:
  CHostMacroParamsFilterTest()
  {
    m_filter.SetPlaces(&m_places);
    m_set.InitFromFilter(m_filter);
    m_set.ClearAllDirty();
  }

  std::shared_ptr<CParamsTestPlugin> Place(int place, std::vector<CParamInfo> infos = ThreeParams())
  {
    auto plugin = std::make_shared<CParamsTestPlugin>(infos);
    m_places.processors[place] = plugin.get();
    Property(place + 1, CParamsTestValue::MakeItem(plugin));
    return plugin;
  }
  void Property(int index, DSP::CustomPropertyItem* item)
  {
    m_set.GetInputCustomProperties().SetValue(index, item);
    m_set.GetFlags(DSP::kInputCustomPropertiesGroup).GetItem(index).SetDirty();
    if (item != nullptr)
      item->Release();
  }
  void Map(const CParamsMappingTable& table)
  {
    Property(0, new Core::MTRefCountItem<IDynamicPropertyValue*>(table.Clone()));
  }
  void Macro(int macro, double value)
  {
    m_set.GetInputParamsValues().SetValue(macro, value);
    m_set.GetFlags(DSP::kInputParamsGroup).GetItem(macro).SetDirty();
  }
  // One property set, as the grid hands it over at the start of a block.
  void Apply()
  {
    m_filter.SetProperties(m_set);
    m_set.ClearAllDirty();
  }
  // Keeps handing over (clean) sets until the worker has done what the
  // test waits for, as blocks do; bounded.
  bool WaitFor(const std::function<bool()>& done)
  {
    for (int attempt = 0; attempt < 20000; ++attempt)
    {
      if (done())
        return true;
      Apply();
      (void)m_filter.UpdateOutputParams();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  std::string MacroText(int macro, double value)
  {
    char* text = nullptr;
    m_filter.GetInputParamsInfo().GetAt(macro)->GetValueToText()->ValueToText(value, text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
  }
  PluginParamData& Record(int macro) { return m_filter.GetRecord(macro).Get(); }
  bool RecordMapsParam(int macro, int param)
  {
    const CPluginParamReadGuard guard(Record(macro));
    return Record(macro).IsValid() && Record(macro).paramIndex == param;
  }

  CHostMacroParamsFilter m_filter{kMacros, kPlaces};
  Testing::CTestMacroPlaces m_places{kPlaces};
  DSP::CFilterProperties m_set;
};

TEST_F(CHostMacroParamsFilterTest, DeclaresFortyMacrosAndTheirProperties)
{
  const auto& params = m_filter.GetInputParamsInfo();
  ASSERT_EQ(params.GetCount(), kMacros);
  EXPECT_STREQ(params.GetAt(0)->GetName(), "Control 01");
  EXPECT_STREQ(params.GetAt(39)->GetName(), "Control 40");
  EXPECT_STREQ(params.GetAt(4)->GetUnit(), "%");
  EXPECT_EQ(params.GetAt(4)->GetMax(), 100.0);
  EXPECT_EQ(MacroText(0, 42.25), "42.2");
  ASSERT_EQ(m_filter.GetInputCustomPropertiesInfo().GetCount(), kPlaces + 1);
  EXPECT_STREQ(m_filter.GetInputCustomPropertiesInfo().GetAt(0)->GetName(), "Params Map");
  EXPECT_STREQ(m_filter.GetInputCustomPropertiesInfo().GetAt(65)->GetName(), "Plugin");
  double value = 0;
  EXPECT_TRUE(DataModel::ReadMetadataParam(params.GetAt(3)->GetMetadata(), "is_macro", value));
  EXPECT_EQ(value, 1.0);
  EXPECT_STREQ(m_filter.GetProductInfo().GetName(), "Host Macros Filter");
  // Without a mapping the macro's metadata answers its own unit and no
  // positions.
  const DataModel::Objects::CDynamicPositionsCount positions(*params.GetAt(3));
  EXPECT_EQ(positions.Get(), -1);
}

TEST_F(CHostMacroParamsFilterTest, MacrosDriveTheirMappingsInTheSameSet)
{
  auto cell3 = Place(3);
  auto self = Place(64);
  CParamsMappingTable table;
  table.SetCount(3);
  table.GetAt(0).entries = {Entry(3, 0), Entry(64, 0, 0.8, 0.2)};
  // Entries naming a missing place, an empty one or a missing parameter are
  // skipped; the rest of the list still applies.
  table.GetAt(1).entries = {Entry(70, 0), Entry(10, 0), Entry(3, 9), Entry(3, -1), Entry(3, 1, 0.0, 1.0, 1)};
  table.GetAt(2).entries = {Entry(3, 2)};
  Map(table);
  Macro(0, 100.0);
  Macro(1, 50.0);
  Apply();
  const double cutoffAt = [](double position) { return 20.0 + position * 20000.0; }(1.0);
  EXPECT_DOUBLE_EQ(cell3->GetValueAt(0), cutoffAt);
  EXPECT_DOUBLE_EQ(self->GetValueAt(0), 20.0 + 0.2 * 20000.0);
  EXPECT_DOUBLE_EQ(cell3->GetValueAt(1), 0.25 * 4.0);
  // Macro 2 did not change: its parameter is left alone.
  EXPECT_EQ(cell3->GetSetsCount(2), 0);

  // Only the macro that changed sets its targets.
  Macro(0, 0.0);
  Apply();
  EXPECT_DOUBLE_EQ(self->GetValueAt(0), 20.0 + 0.8 * 20000.0);
  EXPECT_EQ(cell3->GetSetsCount(1), 1);
  EXPECT_EQ(cell3->GetSetsCount(0), 2);

  // A parameter the user is moving is not overwritten.
  cell3->GetParam(0).BeginCapture();
  Macro(0, 50.0);
  Apply();
  EXPECT_EQ(cell3->GetSetsCount(0), 2);
  cell3->GetParam(0).EndCapture();
  // Beyond its range the macro never pushes a parameter outside [0, 1].
  Macro(0, 180.0);
  Apply();
  EXPECT_DOUBLE_EQ(cell3->GetValueAt(0), 20020.0);
}

TEST_F(CHostMacroParamsFilterTest, TheReferenceParameterLendsTheMacroItsDisplay)
{
  auto cell5 = Place(5);
  (void)AddHostedParamMetadata(cell5->GetMetadata(0), cell5->GetParam(0).GetInfo());
  CParamsMappingTable table;
  table.SetCount(3);
  table.GetAt(2).entries = {Entry(5, 0, 0.0, 0.5)};
  table.GetAt(2).refIndex = 0;
  Map(table);
  Apply();
  ASSERT_TRUE(WaitFor([&] { return RecordMapsParam(2, 0); }));
  // 50 % of the macro is a quarter of the cutoff range.
  EXPECT_EQ(MacroText(2, 50.0), std::to_string(20 + 5000));
  const IConstParamInfo& control03 = *m_filter.GetInputParamsInfo().GetAt(2);
  EXPECT_STREQ(DataModel::Objects::CDynamicUnit(control03).Get(), "Hz");
  double value = 0.0;
  EXPECT_TRUE(control03.GetValueToText()->TextToValue("5020", value));
  EXPECT_NEAR(value, 50.0, 1e-9);
  EXPECT_FALSE(control03.GetValueToText()->TextToValue("not a number", value));

  // Remapping macro 3 onto the integer parameter fires its display event
  // once, and its text follows.
  void* event = DataModel::CreateMetadataItem(control03.GetMetadata(), "display_changed",
                                              Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId());
  ASSERT_NE(event, nullptr);
  SCountingCommand listener;
  static_cast<Core::IEventProvider*>(event)->AddListener(listener);
  table.GetAt(2).entries = {Entry(5, 1)};
  Map(table);
  Apply();
  ASSERT_TRUE(WaitFor([&] { return RecordMapsParam(2, 1); }));
  // The display event follows the record's change on the filter's thread.
  ASSERT_TRUE(WaitFor([&] { return listener.count.load() > 0; }));
  EXPECT_EQ(listener.count, 1);
  EXPECT_EQ(MacroText(2, 100.0), "4");
  EXPECT_EQ(DataModel::Objects::CDynamicPositionsCount(control03).Get(), 5);

  // Taking the plug-in out of its cell leaves the macro its own text.
  m_places.processors[5] = nullptr;
  Property(6, nullptr);
  Apply();
  ASSERT_TRUE(WaitFor([&] {
    const CPluginParamReadGuard guard(Record(2));
    return !Record(2).IsValid();
  }));
  EXPECT_EQ(MacroText(2, 50.0), "50.0");
  static_cast<Core::IEventProvider*>(event)->RemoveListener(&listener);
  DataModel::ReleaseMetadataItem<Core::IEventProvider>(control03.GetMetadata(), event,
                                                       Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId());
}

TEST_F(CHostMacroParamsFilterTest, AHostedDisplayChangeReachesTheMacro)
{
  auto cell0 = Place(0);
  Core::IEventProvider* hostedChanged = AddHostedParamMetadata(cell0->GetMetadata(1), cell0->GetParam(1).GetInfo());
  CParamsMappingTable table;
  table.SetCount(1);
  table.GetAt(0).entries = {Entry(0, 1)};
  table.GetAt(0).refIndex = 0;
  SCountingCommand listener;
  Record(0).displayChangedEvent->AddListener(listener);
  Map(table);
  Apply();
  // The mapping is seen before the record listens to the hosted parameter;
  // its own display notice comes once it does.
  ASSERT_TRUE(WaitFor([&] { return RecordMapsParam(0, 1) && listener.count.load() > 0; }));
  const int mapped = listener.count.load();
  dynamic_cast<Core::INotify*>(hostedChanged)->Notify();
  EXPECT_TRUE(WaitFor([&] { return listener.count.load() == mapped + 1; }));
  Record(0).displayChangedEvent->RemoveListener(&listener);
}

// A table handed over while the worker holds the exchange waits in the
// stage; blocks that bring no property set must still carry it over. Two
// quick remaps make the second one meet the worker taking the first often.
TEST_F(CHostMacroParamsFilterTest, ATableStagedWhileTheWorkerIsBusyGoesOverWithTheNextBlocks)
{
  auto cell0 = Place(0);
  CParamsMappingTable table;
  table.SetCount(1);
  table.GetAt(0).refIndex = 0;
  Apply();
  for (int remap = 0; remap < 300; ++remap)
  {
    const int first = remap % 3;
    const int second = (remap + 1) % 3;
    table.GetAt(0).entries = {Entry(0, first)};
    Map(table);
    Apply();
    table.GetAt(0).entries = {Entry(0, second)};
    Map(table);
    Apply();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!RecordMapsParam(0, second) && std::chrono::steady_clock::now() < deadline)
    {
      m_filter.RetryHandOver();
      std::this_thread::yield();
    }
    ASSERT_TRUE(RecordMapsParam(0, second)) << "remap " << remap;
  }
}

// Notes the thread of each plug-in destroyed; shared by the plug-ins'
// deleters, so that it outlives the last of them.
class CDestructions : public std::enable_shared_from_this<CDestructions>
{
public:
  std::shared_ptr<CParamsTestPlugin> Plugin()
  {
    std::shared_ptr<CDestructions> self = shared_from_this();
    return std::shared_ptr<CParamsTestPlugin>(new CParamsTestPlugin(ThreeParams()), [self](CParamsTestPlugin* plugin) {
      self->Note();
      delete plugin;
    });
  }
  int GetCount()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_threads.size());
  }
  int CountOn(std::thread::id thread)
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(std::count(m_threads.begin(), m_threads.end(), thread));
  }

private:
  void Note()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_threads.push_back(std::this_thread::get_id());
  }

  std::mutex m_lock;
  std::vector<std::thread::id> m_threads;
};

// Holds the filter's worker in its pass (the display event of a record
// runs there) until opened.
class CWorkerGate : public Core::ICommand
{
public:
  void Execute() override
  {
    std::unique_lock<std::mutex> guard(m_lock);
    m_entered = true;
    m_changed.notify_all();
    m_changed.wait(guard, [this] { return m_open; });
  }
  bool WaitEntered()
  {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::seconds(10), [this] { return m_entered; });
  }
  void Open()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_open = true;
    m_changed.notify_all();
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_entered = false;
  bool m_open = false;
};

// The grid replaces every plug-in, set after set, while the worker is stuck:
// the worker's call room fills, then the audio side's own; after that the
// audio side keeps the values it holds. As the grid does, the test's cells
// hold each value until the set that replaces it was applied, and then
// retire it on a thread of their own. No plug-in is destroyed on the audio
// thread, none is lost: once the worker runs, the audio side and the worker
// take the values in force and every replaced plug-in is destroyed.
TEST_F(CHostMacroParamsFilterTest, AStuckWorkerNeverHasAReplacedPlugInReleasedOnTheAudioThread)
{
  constexpr int kSets = 40;
  const std::thread::id audioThread = std::this_thread::get_id();
  auto destructions = std::make_shared<CDestructions>();
  CWorkerGate gate;
  Record(0).displayChangedEvent->AddListener(gate);
  // A failed check still lets the worker go, so that the filter can end.
  const std::unique_ptr<CWorkerGate, void (*)(CWorkerGate*)> opened(&gate, [](CWorkerGate* g) { g->Open(); });
  std::vector<DSP::CustomPropertyItem*> cells(kPlaces, nullptr);
  std::shared_ptr<CParamsTestPlugin> firstPlace;
  auto replaceEveryPlace = [&] {
    std::vector<DSP::CustomPropertyItem*> retired = cells;
    for (int place = 0; place < kPlaces; ++place)
    {
      auto plugin = destructions->Plugin();
      if (place == 0)
        firstPlace = plugin;
      m_places.processors[place] = plugin.get();
      DSP::CustomPropertyItem* item = CParamsTestValue::MakeItem(plugin);
      item->AddRef();
      cells[static_cast<size_t>(place)] = item;
      Property(place + 1, item);
    }
    return retired;
  };
  auto retire = [](std::vector<DSP::CustomPropertyItem*> items) {
    std::thread([&items] {
      for (DSP::CustomPropertyItem* item : items)
        if (item != nullptr)
          item->Release();
    }).join();
  };
  (void)replaceEveryPlace();
  CParamsMappingTable table;
  table.SetCount(1);
  table.GetAt(0).entries = {Entry(0, 0)};
  table.GetAt(0).refIndex = 0;
  Map(table);
  Apply();
  ASSERT_TRUE(gate.WaitEntered());

  for (int set = 1; set < kSets; ++set)
  {
    std::vector<DSP::CustomPropertyItem*> retired = replaceEveryPlace();
    Macro(0, 100.0 * set / kSets);
    Apply();
    m_filter.RetryHandOver(&m_set);
    retire(std::move(retired));
  }
  EXPECT_EQ(destructions->CountOn(audioThread), 0);
  EXPECT_GT(m_filter.GetDeferredValueChangesCount(), 0);
  EXPECT_GT(m_filter.GetHeldBackValuesCount(), 0);
  // The macros still drive the plug-ins in the places meanwhile.
  EXPECT_DOUBLE_EQ(firstPlace->GetValueAt(0), 20.0 + 20000.0 * (kSets - 1) / kSets);
  firstPlace.reset();

  gate.Open();
  const int replaced = (kSets - 1) * kPlaces;
  EXPECT_TRUE(WaitFor([&] {
    m_filter.RetryHandOver(&m_set);
    return destructions->GetCount() == replaced && m_filter.GetHeldBackValuesCount() == 0;
  }));
  EXPECT_EQ(destructions->GetCount(), replaced);
  EXPECT_EQ(destructions->CountOn(audioThread), 0);
  // The worker follows the plug-ins in force.
  EXPECT_TRUE(WaitFor([&] { return RecordMapsParam(0, 0); }));
  Record(0).displayChangedEvent->RemoveListener(&gate);
  retire(cells);
}

// The records read by the macros' metadata, without a filter.
class CSharedPluginParamTest : public testing::Test
{
protected:
  CSharedPluginParamTest() : m_impl(new PluginParamDataImpl(nullptr)), m_record(new PluginParamDataRecord(m_impl)) {}
  ~CSharedPluginParamTest() override
  {
    m_impl->Clear();
    m_record->Release();
  }
  int Positions(int param, double min, double max)
  {
    (void)m_impl->Assign(&m_plugin.GetConstParameters(), param, min, max, 0);
    CSharedPluginParamMetadataFactory factory(*m_record, CParamInfo(kReal, "Control", "%", nullptr, nullptr, 0, 100, 0));
    void* item = factory.CreateObject("positions_count", DataModel::Ids::kIConstCaptureParam, nullptr);
    EXPECT_NE(item, nullptr);
    const int count = static_cast<int>(static_cast<DataModel::IConstCaptureParam*>(item)->GetValue());
    EXPECT_FALSE(factory.ReleaseObject(item, DataModel::Ids::kIConstCaptureParam));
    delete static_cast<DataModel::IConstCaptureParam*>(item);
    return count;
  }

  CParamsTestPlugin m_plugin{{
      CParamInfo(kReal, "Gain", "dB", nullptr, nullptr, -24, 24, 0),
      CParamInfo(kBoolean, "Power", "", nullptr, nullptr, 0, 1, 0),
      CParamInfo(kInteger, "Mode", "", nullptr, nullptr, 0, 4, 0),
  }};
  PluginParamDataImpl* m_impl;
  PluginParamDataRecord* m_record;
};

TEST_F(CSharedPluginParamTest, PositionsCountOverTheMappedRange)
{
  struct SCase
  {
    const char* name;
    int param;
    double min;
    double max;
    int expected;
  };
  const SCase cases[] = {
      {"real", 0, 0.0, 1.0, -1},
      {"boolean over 0.3..0.7 keeps two positions", 1, 0.3, 0.7, 2},
      {"5 positions over 0.25..0.75", 2, 0.25, 0.75, 3},
      {"5 positions reversed", 2, 1.0, 0.0, 5},
      {"no parameter", -1, 0.0, 1.0, -1},
      {"parameter beyond the list", 3, 0.0, 1.0, -1},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Positions(c.param, c.min, c.max), c.expected);
  }
}

TEST_F(CSharedPluginParamTest, FactoryServesItsThreeNamesOnly)
{
  CSharedPluginParamMetadataFactory factory(*m_record, CParamInfo(kReal, "Control", "%", nullptr, nullptr, 0, 100, 0));
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(factory.CreateNamesIterator());
  EXPECT_TRUE(names->IsDone());
  std::vector<std::string> seen;
  for (names->Start(); !names->IsDone(); names->Next())
    seen.emplace_back(names->GetCurrent());
  EXPECT_EQ(seen, (std::vector<std::string>{"positions_count", "unit", "display_changed"}));
  EXPECT_EQ(factory.CreateObject("unit", Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId(), nullptr),
            nullptr);
  EXPECT_EQ(factory.CreateObject("locked", DataModel::Ids::kIConstCaptureParam, nullptr), nullptr);
  EXPECT_EQ(factory.CreateObject(nullptr, DataModel::Ids::kIConstCaptureParam, nullptr), nullptr);

  // Unmapped: the macro's own unit; a remap is seen only after a display
  // notification.
  void* unit = factory.CreateObject("unit", DataModel::Ids::kIConstCaptureString, nullptr);
  ASSERT_NE(unit, nullptr);
  auto* text = static_cast<DataModel::IConstCaptureString*>(unit);
  EXPECT_STREQ(text->GetValue(), "%");
  (void)m_impl->Assign(&m_plugin.GetConstParameters(), 0, 0.0, 1.0, 0);
  EXPECT_STREQ(text->GetValue(), "dB");
  delete text;

  // A record without a display event refuses "display_changed".
  PluginParamDataImpl* bare = new PluginParamDataImpl(nullptr);
  bare->GetData().displayChangedEvent = nullptr;
  auto* bareRecord = new PluginParamDataRecord(bare);
  CSharedPluginParamMetadataFactory bareFactory(*bareRecord, CParamInfo());
  EXPECT_EQ(bareFactory.CreateObject("display_changed",
                                     Runtime::TInterfaceTraits<Core::IEventProvider>::GetInterfaceId(), nullptr),
            nullptr);
  bareRecord->Release();
}

TEST_F(CSharedPluginParamTest, SameEndsMapEveryTextToOnePosition)
{
  (void)m_impl->Assign(&m_plugin.GetConstParameters(), 0, 0.5, 0.5, 5);
  const CParamInfo macro(kReal, "Control", "%", nullptr, nullptr, 0, 100, 0);
  CSharedPluginParamToText converter(*m_record, CParamValueToText("%.1f", false, "{value}"), *macro.GetPositionMapper());
  for (const char* text : {"-24", "0", "12"})
  {
    double value = -1.0;
    EXPECT_TRUE(converter.TextToValue(text, value)) << text;
    EXPECT_NEAR(value, 25.0, 1e-9) << text;
  }
  // Invalid mapping: the fallback speaks.
  (void)m_impl->Assign(&m_plugin.GetConstParameters(), 7, 0.0, 1.0, 0);
  char* text = nullptr;
  converter.ValueToText(12.34, text);
  EXPECT_STREQ(text, "12.3");
  delete[] text;
}

} // namespace
} // namespace Korva::Audio::PluginHost

/*
 * Checks the host's copy of a VST3 plug-in's parameters against a test controller that logs each
 * value it is given. On the update thread a set goes straight to the controller; from other
 * threads it is kept, an update is requested and a later pass delivers it. Edits and refreshes go
 * the other way, from the plug-in into the host's copy and on to the listeners. The fixture's
 * thread plays the update thread, and worker threads stand for the rest.
 */
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Korva/Audio/Plugin/Internals/IThreadUpdateNotifier.h"
#include "Korva/Audio/VST3Host/Parameters/CVST3HostParamsAdapter.h"
#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "Korva/DataModel/MetadataItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;
using KorvaTests::VST3::STestParam;
using Steinberg::Vst::ParameterInfo;

// The update thread is the test's own thread.
class CTestNotifier : public Audio::Plugin::IThreadUpdateNotifier
{
public:
  bool IsUpdateThread() const override { return std::this_thread::get_id() == m_updateThread; }
  // Requests arrive from worker threads while the test thread owns the object, so the counter is
  // atomic. Nothing runs in response; the tests start the update pass themselves.
  void RequestUpdate() override { ++requests; }
  std::atomic<int> requests{0};

private:
  // Taken when the fixture is constructed, which happens on the thread that runs the test body.
  std::thread::id m_updateThread = std::this_thread::get_id();
};

STestParam Param(Steinberg::Vst::ParamID id, bool automatable = true)
{
  STestParam param;
  param.id = id;
  param.title = "P" + std::to_string(id);
  param.flags = automatable ? ParameterInfo::kCanAutomate : 0;
  return param;
}

class CVST3HostParamsAdapterTest : public ::testing::Test
{
protected:
  // The parameters are configured before the instance is created, since the adapter is built from
  // that instance's controller. Table tests call this once per row, with TearDown() in between.
  void Create(const std::vector<STestParam>& params)
  {
    m_module = STestModule::Open();
    ASSERT_NE(m_module.control, nullptr);
    m_module.control->config.params = params;
    m_instance = SInstance::Create(*m_module.module);
    m_params = std::make_unique<CVST3HostParamsAdapter>(m_instance.controller.Get());
    m_params->SetUpdateNotifier(&m_notifier);
  }
  // The adapter goes before the instance is terminated because it was built on the controller.
  // Table tests call this at the end of each row and the framework calls it once more, so it must
  // also work when everything is already released.
  void TearDown() override
  {
    m_params.reset();
    m_instance.Terminate();
  }
  // The plug-in's controller takes one value for its first parameter, as
  // from a component state, without telling the host.
  void LoadBehindTheHost(double value)
  {
    // The state is a 4-byte count followed by one 8-byte double, 12 bytes in all. Copying with
    // memcpy avoids a misaligned write of the double at offset 4.
    char state[4 + sizeof(double)];
    const Steinberg::int32 count = 1;
    std::memcpy(state, &count, 4);
    std::memcpy(state + 4, &value, sizeof value);
    TVST3Ptr<CVST3MemoryStream> stream(new CVST3MemoryStream(state, sizeof state));
    ASSERT_EQ(m_instance.controller->setComponentState(stream.Get()), Steinberg::kResultOk);
  }
  static int TakeMarked(CParamDirtyBits& bits)
  {
    int count = 0;
    bits.TakeMarked([&](int) { ++count; });
    return count;
  }
  std::vector<KorvaTests::VST3::SControllerSet> ControllerSets()
  {
    // The plug-in's log is guarded by its own lock, and the list is copied while it is held, so
    // callers can look at the result without locking.
    std::lock_guard<std::mutex> guard(m_module.control->log.lock);
    return m_module.control->log.controllerSets;
  }
  static double Metadata(const DataModel::Objects::IConstParamInfo& info, const char* name)
  {
    // The start value is one that no test expects, so a failed read cannot pass for a real answer;
    // -1.0 would not do, as it is a valid positions count.
    double value = -1000.0;
    EXPECT_TRUE(DataModel::ReadMetadataParam(info.GetMetadata(), name, value)) << name;
    return value;
  }

  STestModule m_module;
  SInstance m_instance;
  CTestNotifier m_notifier;
  std::unique_ptr<CVST3HostParamsAdapter> m_params;
};

TEST_F(CVST3HostParamsAdapterTest, ExposesUpToTheLastAutomatableParameter)
{
  struct SCase
  {
    // The count runs to the last automatable parameter, gaps included: with automatable ones at 0
    // and 7 it is 8. IDs start at 10, so ID 11 is index 1, and in that row FindIndex() finds it
    // while FindAutomatableIndex() gives -1. With none automatable the count is 0, but the
    // parameters can still be found.
    std::vector<bool> automatable;
    int exposed;
  } cases[] = {
      {{true, true, true, true, false, false, false, false, false, false}, 4},
      {{true, false, false, false, false, false, false, true, false, false}, 8},
      {{false, false, false}, 0},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.exposed);
    std::vector<STestParam> params;
    for (size_t i = 0; i < c.automatable.size(); ++i)
      params.push_back(Param(static_cast<Steinberg::Vst::ParamID>(10 + i), c.automatable[i]));
    Create(params);
    EXPECT_EQ(m_params->GetCount(), c.exposed);
    EXPECT_EQ(m_params->GetTotalCount(), static_cast<int>(c.automatable.size()));
    EXPECT_EQ(m_params->FindIndex(11), 1);
    EXPECT_EQ(m_params->FindAutomatableIndex(11), c.automatable[1] ? 1 : -1);
    TearDown();
  }
}

TEST_F(CVST3HostParamsAdapterTest, TypeAndPositionsFollowStepCountAndRange)
{
  struct SCase
  {
    // Steps are one fewer than positions, so 4 steps give 5. Over a range of 4.0 each step is 1.0
    // and the type is integer; over 1.0 each is 0.25, so it stays real. A single step is a boolean
    // whatever the range, and 0 steps means continuous, with -1 for the positions. The default is
    // given in plain units: 0.25 of 4.0 is 1.0.
    Steinberg::int32 steps;
    double max;
    DataModel::Objects::EParamType type;
    double positions;
  } cases[] = {
      {4, 4.0, DataModel::Objects::kInteger, 5.0},
      {4, 1.0, DataModel::Objects::kReal, 5.0},
      {1, 10.0, DataModel::Objects::kBoolean, 2.0},
      {0, 10.0, DataModel::Objects::kReal, -1.0},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.steps);
    STestParam param = Param(3);
    param.stepCount = c.steps;
    param.plainMax = c.max;
    param.units = "dB";
    param.defaultNormalized = 0.25;
    Create({param});
    const auto& info = m_params->GetParam(0).GetInfo();
    EXPECT_EQ(info.GetType(), c.type);
    EXPECT_EQ(Metadata(info, "positions_count"), c.positions);
    EXPECT_DOUBLE_EQ(Metadata(info, "default_value"), 0.25 * c.max);
    EXPECT_STREQ(info.GetName(), "P3");
    EXPECT_STREQ(info.GetUnit(), "dB");
    EXPECT_DOUBLE_EQ(info.GetMax(), c.max);
    TearDown();
  }
}

TEST_F(CVST3HostParamsAdapterTest, OffTheUpdateThreadValuesWaitForTheUpdatePass)
{
  Create({Param(5)});
  CVST3HostParamAdapter& param = m_params->GetParam(0);
  // Both sets come from a thread that is not the update thread, so the controller hears nothing
  // yet, although the host's copy already reads 0.6. The pass then delivers the latest value
  // alone, on the update thread, and the second pass finds nothing left to send.
  std::thread worker([&] {
    param.SetValue(0.3);
    param.SetValue(0.6);
  });
  worker.join();
  EXPECT_TRUE(ControllerSets().empty());
  EXPECT_GE(m_notifier.requests.load(), 1);
  EXPECT_DOUBLE_EQ(m_params->GetNormalizedValue(0), 0.6);
  m_params->ApplyPendingValues();
  m_params->ApplyPendingValues();
  const auto sets = ControllerSets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_DOUBLE_EQ(sets[0].value, 0.6);
  EXPECT_EQ(sets[0].thread, std::this_thread::get_id());
}

// A value set back to the controller's own while another waits must win:
// comparing with the controller would drop it and let the stale one through.
TEST_F(CVST3HostParamsAdapterTest, AValueSetBackWhileAnotherWaitsIsNotDropped)
{
  Create({Param(5)});
  CVST3HostParamAdapter& param = m_params->GetParam(0);
  std::thread worker([&] {
    param.SetValue(0.8);
    param.SetValue(0.0); // the controller's current value
  });
  worker.join();
  m_params->ApplyPendingValues();
  const auto sets = ControllerSets();
  // The controller already holds 0.0, yet the one call with 0.0 must still go out: the set is
  // judged against the waiting 0.8, not the controller.
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_DOUBLE_EQ(sets[0].value, 0.0);
  EXPECT_DOUBLE_EQ(m_params->GetNormalizedValue(0), 0.0);
}

TEST_F(CVST3HostParamsAdapterTest, OnTheUpdateThreadTheControllerIsSetAtOnceAndOnlyOnAChange)
{
  Create({Param(5)});
  CVST3HostParamAdapter& param = m_params->GetParam(0);
  int events = 0;
  CLambdaCommand count([&] { ++events; });
  param.GetValueChangedEvent().AddListener(count);
  // The controller starts at 0.0, so this set changes nothing and is neither announced nor passed
  // on. Of the later two, 0.5 fires the event and 0.7 does not, but both reach the controller,
  // which makes two logged sets.
  param.SetValue(0.0);
  EXPECT_EQ(events, 0);
  param.SetValue(0.5);
  EXPECT_EQ(events, 1);
  param.SetValueWithoutNotify(0.7);
  EXPECT_EQ(events, 1);
  const auto sets = ControllerSets();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_DOUBLE_EQ(sets[1].value, 0.7);
  EXPECT_DOUBLE_EQ(param.GetValue(), 0.7);
  param.GetValueChangedEvent().RemoveListener(&count);
}

// The info of the second parameter fails; the first has id 0. The failed one
// must not reach the controller as id 0.
TEST_F(CVST3HostParamsAdapterTest, AParameterWhoseInfoFailedNeverSpeaksForId0)
{
  STestParam failing = Param(9);
  failing.infoFails = true;
  STestParam first = Param(0);
  first.plainMax = 10.0;
  first.defaultNormalized = 0.5;
  Create({first, failing});
  // The failed parameter keeps its place at index 1 but has no ID, so reads give 0.0, the text
  // stays null and a set goes nowhere. The first parameter still answers 5.0, half of its range of
  // 10.0.
  CVST3HostParamAdapter& param = m_params->GetParam(1);
  EXPECT_FALSE(param.HasId());
  EXPECT_EQ(m_params->GetParameterId(1), Steinberg::Vst::kNoParamId);
  EXPECT_EQ(param.GetValue(), 0.0);
  EXPECT_EQ(param.GetInfo().GetMax(), 0.0);
  char* text = nullptr;
  param.GetInfo().GetValueToText()->ValueToText(5.0, text);
  EXPECT_EQ(text, nullptr);
  param.SetValue(3.0);
  EXPECT_TRUE(ControllerSets().empty());
  EXPECT_DOUBLE_EQ(m_params->GetParam(0).GetValue(), 5.0);
}

TEST_F(CVST3HostParamsAdapterTest, TextsComeFromTheControllerOrTheFrameworkDefault)
{
  STestParam shown = Param(1);
  shown.plainMax = 2.0;
  STestParam plain = Param(2);
  plain.plainMax = 2.0;
  plain.textFails = true;
  Create({shown, plain});
  // ValueToText() allocates the text and leaves it to the caller, who frees it with delete[]. The
  // two results differ in their digits, which tells the sources apart: "1.500" is the controller's
  // text, "1.50" the default used when the controller gives none.
  char* text = nullptr;
  m_params->GetParam(0).GetInfo().GetValueToText()->ValueToText(1.5, text);
  EXPECT_STREQ(text, "1.500");
  delete[] text;
  m_params->GetParam(1).GetInfo().GetValueToText()->ValueToText(1.5, text);
  EXPECT_STREQ(text, "1.50");
  delete[] text;
  double value = 0.0;
  EXPECT_TRUE(m_params->GetParam(0).GetInfo().GetValueToText()->TextToValue("0.5", value));
  EXPECT_DOUBLE_EQ(value, 0.5);
}

TEST_F(CVST3HostParamsAdapterTest, AfterReleaseEveryAnswerIsEmpty)
{
  STestParam param = Param(4);
  param.plainMax = 8.0;
  param.defaultNormalized = 0.5;
  Create({param});
  // Before the release the value would be 4.0, half of 8.0, so the zeros below come from the
  // release and not from the defaults. The name still answers, because it does not need the
  // controller.
  m_params->ReleaseController();
  CVST3HostParamAdapter& released = m_params->GetParam(0);
  EXPECT_EQ(released.GetValue(), 0.0);
  EXPECT_EQ(released.GetInfo().GetMin(), 0.0);
  EXPECT_EQ(released.GetInfo().GetMax(), 0.0);
  EXPECT_EQ(released.GetInfo().GetPositionMapper()->ValueToPosition(4.0), 0.0);
  double value = 0.0;
  EXPECT_FALSE(released.GetInfo().GetValueToText()->TextToValue("1", value));
  EXPECT_STREQ(released.GetInfo().GetName(), "P4");
}

TEST_F(CVST3HostParamsAdapterTest, EditsOfThePlugInReachTheValuesAndOnlyAutomatableListeners)
{
  Create({Param(1), Param(2, false)});
  int events[2] = {0, 0};
  CLambdaCommand first([&] { ++events[0]; });
  CLambdaCommand second([&] { ++events[1]; });
  m_params->GetParam(0).GetValueChangedEvent().AddListener(first);
  m_params->GetParam(1).GetValueChangedEvent().AddListener(second);
  m_params->OnPerformEdit(1, 0.25);
  m_params->OnPerformEdit(2, 0.75);
  // No parameter has ID 77, so this edit must be ignored; the values and event counts below belong
  // to the two edits before it.
  m_params->OnPerformEdit(77, 0.5);
  EXPECT_DOUBLE_EQ(m_params->GetNormalizedValue(0), 0.25);
  EXPECT_DOUBLE_EQ(m_params->GetNormalizedValue(1), 0.75);
  EXPECT_EQ(events[0], 1);
  EXPECT_EQ(events[1], 0);
  m_params->GetParam(0).GetValueChangedEvent().RemoveListener(&first);
  m_params->GetParam(1).GetValueChangedEvent().RemoveListener(&second);
}

// A refresh on the update thread: the slot takes the plug-in's own value
// when it differs (a NaN is no value), and only then do the listeners and
// the processing side hear of it.
TEST_F(CVST3HostParamsAdapterTest, ARefreshTakesThePlugInsOwnValueWhenItChanged)
{
  const struct
  {
    // The NaN row needs a check of its own, because a NaN compares unequal to everything and a
    // plain test for a difference would take it as a new value.
    double loaded;
    double expected;
    int changes;
  } cases[] = {
      {0.6, 0.6, 1},
      {0.0, 0.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0.0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.loaded);
    Create({Param(5)});
    int events = 0;
    CLambdaCommand count([&] { ++events; });
    m_params->GetParam(0).GetValueChangedEvent().AddListener(count);
    // Marks left over from creating the adapter are taken away first, so the count after the
    // refresh covers the refresh alone.
    TakeMarked(m_params->GetRereadValues());
    LoadBehindTheHost(c.loaded);
    m_params->RequestValuesRefresh();
    EXPECT_DOUBLE_EQ(m_params->GetNormalizedValue(0), c.expected);
    EXPECT_EQ(events, c.changes);
    EXPECT_EQ(TakeMarked(m_params->GetRereadValues()), c.changes);
    // Served: a second pass reads nothing again.
    m_params->RunUpdatePass();
    EXPECT_EQ(events, c.changes);
    m_params->GetParam(0).GetValueChangedEvent().RemoveListener(&count);
    TearDown();
  }
}

// Off the update thread the refresh waits for the pass; meanwhile the host's
// copy is stale, and setting the value it holds is still a change.
TEST_F(CVST3HostParamsAdapterTest, ASetWhileARefreshWaitsIsNotTakenForNoChange)
{
  Create({Param(5)});
  CVST3HostParamAdapter& param = m_params->GetParam(0);
  std::thread plugin([&] {
    // The controller now holds 0.6 while the host's copy still reads 0.0. If the set below were
    // compared with that copy it would be dropped, and the refresh would bring in 0.6 against the
    // host's later wish.
    LoadBehindTheHost(0.6);
    m_params->RequestValuesRefresh();
    param.SetValue(0.0); // the copy's value, no longer the plug-in's
  });
  plugin.join();
  EXPECT_GE(m_notifier.requests.load(), 1);
  m_params->RunUpdatePass();
  EXPECT_DOUBLE_EQ(m_instance.controller->getParamNormalized(5), 0.0);
  EXPECT_DOUBLE_EQ(m_params->GetNormalizedValue(0), 0.0);
  // Served: the copy stands for the plug-in's value again.
  std::thread host([&] { param.SetValue(0.0); });
  host.join();
  EXPECT_EQ(ControllerSets().size(), 1u);
}
} // namespace
} // namespace Korva::Testing::VST3

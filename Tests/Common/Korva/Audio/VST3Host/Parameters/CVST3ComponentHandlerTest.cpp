/*
 * Plays the plug-in's side of the VST3 component handler and checks what reaches the host. Calls
 * go in through the handler pointer the test plug-in received; the handler passes them to the
 * parameter adapter, which stores values and fires parameter events, and to an edit notification
 * sink. The tests count both kinds of outcome and also cover restart flags, the time after
 * Disconnect() and reference counting. Parameter IDs 1 and 2 sit at indices 0 and 1.
 */
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Korva/Audio/VST3Host/Parameters/CVST3ComponentHandler.h"
#include "Korva/Audio/VST3Host/Parameters/CVST3HostParamsAdapter.h"
#include "Korva/Audio/VST3Host/Editor/IVST3EditNotifications.h"

#include <gtest/gtest.h>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;
using KorvaTests::VST3::STestParam;
using Steinberg::Vst::ParameterInfo;

struct SAdapterLog : IVST3EditNotifications
{
  void BeginEdit() override { ++begins; }
  void EndEdit() override { ++ends; }
  void NotifyChanged() override { ++changes; }
  void NotifyLatencyChanged() override { ++latencies; }
  int begins = 0;
  int ends = 0;
  int changes = 0;
  int latencies = 0;
};

// The events of one host parameter, counted.
struct SParamEvents
{
  explicit SParamEvents(CVST3HostParamAdapter& param) : m_param(param)
  {
    m_param.GetBeginCaptureEvent().AddListener(m_begin);
    m_param.GetEndCaptureEvent().AddListener(m_end);
    m_param.GetValueChangedEvent().AddListener(m_value);
    // A parameter may have no display event, in which case m_display stays null and the destructor
    // skips it.
    if (Core::IEventProvider* display =
            static_cast<const CVST3HostParamAdapter::CVST3ParamInfoAdapter&>(m_param.GetInfo()).GetDisplayChanged())
      (m_display = display)->AddListener(m_displayCount);
  }
  // The listeners are members that point back to this object, so they must be unregistered before
  // it goes. The parameter therefore has to outlive this counter, which holds in the tests because
  // the adapter lives until TearDown().
  ~SParamEvents()
  {
    m_param.GetBeginCaptureEvent().RemoveListener(&m_begin);
    m_param.GetEndCaptureEvent().RemoveListener(&m_end);
    m_param.GetValueChangedEvent().RemoveListener(&m_value);
    if (m_display != nullptr)
      m_display->RemoveListener(&m_displayCount);
  }
  int begins = 0;
  int ends = 0;
  int values = 0;
  int displays = 0;

private:
  CVST3HostParamAdapter& m_param;
  Core::IEventProvider* m_display = nullptr;
  CLambdaCommand m_begin{[this] { ++begins; }};
  CLambdaCommand m_end{[this] { ++ends; }};
  CLambdaCommand m_value{[this] { ++values; }};
  CLambdaCommand m_displayCount{[this] { ++displays; }};
};

class CVST3ComponentHandlerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_module = STestModule::Open();
    STestParam automatable;
    automatable.id = 1;
    STestParam fixed;
    fixed.id = 2;
    fixed.flags = ParameterInfo::kIsReadOnly;
    // The parameters must be configured before the instance is created and before the adapter is
    // built from its controller.
    m_module.control->config.params = {automatable, fixed};
    m_instance = SInstance::Create(*m_module.module);
    m_params = std::make_unique<CVST3HostParamsAdapter>(m_instance.controller.Get());
    m_handler = TVST3Ptr<CVST3ComponentHandler>(new CVST3ComponentHandler(m_params.get(), &m_adapter));
    m_instance.controller->setComponentHandler(m_handler.Get());
  }
  void TearDown() override
  {
    // Disconnecting first means that whatever the plug-in reports while it terminates no longer
    // reaches the adapter or the log. The handler was given a plain pointer to m_params, so the
    // parameters go last, after the fixture's reference to the handler.
    m_handler->Disconnect();
    m_instance.Terminate();
    m_handler.Reset();
    m_params.reset();
  }
  // The tests call through the pointer the plug-in stored and not through m_handler, so they also
  // cover that setComponentHandler() in SetUp() delivered it.
  Steinberg::Vst::IComponentHandler& Plugin() { return *m_module.control->lastHandler; }

  STestModule m_module;
  SInstance m_instance;
  std::unique_ptr<CVST3HostParamsAdapter> m_params;
  SAdapterLog m_adapter;
  TVST3Ptr<CVST3ComponentHandler> m_handler;
};

TEST_F(CVST3ComponentHandlerTest, AnEditOfAnAutomatableParameterIsAGestureOfItsOwn)
{
  ASSERT_EQ(&Plugin(), static_cast<Steinberg::Vst::IComponentHandler*>(m_handler.Get()));
  SParamEvents events(m_params->GetParam(0));
  EXPECT_EQ(Plugin().beginEdit(1), Steinberg::kResultOk);
  EXPECT_TRUE(m_params->GetParam(0).IsCapturing());
  EXPECT_EQ(Plugin().performEdit(1, 0.3), Steinberg::kResultOk);
  EXPECT_EQ(Plugin().endEdit(1), Steinberg::kResultOk);
  EXPECT_DOUBLE_EQ(m_params->GetNormalizedValue(0), 0.3);
  EXPECT_EQ(events.begins, 1);
  EXPECT_EQ(events.values, 1);
  EXPECT_EQ(events.ends, 1);
  EXPECT_EQ(m_adapter.begins, 1);
  EXPECT_EQ(m_adapter.changes, 1);
  EXPECT_EQ(m_adapter.ends, 1);
}

TEST_F(CVST3ComponentHandlerTest, AnEditOfAnotherParameterOnlyStoresItsValue)
{
  // This parameter is read-only, so its value is stored but its own begin, value and end events
  // stay silent. The edit notifications are still sent, once each, because the plug-in's state did
  // change.
  SParamEvents events(m_params->GetParam(1));
  Plugin().beginEdit(2);
  Plugin().performEdit(2, 0.9);
  Plugin().endEdit(2);
  EXPECT_DOUBLE_EQ(m_params->GetNormalizedValue(1), 0.9);
  EXPECT_EQ(events.begins + events.values + events.ends, 0);
  EXPECT_EQ(m_adapter.begins, 1);
  EXPECT_EQ(m_adapter.changes, 1);
  EXPECT_EQ(m_adapter.ends, 1);
}

TEST_F(CVST3ComponentHandlerTest, RestartFlagsAndDirtyStateTable)
{
  struct SCase
  {
    // Each row gives the flags for restartComponent() and the expected counts. Combined flags add
    // up: 0x14 expects one change and one display event, the results of the values row and the
    // titles row together. Flags of 0 expect nothing from the restart itself, so the last two rows
    // show what setDirty() does alone.
    Steinberg::int32 restartFlags;
    int dirty; // -1: not called
    int changes;
    int displays;
    int latencies;
  } cases[] = {
      {Steinberg::Vst::kLatencyChanged, -1, 0, 0, 1},
      {Steinberg::Vst::kParamValuesChanged, -1, 1, 0, 0},
      {Steinberg::Vst::kParamTitlesChanged, -1, 0, 1, 0},
      {0x14, -1, 1, 1, 0},
      {Steinberg::Vst::kLatencyChanged | Steinberg::Vst::kParamValuesChanged, -1, 1, 0, 1},
      {Steinberg::Vst::kIoChanged, -1, 0, 0, 0},
      {0, 1, 1, 0, 0},
      {0, 0, 0, 0, 0},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.restartFlags);
    // The handler keeps the address of m_adapter, so the log is reset by assignment in place, and
    // each row starts from zero counts.
    m_adapter = SAdapterLog();
    SParamEvents events(m_params->GetParam(0));
    EXPECT_EQ(Plugin().restartComponent(c.restartFlags), Steinberg::kResultOk);
    if (c.dirty >= 0)
    {
      auto handler2 = TVST3Ptr<Steinberg::Vst::IComponentHandler2>::Query(&Plugin());
      ASSERT_TRUE(handler2);
      EXPECT_EQ(handler2->setDirty(c.dirty != 0), Steinberg::kResultOk);
    }
    EXPECT_EQ(m_adapter.changes, c.changes);
    EXPECT_EQ(events.displays, c.displays);
    EXPECT_EQ(m_adapter.latencies, c.latencies);
  }
}

TEST_F(CVST3ComponentHandlerTest, GroupEditsNestInTheAdapterAndEditorsAreNotOpened)
{
  auto handler2 = TVST3Ptr<Steinberg::Vst::IComponentHandler2>::Query(&Plugin());
  ASSERT_TRUE(handler2);
  EXPECT_EQ(handler2->startGroupEdit(), Steinberg::kResultOk);
  EXPECT_EQ(handler2->finishGroupEdit(), Steinberg::kResultOk);
  EXPECT_EQ(handler2->requestOpenEditor("editor"), Steinberg::kNotImplemented);
  EXPECT_EQ(m_adapter.begins, 1);
  EXPECT_EQ(m_adapter.ends, 1);
}

TEST_F(CVST3ComponentHandlerTest, AfterDisconnectReportsAnswerAsUsualAndReachNothing)
{
  // TearDown() disconnects again, so a second Disconnect() must do no harm. The plug-in still gets
  // kResultOk for its calls, while the 0.5 it sends is dropped and the stored value stays 0.0.
  m_handler->Disconnect();
  SParamEvents events(m_params->GetParam(0));
  EXPECT_EQ(Plugin().beginEdit(1), Steinberg::kResultOk);
  EXPECT_EQ(Plugin().performEdit(1, 0.5), Steinberg::kResultOk);
  EXPECT_EQ(Plugin().endEdit(1), Steinberg::kResultOk);
  EXPECT_EQ(Plugin().restartComponent(0x14 | Steinberg::Vst::kLatencyChanged), Steinberg::kResultOk);
  EXPECT_DOUBLE_EQ(m_params->GetNormalizedValue(0), 0.0);
  EXPECT_EQ(events.begins + events.values + events.ends + events.displays, 0);
  EXPECT_EQ(m_adapter.begins + m_adapter.changes + m_adapter.ends + m_adapter.latencies, 0);
}

TEST_F(CVST3ComponentHandlerTest, InterfaceQueriesKeepTheCountBalanced)
{
  const Steinberg::uint32 before = m_handler->GetReferenceCount();
  for (const Steinberg::TUID* iid : {&Steinberg::Vst::IComponentHandler2::iid.toTUID(),
                                     &Steinberg::Vst::IUnitHandler::iid.toTUID(), &Steinberg::FUnknown::iid.toTUID()})
  {
    void* object = nullptr;
    ASSERT_EQ(m_handler->queryInterface(*iid, &object), Steinberg::kResultOk);
    // Each successful query adds a reference for the caller, which is given back here; otherwise
    // the final count would be higher than the one taken before the loop.
    static_cast<Steinberg::FUnknown*>(object)->release();
  }
  // The pointer starts out non-null so that the null check afterwards proves that the failed query
  // cleared it.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_handler->queryInterface(Steinberg::Vst::IEditController::iid.toTUID(), &none), Steinberg::kNoInterface);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(m_handler->GetReferenceCount(), before);
}
} // namespace
} // namespace Korva::Testing::VST3

#include "Korva/AppEngine/PluginExposure/PluginObjectsExposure.h"

#include "../AppEngineTestSupport.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/Factories/TMTCaptureObjectFactory.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Support/CountingAllocator.h"
#include "Support/LockCounter.h"
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korva::AppEngine {
namespace {
using DataModel::Testing::CThreadCounter;
using Testing::CFakeExposure;
using StringInfo = DataModel::Objects::IConstStringInfo;
using PropertyInfo = DataModel::Objects::IConstCustomPropertyInfo;
using StringFactory = Audio::Plugin::TMTCaptureObjectFactory<StringInfo>;
using PropertyFactory = Audio::Plugin::TMTCaptureObjectFactory<PropertyInfo>;

std::string Text(char* owned)
{
  const std::unique_ptr<char[]> owner(owned);
  return owned != nullptr ? owned : "<null>";
}

// Metadata that holds one item, "read_only" 1.
class CReadOnlyMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  void* CreateObject(const char* name, const char* interfaceId, void*) override
  {
    if (std::strcmp(name, "read_only") != 0 || std::strcmp(interfaceId, DataModel::Ids::kIConstCaptureParam) != 0)
      return nullptr;
    auto* param = new DataModel::Objects::CCaptureParam();
    param->SetClip(false);
    param->SetValue(1);
    return static_cast<DataModel::IConstCaptureParam*>(param);
  }
  bool ReleaseObject(void* object, const char*) override
  {
    delete static_cast<DataModel::IConstCaptureParam*>(object);
    return true;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new CReadOnlyMetadata(*this); }
};

// The DSP core's strings and custom properties as the audio side publishes
// them (factories that fire on the thread that sets them), and the MIDI
// controller with one setting per parameter.
struct CFakeDSPObjects
{
  CFakeDSPObjects()
  {
    for (int i = 0; i < 2; ++i)
    {
      inputStrings.push_back(std::make_unique<StringFactory>());
      outputStrings.push_back(std::make_unique<StringFactory>());
      inputProperties.push_back(std::make_unique<PropertyFactory>());
    }
    // One lock for the factories of a side, as the plug-in shares it.
    for (auto* factories : {&inputStrings, &outputStrings})
      for (auto& factory : *factories)
        factory->SetLock(&lock);
    for (auto& factory : inputProperties)
      factory->SetLock(&lock);
    DataModel::Objects::CCustomPropertyInfo readOnly;
    readOnly.AttachMetadata(&metadata, /*owned=*/false);
    inputProperties[1]->InitInfo(readOnly);
    connections.inputStrings = &inputStringView;
    connections.outputStrings = &outputStringView;
    connections.inputCustomProperties = &inputPropertyView;
    connections.midiController = &controller;
  }

  CReadOnlyMetadata metadata;
  System::CCriticalSection lock;
  std::vector<std::unique_ptr<StringFactory>> inputStrings, outputStrings;
  std::vector<std::unique_ptr<PropertyFactory>> inputProperties;
  Containers::TPointersVectorView<DataModel::TICaptureObjectFactory<StringInfo>, std::unique_ptr<StringFactory>>
      inputStringView{inputStrings};
  Containers::TPointersVectorView<DataModel::TIConstCaptureObjectFactory<StringInfo>, std::unique_ptr<StringFactory>>
      outputStringView{outputStrings};
  Containers::TPointersVectorView<DataModel::TICaptureObjectFactory<PropertyInfo>, std::unique_ptr<PropertyFactory>>
      inputPropertyView{inputProperties};
  Audio::Plugin::CMIDIController controller{2, 1};
  Audio::Plugin::CGUIConnections connections;
};

// Counts the runs of one of the two settings commands.
struct CCountingCommand : Core::ICommand
{
  void Execute() override { ++runs; }
  int runs = 0;
};

// The DSP objects go last: the model's proxies listen to them.
class PluginObjectFamilies : public ::testing::Test
{
protected:
  void Expose(const ISkinModelExposure* exposure = nullptr)
  {
    ExposePluginObjects(dsp.connections, model, exposure, &inputCommand, &outputCommand, false);
  }
  template <class I>
  I* Face(const std::string& id, const char* interfaceId)
  {
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id.c_str());
    return object != nullptr ? static_cast<I*>(object->GetInterface(interfaceId)) : nullptr;
  }
  DataModel::IConstCaptureString* String(const std::string& id)
  {
    return Face<DataModel::IConstCaptureString>(id, DataModel::Ids::kIConstCaptureString);
  }
  DataModel::ICaptureString* WritableString(const std::string& id)
  {
    return Face<DataModel::ICaptureString>(id, DataModel::Ids::kICaptureString);
  }
  DataModel::ICaptureParam* WritableParam(const std::string& id)
  {
    return Face<DataModel::ICaptureParam>(id, DataModel::Ids::kICaptureParam);
  }
  DataModel::IProxyValueUpdate* Update(const std::string& id)
  {
    return dynamic_cast<DataModel::IProxyValueUpdate*>(String(id));
  }

  CFakeDSPObjects dsp;
  CCountingCommand inputCommand, outputCommand;
  DataModel::Testing::CManualTimers timers;
  CSkinModel model{&timers, nullptr, nullptr, nullptr};
};

// Three changes on the DSP thread within a period are one notification at
// the next tick, and the text is read from the source only when asked for.
TEST_F(PluginObjectFamilies, DSPStringChangesArriveCoalescedOnTheNextTick)
{
  Expose();
  auto* meter = String("dsp.output_string1");
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(WritableString("dsp.output_string1"), nullptr);
  CThreadCounter changed(meter->GetValueChangedEvent());
  std::thread dspThread([&] {
    for (const char* text : {"a", "b", "c"})
      dsp.outputStrings[1]->SetValue(text);
  });
  dspThread.join();
  EXPECT_EQ(changed.Count(), 0);
  timers.Tick();
  EXPECT_EQ(changed.Take(), 1);
  EXPECT_STREQ(meter->GetValue(), "c");
  timers.Tick();
  EXPECT_EQ(changed.Count(), 0);
}

struct AudioThreadCost
{
  std::int64_t allocations = -1;
  std::int64_t locks = -1;
};

// The DSP core's publish cycle of a string output, on a thread of its own.
AudioThreadCost PublishBlocks(StringFactory& output)
{
  AudioThreadCost cost;
  std::thread audio([&] {
    const Korva::Testing::CAllocationCounter allocationCounter;
    const Korva::Testing::CBlockingLockCounter lockCounter;
    for (int block = 0; block < 64; ++block)
    {
      output.Lock();
      output.PublishValue(block % 2 == 0 ? "even" : "odd");
      output.Unlock();
      output.NotifyIfChanged();
    }
    cost.allocations = allocationCounter.GetThreadAllocations();
    cost.locks = lockCounter.GetThreadLocks();
  });
  audio.join();
  return cost;
}

// The factory's copies and its event's lock are the DSP side's own; the
// proxy listening adds no allocation and no lock to them.
TEST_F(PluginObjectFamilies, TheProxiesListenersAddNothingToTheDSPThreadsWork)
{
  StringFactory unwatched;
  unwatched.SetLock(&dsp.lock);
  const AudioThreadCost alone = PublishBlocks(unwatched);
  Expose();
  timers.Tick();
  const AudioThreadCost watched = PublishBlocks(*dsp.outputStrings[0]);
  EXPECT_EQ(watched.allocations, alone.allocations);
  if (Korva::Testing::CBlockingLockCounter::IsAvailable())
  {
    EXPECT_EQ(watched.locks, alone.locks);
  }
  timers.Tick();
  EXPECT_STREQ(String("dsp.output_string0")->GetValue(), "odd");
}

// The DSP thread publishes while this thread ticks and reads: the skin ends
// on the last text, and under ThreadSanitizer nothing races.
TEST_F(PluginObjectFamilies, DSPWritesBesideGUIReadsEndOnTheLastText)
{
  Expose();
  auto* meter = String("dsp.output_string1");
  ASSERT_NE(meter, nullptr);
  std::atomic<bool> done{false};
  std::thread dspThread([&] {
    for (int block = 0; block < 2000; ++block)
      dsp.outputStrings[1]->SetValue(std::to_string(block).c_str());
    done.store(true);
  });
  while (!done.load())
  {
    timers.Tick();
    const std::string seen = meter->GetValue() != nullptr ? meter->GetValue() : "";
    EXPECT_TRUE(seen.empty() || std::isdigit(static_cast<unsigned char>(seen[0]))) << seen;
  }
  dspThread.join();
  timers.Tick();
  EXPECT_STREQ(meter->GetValue(), "1999");
}

TEST_F(PluginObjectFamilies, PausedStringStandsStillAndPublishesAfterResume)
{
  Expose();
  auto* text = String("dsp.output_string0");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(WritableParam("dsp.output_string0.paused")->GetInfo().GetName(), "dsp.output_string0.paused");
  (void)text->GetValue();
  CThreadCounter changed(text->GetValueChangedEvent());
  WritableParam("dsp.output_string0.paused")->SetValue(1);
  dsp.outputStrings[0]->SetValue("new");
  timers.Tick(3);
  EXPECT_EQ(changed.Count(), 0);
  WritableParam("dsp.output_string0.paused")->SetValue(0);
  timers.Tick();
  EXPECT_EQ(changed.Take(), 1);
  EXPECT_STREQ(text->GetValue(), "new");
}

// A gesture of the DSP side shows at the tick after it began and after it
// ended, never within a period; one made through the proxy shows at once
// and the tick adds nothing.
TEST_F(PluginObjectFamilies, CapturesArriveOnTicksOrAtOnceThroughTheProxy)
{
  Expose();
  auto* meter = String("dsp.output_string0");
  auto* input = WritableString("dsp.input_string0");
  ASSERT_NE(meter, nullptr);
  ASSERT_NE(input, nullptr);
  CThreadCounter begins(meter->GetBeginCaptureEvent()), ends(meter->GetEndCaptureEvent());
  dsp.outputStrings[0]->BeginCapture();
  dsp.outputStrings[0]->EndCapture();
  timers.Tick();
  EXPECT_EQ(begins.Count() + ends.Count(), 0) << "a gesture within one period";
  dsp.outputStrings[0]->BeginCapture();
  timers.Tick();
  EXPECT_EQ(begins.Take(), 1);
  EXPECT_TRUE(meter->IsCapturing());
  dsp.outputStrings[0]->EndCapture();
  timers.Tick(2);
  EXPECT_EQ(ends.Take(), 1);

  CThreadCounter inputBegins(input->GetBeginCaptureEvent());
  input->BeginCapture();
  EXPECT_EQ(inputBegins.Take(), 1);
  EXPECT_TRUE(dsp.inputStrings[0]->IsCapturing());
  timers.Tick();
  EXPECT_EQ(inputBegins.Count(), 0);
  input->EndCapture();
}

// A skin's write reaches the DSP side and is published once, at once; the
// next tick adds nothing for it. While the proxy is not live a write is
// dropped and a never-read text is null.
TEST_F(PluginObjectFamilies, SkinWritesReachTheDSPObjectOnceAndNotWhileNotLive)
{
  Expose();
  auto* input = WritableString("dsp.input_string0");
  ASSERT_NE(input, nullptr);
  CThreadCounter changed(input->GetValueChangedEvent());
  input->SetValue("skin");
  EXPECT_EQ(Text(dsp.inputStrings[0]->CreateValue()), "skin");
  EXPECT_EQ(changed.Take(), 1);
  timers.Tick();
  EXPECT_EQ(changed.Count(), 0);

  auto* update = dynamic_cast<DataModel::IProxyValueUpdate*>(WritableString("dsp.input_string1"));
  update->EnableValueUpdate(false);
  EXPECT_EQ(WritableString("dsp.input_string1")->GetValueAsText(), nullptr);
  WritableString("dsp.input_string1")->SetValue("dropped");
  EXPECT_EQ(Text(dsp.inputStrings[1]->CreateValue()), "<null>");
}

TEST_F(PluginObjectFamilies, AReadOnlyCustomPropertyHasAWritableTwinThatOwnsThePauseSwitch)
{
  Expose();
  const char* constId = DataModel::Ids::kIConstCaptureCustomProperty;
  const char* writableId = DataModel::Ids::kICaptureCustomProperty;
  EXPECT_NE(Face<void>("dsp.input_property0", writableId), nullptr);
  EXPECT_NE(Face<void>("dsp.input_property1", constId), nullptr);
  EXPECT_EQ(Face<void>("dsp.input_property1", writableId), nullptr);
  auto* twin = Face<DataModel::ICaptureCustomProperty>("dsp.input_property1.rw", writableId);
  ASSERT_NE(twin, nullptr);
  CThreadCounter changed(twin->GetValueChangedEvent());
  WritableParam("dsp.input_property1.paused")->SetValue(1);
  dsp.inputProperties[1]->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
  timers.Tick();
  EXPECT_EQ(changed.Count(), 0);
  WritableParam("dsp.input_property1.paused")->SetValue(0);
  timers.Tick();
  EXPECT_EQ(changed.Take(), 1);
}

// The refresh time replaces the proxy's timer; clearing the model takes
// every timer back and leaves nothing listening to the DSP objects (a change
// after it reaches no freed proxy: the sanitizer builds would see it).
TEST_F(PluginObjectFamilies, RefreshTimesReplaceTimersAndClearingLeavesNothingBehind)
{
  Expose();
  auto* refresh = Face<Core::IRefreshTime>("dsp.output_string0", Ids::kIRefreshTime);
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->GetRefreshTime(), 50);
  const int timersBefore = timers.Count();
  refresh->SetRefreshTime(200);
  EXPECT_EQ(refresh->GetRefreshTime(), 200);
  EXPECT_EQ(timers.Count(), timersBefore);
  model.Clear();
  EXPECT_EQ(timers.Count(), 0);
  dsp.outputStrings[0]->SetValue("after");
  dsp.inputProperties[1]->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
  dsp.controller.GetInputCCSettings().GetAt(0)->SetChannel(3);
}

// The MIDI thread records the last control message; the skin sees its
// channel and number at the next tick, not before.
TEST_F(PluginObjectFamilies, TheLastMessageArrivesOnTheNextTick)
{
  Expose();
  namespace MIDI = Audio::MIDI;
  EXPECT_EQ(WritableParam("midi.last_message.channel"), nullptr) << "read-only";
  auto* channel = Face<DataModel::IConstCaptureParam>("midi.last_message.channel", DataModel::Ids::kIConstCaptureParam);
  auto* number = Face<DataModel::IConstCaptureParam>("midi.last_message.cc", DataModel::Ids::kIConstCaptureParam);
  ASSERT_NE(channel, nullptr);
  ASSERT_NE(number, nullptr);
  MIDI::CMIDIEvent event;
  MIDI::SetMessageType(event, MIDI::kControlChange);
  MIDI::SetChannel(event, 5);
  MIDI::SetControllerNumber(event, 74);
  MIDI::SetControllerValue(event, 100);
  const double before = number->GetValue();
  std::thread midiThread([&] { dsp.controller.GetLastMessage().SetEvent(event); });
  midiThread.join();
  EXPECT_EQ(number->GetValue(), before);
  timers.Tick();
  EXPECT_EQ(channel->GetValue(), static_cast<double>(MIDI::GetChannel(event)));
  EXPECT_EQ(number->GetValue(), 74.0);
}

TEST_F(PluginObjectFamilies, AnEmptyExposureMakesOnlyTheLastMessage)
{
  CFakeExposure nothing;
  Expose(&nothing);
  auto* lastMessage = Face<Core::IRefreshTime>("midi.last_message", Ids::kIRefreshTime);
  ASSERT_NE(lastMessage, nullptr);
  EXPECT_EQ(lastMessage->GetRefreshTime(), 50);
  EXPECT_EQ(String("dsp.output_string0"), nullptr);
  EXPECT_EQ(WritableParam("midi.input0.type"), nullptr);
  EXPECT_EQ(model.GetObjects().GetObject("midi.last_message.cc"), nullptr);
}

// Each side's assignment runs its own command on the model's thread; names
// follow the parameter (here without parameters: only the suffix).
TEST_F(PluginObjectFamilies, ChangingAnOutputAssignmentRunsOnlyTheOutputCommand)
{
  Expose();
  auto* type = WritableParam("midi.output0.type");
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->GetInfo().GetName(), " Ctrl Type");
  EXPECT_EQ(type->GetInfo().GetMax(), 8.0);
  type->SetValue(2);
  EXPECT_EQ(dsp.controller.GetOutputCCSettings().GetAt(0)->GetType(), Audio::Plugin::IMIDICCSetting::kNRPN);
  EXPECT_GE(outputCommand.runs, 1);
  EXPECT_EQ(inputCommand.runs, 0);
  EXPECT_EQ(WritableParam("midi.output1.type"), nullptr);
  EXPECT_NE(WritableParam("midi.input1.enabled"), nullptr);
}

// A type is chosen only by a number in 0 to 8; NaN, infinities, huge and
// negative numbers leave the setting as it was.
TEST_F(PluginObjectFamilies, TheTypeRefusesValuesOutsideItsRangeBeforeAnyConversion)
{
  Expose();
  auto* type = WritableParam("midi.input0.type");
  ASSERT_NE(type, nullptr);
  auto& setting = *dsp.controller.GetInputCCSettings().GetAt(0);
  struct Case
  {
    double written;
    Audio::Plugin::IMIDICCSetting::EEventTrigger expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (const Case& c : {Case{7.9, Audio::Plugin::IMIDICCSetting::kPitchBend},
                        Case{nan, Audio::Plugin::IMIDICCSetting::kPitchBend},
                        Case{1e300, Audio::Plugin::IMIDICCSetting::kPitchBend},
                        Case{9.0, Audio::Plugin::IMIDICCSetting::kPitchBend},
                        Case{-0.5, Audio::Plugin::IMIDICCSetting::kPitchBend},
                        Case{infinity, Audio::Plugin::IMIDICCSetting::kPitchBend},
                        Case{0.0, Audio::Plugin::IMIDICCSetting::kCC}})
  {
    type->SetValue(c.written);
    EXPECT_EQ(setting.GetType(), c.expected) << c.written;
  }
}
} // namespace
} // namespace Korva::AppEngine

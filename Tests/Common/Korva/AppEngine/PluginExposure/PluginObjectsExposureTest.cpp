/*
 * Checks how a plug-in's values become named objects in a skin model, using fake sources and
 * timers that are ticked by hand. The fixture hands its connections to ExposePluginObjects and
 * then looks the objects up by identifier. A source may change on another thread, and its proxy
 * shows the change at the next tick; a write through a proxy reaches the source at once. The
 * connections and proxies refer to the sources by address, so a test with local sources either
 * uses a model in an inner block or clears the fixture's model before it ends.
 */
#include "Korva/AppEngine/PluginExposure/PluginObjectsExposure.h"

#include "../AppEngineTestSupport.h"
#include "Common/Korva/DataModel/ProxyTestSupport.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Audio/DSP/Composites/CIOConfiguration.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/Processing/IAudioEngineControl.h"
#include "Korva/Audio/Plugin/Processing/ICpuMeter.h"
#include "Korva/Audio/Plugin/Internals/ICustomPropertyFactory.h"
#include "Korva/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Korva/Audio/Plugin/Processing/ITransportControl.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Audio/Plugin/Atomics/TAtomicValue.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CPublishedParam.h"
#include "Korva/DataModel/Objects/Params/CPublishedValues.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"

#include "Support/CountingAllocator.h"
#include "Support/LockCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Audio::Plugin::TAtomicValue;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using Testing::CFakeExposure;
using AtomicDouble = TAtomicValue<double>;
using DSPInput = DataModel::TCaptureValueWrapper<AtomicDouble, IConstParamInfo, CParamInfo, double, double>;
using DSPOutput = DataModel::TConstCaptureValueWrapper<AtomicDouble, IConstParamInfo, CParamInfo, double>;

// A load meter the DSP thread updates without any event.
struct CFakeCpuMeter : Audio::Plugin::ICpuMeter
{
  double GetLoad() override { return load.load(); }
  double GetMaxLoad() override { return maxLoad.load(); }
  // The starting loads differ from the ones the test stores later, so a proxy that kept its first
  // reading would be noticed.
  std::atomic<double> load{0.25};
  std::atomic<double> maxLoad{0.5};
};

// The standalone program's engine and transport as the main thread sees
// them; the MIDI control settings are not read by the exposure.
struct CFakeEngine : Audio::Plugin::IAudioEngineControl, Audio::Plugin::ITransportControl
{
  void SetRunning(bool value) override { running = value; }
  bool IsRunning() const override { return running; }
  Core::IEventProvider& GetStateChangedEvent() override { return stateChanged; }
  // One object plays both roles, so setting the engine control alone also gives the exposure a
  // transport.
  ITransportControl& GetTransportControl() override { return *this; }
  // These four have no setting to return a reference to. Aborting makes it obvious if the exposure
  // starts to ask for one.
  Audio::Plugin::IMIDICCSetting& GetPlayControlSetting() override { std::abort(); }
  Audio::Plugin::IMIDICCSetting& GetRecordControlSetting() override { std::abort(); }
  Audio::Plugin::IMIDIActionTriggerSetting& GetRewindControlSetting() override { std::abort(); }
  Audio::Plugin::IMIDIActionTriggerSetting& GetTapTempoSetting() override { std::abort(); }
  void SetMTCSync(bool value) override { mtcSync = value; }
  bool IsMTCSync() const override { return mtcSync; }
  // The switches whose setters are empty read false whatever is written, so a test can check their
  // presence and range but not a write.
  void SetMIDIClockSync(bool) override {}
  bool IsMIDIClockSync() const override { return false; }
  void SetMTCOutput(bool) override {}
  bool IsMTCOutput() const override { return false; }
  void SetMIDIClockOutput(bool) override {}
  bool IsMIDIClockOutput() const override { return false; }
  Core::IEventProvider& GetSyncSettingsChangedEvent() override { return syncChanged; }
  bool IsPlaying() const override { return playing; }
  // Stores the flag without firing the event, so a test sees a write here in the field and not
  // through a notification.
  void SetPlaying(bool value) override { playing = value; }
  Core::IEventProvider& GetPlayingChangedEvent() override { return playingChanged; }
  bool IsRecording() const override { return false; }
  void SetRecording(bool) override {}
  // Recording, time signature and record-on-play share one event, which nothing here fires.
  Core::IEventProvider& GetRecordingChangedEvent() override { return otherChanged; }
  int64_t GetPosition() const override { return position; }
  // The position has no change event among these methods, so a proxy can follow it only by reading
  // it again.
  void SetPosition(int64_t value) override { position = value; }
  double GetTempo() const override { return tempo; }
  void SetTempo(double value) override
  {
    // The value is stored before the event fires, so a listener that reads the tempo in its
    // handler gets the new one.
    tempo = value;
    tempoChanged.Notify();
  }
  Core::IEventProvider& GetTempoChangedEvent() override { return tempoChanged; }
  int GetTimeSigTop() const override { return 4; }
  void SetTimeSigTop(int) override {}
  int GetTimeSigBottom() const override { return 4; }
  void SetTimeSigBottom(int) override {}
  Core::IEventProvider& GetTimeSigChangedEvent() override { return otherChanged; }
  bool IsRecordOnPlay() const override { return false; }
  void SetRecordOnPlay(bool) override {}
  Core::IEventProvider& GetRecordOnPlayChangedEvent() override { return otherChanged; }

  bool running = true;
  bool mtcSync = false;
  bool playing = false;
  int64_t position = 0;
  // A fractional tempo shows up any rounding to whole beats when it becomes the parameter's
  // default.
  double tempo = 97.5;
  Core::CEventProvider stateChanged, syncChanged, playingChanged, tempoChanged, otherChanged;
};

// Makes the custom property that carries the DSP core's state.
struct CFakeStateFactory : Audio::Plugin::ICustomPropertyFactory
{
  // Returns a new object and keeps no pointer to it, so the caller has to take ownership. The
  // counter tells whether the exposure asked at all.
  DataModel::ICaptureCustomProperty* CreateCustomProperty() override
  {
    ++created;
    return new DataModel::Objects::CCaptureCustomProperty();
  }
  int created = 0;
};

// A plug-in whose DSP side keeps its values in atomics and fires their
// change events on whatever thread sets them, as the audio thread does.
struct CFakePlugin
{
  // Builds two inputs and two outputs, each an atomic with a wrapper that gives it a parameter's
  // face, and connects them. Sources left unset here, such as the block size, the engine and the
  // MIDI controller, count as absent.
  CFakePlugin()
  {
    for (int i = 0; i < 2; ++i)
    {
      // Each atomic has its own allocation because its wrapper keeps its address; the vector may
      // move its pointers while growing, but the atomics stay where they are.
      inputValues.push_back(std::make_unique<AtomicDouble>(0.0));
      outputValues.push_back(std::make_unique<AtomicDouble>(0.0));
      inputs.push_back(std::make_unique<DSPInput>(inputValues.back().get(), &AtomicDouble::GetValue,
                                                  &AtomicDouble::SetValue,
                                                  &inputValues.back()->GetValueChangedEvent()));
      // An output wrapper gets a getter and an event but no setter, which is what makes the
      // exposed output read-only.
      outputs.push_back(std::make_unique<DSPOutput>(outputValues.back().get(), &AtomicDouble::GetValue,
                                                    &outputValues.back()->GetValueChangedEvent()));
      inputs.back()->GetWritableInfo().SetName(("In " + std::to_string(i)).c_str());
      // The input's range is 0 to 1000, and the MIDI limits of the same input are later expected
      // to show it too.
      inputs.back()->GetWritableInfo().SetMax(1000);
      outputs.back()->GetWritableInfo().SetName(("Meter " + std::to_string(i)).c_str());
    }
    connections.sampleRate = &sampleRate;
    connections.latency = &latency;
    connections.cpuMeter = &cpuMeter;
    connections.inputParams = &inputView;
    connections.outputParams = &outputView;
  }

  AtomicDouble sampleRate{44100.0};
  TAtomicValue<int> latency{64};
  CFakeCpuMeter cpuMeter;
  CFakeEngine engine; // given to the connections by the tests that need it
  // The atomics are declared before the wrappers that point at them, so the wrappers are destroyed
  // first.
  std::vector<std::unique_ptr<AtomicDouble>> inputValues;
  std::vector<std::unique_ptr<AtomicDouble>> outputValues;
  std::vector<std::unique_ptr<DSPInput>> inputs;
  std::vector<std::unique_ptr<DSPOutput>> outputs;
  // The view is constructed while its vector is still empty and the constructor body fills the
  // vector later, so it must look at the vector itself, not at a snapshot.
  Containers::TPointersVectorView<Audio::Plugin::IPluginGUIConnections::CParam, std::unique_ptr<DSPInput>> inputView{
      inputs};
  Containers::TConstPointersVectorView<Audio::Plugin::IPluginGUIConnections::CConstParam, std::unique_ptr<DSPOutput>>
      outputView{outputs};
  Audio::Plugin::CGUIConnections connections;
};

// The plug-in goes last: the model's proxies listen to its values.
class PluginObjectsExposure : public ::testing::Test
{
protected:
  // A null exposure means no filter: whatever source is present is published. With one, only the
  // identifiers it lists are considered. The two null arguments are the commands for changed MIDI
  // settings, which these tests do not need.
  void Expose(const ISkinModelExposure* exposure = nullptr, bool poll = false)
  {
    ExposePluginObjects(plugin.connections, model, exposure, nullptr, nullptr, poll);
  }
  // Returns null both for an unknown identifier and for an object without the interface. The cast
  // is unchecked, so the type must be the one that the interface identifier names.
  template <class I>
  I* Face(const std::string& id, const char* interfaceId)
  {
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id.c_str());
    return object != nullptr ? static_cast<I*>(object->GetInterface(interfaceId)) : nullptr;
  }
  const DataModel::IConstCaptureParam* Param(const std::string& id)
  {
    return Face<DataModel::IConstCaptureParam>(id, DataModel::Ids::kIConstCaptureParam);
  }
  // A null result for an object that Param finds means that the object is read-only; the tests use
  // this as their check of access.
  DataModel::ICaptureParam* WritableParam(const std::string& id)
  {
    return Face<DataModel::ICaptureParam>(id, DataModel::Ids::kICaptureParam);
  }

  CFakePlugin plugin;
  DataModel::Testing::CManualTimers timers;
  CSkinModel model{&timers, nullptr, nullptr, nullptr};
};

TEST_F(PluginObjectsExposure, PublishesPresentSourcesWithTheirInfosAndSkipsAbsentOnes)
{
  Expose();
  const auto* rate = Param("dsp.sample_rate");
  ASSERT_NE(rate, nullptr);
  // The fixture sets no name or unit for the sample rate, so both come from the exposure itself.
  // The names of inputs and outputs come from their own wrappers.
  EXPECT_STREQ(rate->GetInfo().GetName(), "Sample Rate");
  EXPECT_STREQ(rate->GetInfo().GetUnit(), "Hz");
  EXPECT_EQ(rate->GetInfo().GetMax(), std::numeric_limits<double>::max());
  EXPECT_EQ(rate->GetValue(), 44100.0);
  const auto* latency = Param("dsp.latency");
  ASSERT_NE(latency, nullptr);
  EXPECT_EQ(latency->GetInfo().GetType(), DataModel::Objects::kInteger);
  // The largest 32-bit signed integer stands for a count without a known limit, whereas the
  // real-valued sample rate goes up to the largest double.
  EXPECT_EQ(latency->GetInfo().GetMax(), 2147483647.0);
  // These three have no source in the connections, so no object is made for them, not even an
  // empty one.
  EXPECT_EQ(Param("dsp.max_block_size"), nullptr);
  EXPECT_EQ(Param("dsp.connected_inputs_count"), nullptr);
  EXPECT_EQ(Param("dsp.private_input0"), nullptr);

  ASSERT_NE(WritableParam("dsp.input1"), nullptr);
  EXPECT_STREQ(WritableParam("dsp.input1")->GetInfo().GetName(), "In 1");
  ASSERT_NE(Param("dsp.output1"), nullptr);
  EXPECT_EQ(WritableParam("dsp.output1"), nullptr);
  // An output's pause switch carries the parameter's identifier as its name.
  ASSERT_NE(WritableParam("dsp.output1.paused"), nullptr);
  EXPECT_STREQ(WritableParam("dsp.output1.paused")->GetInfo().GetName(), "dsp.output1");
  EXPECT_STREQ(WritableParam("dsp.input1.paused")->GetInfo().GetName(), "dsp.input1.paused");
  EXPECT_EQ(WritableParam("dsp.input1.paused")->GetInfo().GetType(), DataModel::Objects::kBoolean);
}

TEST_F(PluginObjectsExposure, ThePauseSwitchNeedsItsParameterInTheExposure)
{
  // One input is listed without its switch and the other switch without its input. Neither switch
  // may appear: the first is not listed, and the second has no parameter to pause.
  CFakeExposure exposure;
  exposure.Add("dsp.input0");
  exposure.Add("dsp.input1.paused");
  Expose(&exposure);
  EXPECT_NE(WritableParam("dsp.input0"), nullptr);
  EXPECT_EQ(WritableParam("dsp.input0.paused"), nullptr);
  EXPECT_EQ(WritableParam("dsp.input1"), nullptr);
  EXPECT_EQ(WritableParam("dsp.input1.paused"), nullptr);
  EXPECT_EQ(Param("dsp.sample_rate"), nullptr);
}

TEST_F(PluginObjectsExposure, PausedParameterStandsStillUntilResumed)
{
  Expose();
  auto* input = WritableParam("dsp.input0");
  ASSERT_NE(input, nullptr);
  // While paused, the source goes from 0 to 5 and a tick leaves the proxy at 0. After the resume
  // the next tick shows 5, so a change made during the pause is delayed and not lost.
  WritableParam("dsp.input0.paused")->SetValue(1);
  plugin.inputValues[0]->SetValue(5);
  timers.Tick();
  EXPECT_EQ(input->GetValue(), 0.0);
  WritableParam("dsp.input0.paused")->SetValue(0);
  timers.Tick();
  EXPECT_EQ(input->GetValue(), 5.0);
}

TEST_F(PluginObjectsExposure, LoadFollowsItsSilentSourceAtEveryTickWithPollingOff)
{
  // The polling argument is off on purpose: the meter has no event, so its proxies must read it at
  // every tick regardless of that argument.
  Expose(nullptr, false);
  const auto* load = Param("dsp.load");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->GetInfo().GetMax(), 4.0);
  plugin.cpuMeter.load.store(1.5);
  plugin.cpuMeter.maxLoad.store(2.0);
  timers.Tick();
  EXPECT_EQ(load->GetValue(), 1.5);
  EXPECT_EQ(Param("dsp.max_load")->GetValue(), 2.0);
}

TEST_F(PluginObjectsExposure, OnlyTheStandaloneEngineGivesEngineAndTransportObjects)
{
  // The fake plug-in owns an engine, but the connections do not point at it yet, which is the
  // situation of a plug-in inside a host.
  Expose();
  for (const char* id : {"dsp.running", "dsp.transport.playing", "dsp.transport.bpm", "dsp.transport.position"})
    EXPECT_EQ(Param(id), nullptr) << id;
}

TEST_F(PluginObjectsExposure, TransportCarriesFractionalTemposAndFollowsTheSilentPosition)
{
  CFakeEngine& engine = plugin.engine;
  // The engine must be connected before the exposure runs, since that call decides which objects
  // are made.
  plugin.connections.engineControl = &engine;
  Expose(nullptr, false);
  auto* bpm = WritableParam("dsp.transport.bpm");
  ASSERT_NE(bpm, nullptr);
  EXPECT_EQ(bpm->GetInfo().GetType(), DataModel::Objects::kReal);
  // The default is the tempo the engine had at the time of the exposure, fraction included.
  EXPECT_EQ(bpm->GetInfo().GetDefault(), 97.5);
  bpm->SetValue(120.25);
  // Checked without a tick: the write goes straight through to the engine.
  EXPECT_EQ(engine.tempo, 120.25);
  // The field is set directly and no event is fired, so the tick alone brings the new position to
  // the proxy, even with polling off.
  engine.position = 4096;
  timers.Tick();
  EXPECT_EQ(Param("dsp.transport.position")->GetValue(), 4096.0);
  WritableParam("dsp.transport.playing")->SetValue(1);
  EXPECT_TRUE(engine.playing);
  // The text is a new array that belongs to the caller, hence the owner with an array delete.
  const std::unique_ptr<char[]> text(Param("dsp.transport.playing")->GetValueAsText());
  EXPECT_STREQ(text.get(), "Playing");
  EXPECT_EQ(Param("dsp.running")->GetValue(), 1.0);
  WritableParam("dsp.transport.mtc_sync")->SetValue(1);
  EXPECT_TRUE(engine.mtcSync);
}

// Takes ownership of the returned text and copies it; a null text becomes an empty string, so
// comparisons need no null check.
std::string TextOf(const DataModel::IConstCaptureParam& param)
{
  const std::unique_ptr<char[]> text(param.GetValueAsText());
  return text != nullptr ? text.get() : "";
}

TEST_F(PluginObjectsExposure, IOConfigurationListsTheSelectableConfigurationsAfterAuto)
{
  // The second configuration has no name, which tests the text made from channel counts alone.
  const Audio::DSP::CIOConfiguration configurations[] = {{2, 2, "Stereo"}, {4, 4}};
  const Audio::DSP::CProcessInfo processInfo(2, configurations, 1);
  // The sources are locals, so the model that listens to them lives in the inner block and is gone
  // before they are.
  TAtomicValue<int> selected{-1};
  TAtomicValue<int> connected{0};
  plugin.connections.processInfo = &processInfo;
  plugin.connections.selectedIOConfiguration = &selected;
  plugin.connections.connectedInputsCount = &connected;
  plugin.connections.inputBusesCount = &connected;
  {
    CSkinModel ioModel{&timers, nullptr, nullptr, nullptr};
    ExposePluginObjects(plugin.connections, ioModel, nullptr, nullptr, nullptr, false);
    auto* face = ioModel.GetObjects().GetObject("dsp.audio_io_configuration");
    ASSERT_NE(face, nullptr);
    auto* config = static_cast<DataModel::ICaptureParam*>(face->GetInterface(DataModel::Ids::kICaptureParam));
    // The value is an index into the configurations with -1 for the automatic choice, so two
    // configurations give the range -1 to 1.
    EXPECT_EQ(config->GetInfo().GetMin(), -1.0);
    EXPECT_EQ(config->GetInfo().GetMax(), 1.0);
    EXPECT_EQ(config->GetInfo().GetDefault(), -1.0);
    EXPECT_EQ(TextOf(*config), "Auto");
    config->SetValue(0);
    EXPECT_EQ(selected.GetValue(), 0);
    // Index 0 has a name, which is followed by its channel counts in brackets. Index 1 has none,
    // so its counts stand alone.
    EXPECT_EQ(TextOf(*config), "Stereo (2 in-2 out)");
    config->SetValue(1);
    EXPECT_EQ(TextOf(*config), "4 in-4 out");
    config->SetValue(-1);
    EXPECT_EQ(selected.GetValue(), -1);
    auto* inputs = ioModel.GetObjects().GetObject("dsp.connected_inputs_count");
    ASSERT_NE(inputs, nullptr);
    const auto* count =
        static_cast<DataModel::IConstCaptureParam*>(inputs->GetInterface(DataModel::Ids::kIConstCaptureParam));
    EXPECT_EQ(count->GetInfo().GetMax(), static_cast<double>(processInfo.GetInputsInfo().GetCount()));
    // Rules out the limit used when there is no process information, so the maximum must really
    // come from it.
    EXPECT_NE(count->GetInfo().GetMax(), 2147483647.0);
  }
  // The connections live as long as the fixture, so they must not keep the addresses of these
  // locals.
  plugin.connections.processInfo = nullptr;
  plugin.connections.selectedIOConfiguration = nullptr;
  plugin.connections.connectedInputsCount = nullptr;
  plugin.connections.inputBusesCount = nullptr;
}

TEST_F(PluginObjectsExposure, WithoutProcessInformationTheCountsAreUnboundedAndNoConfigurationIsMade)
{
  // A selection is connected but not the process information. Without the list of configurations
  // there is nothing to choose from, so the object is left out, while the count falls back to the
  // integer limit.
  TAtomicValue<int> selected{-1};
  TAtomicValue<int> connected{0};
  plugin.connections.selectedIOConfiguration = &selected;
  plugin.connections.connectedOutputsCount = &connected;
  {
    CSkinModel ioModel{&timers, nullptr, nullptr, nullptr};
    ExposePluginObjects(plugin.connections, ioModel, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(ioModel.GetObjects().GetObject("dsp.audio_io_configuration"), nullptr);
    auto* outputs = ioModel.GetObjects().GetObject("dsp.connected_outputs_count");
    ASSERT_NE(outputs, nullptr);
    const auto* count =
        static_cast<DataModel::IConstCaptureParam*>(outputs->GetInterface(DataModel::Ids::kIConstCaptureParam));
    EXPECT_EQ(count->GetInfo().GetMax(), 2147483647.0);
  }
  plugin.connections.selectedIOConfiguration = nullptr;
  plugin.connections.connectedOutputsCount = nullptr;
}

TEST_F(PluginObjectsExposure, TheDSPStateIsMadeOnlyWhenExposed)
{
  CFakeStateFactory factory;
  plugin.connections.dspStatePropertyFactory = &factory;
  // An exposure to which nothing was added, so the state is not asked for and the factory must not
  // be called.
  CFakeExposure hidden;
  {
    CSkinModel stateModel{&timers, nullptr, nullptr, nullptr};
    ExposePluginObjects(plugin.connections, stateModel, &hidden, nullptr, nullptr, false);
    EXPECT_EQ(factory.created, 0);
    // The same model is exposed again without a filter, and this time the factory is called
    // exactly once.
    ExposePluginObjects(plugin.connections, stateModel, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(factory.created, 1);
    auto* state = stateModel.GetObjects().GetObject("dsp.state");
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->GetInterface(DataModel::Ids::kICaptureCustomProperty), nullptr);
  }
  plugin.connections.dspStatePropertyFactory = nullptr;
}

// What the audio thread spends on changing two values, 64 times each.
struct AudioThreadCost
{
  // A count cannot be -1, so a measurement that did not take place cannot pass for a cost of 0.
  std::int64_t allocations = -1;
  std::int64_t locks = -1;
};

// Measures on a thread of its own because the counters work per thread. They are created inside
// it, so starting the thread is not counted, and the join makes the result ready to read.
AudioThreadCost RunBlocks(AtomicDouble& first, AtomicDouble& second)
{
  AudioThreadCost cost;
  std::thread audio([&] {
    const Korva::Testing::CAllocationCounter allocationCounter;
    const Korva::Testing::CBlockingLockCounter lockCounter;
    // Starts at 1 because the atomics start at 0, so every write is a real change: the first value
    // runs from 1 to 64, the second from 48001 to 48064.
    for (int block = 1; block <= 64; ++block)
    {
      first.SetValue(block);
      second.SetValue(48000.0 + block);
    }
    cost.allocations = allocationCounter.GetThreadAllocations();
    cost.locks = lockCounter.GetThreadLocks();
  });
  audio.join();
  return cost;
}

// The sources' own multi-thread events lock to reach their listeners; the
// proxies listening add nothing to that.
TEST_F(PluginObjectsExposure, TheProxiesListenersOnlyStoreFlagsInTheAudioThread)
{
  // These two have no listeners and give the baseline for the locks that the events take by
  // themselves.
  AtomicDouble unwatchedFirst{0.0};
  AtomicDouble unwatchedSecond{0.0};
  const AudioThreadCost alone = RunBlocks(unwatchedFirst, unwatchedSecond);
  Expose();
  // One tick before the measurement lets the proxies finish their first refresh on this thread.
  timers.Tick();
  const AudioThreadCost watched = RunBlocks(*plugin.outputValues[0], plugin.sampleRate);
  EXPECT_EQ(watched.allocations, 0);
  // Where locks cannot be counted the comparison would say nothing, so it is skipped; the check on
  // allocations still runs.
  if (Korva::Testing::CBlockingLockCounter::IsAvailable())
  {
    EXPECT_EQ(watched.locks, alone.locks);
  }
  timers.Tick();
  EXPECT_EQ(Param("dsp.output0")->GetValue(), 64.0);
}

// A DSP core that publishes its outputs as one block: the audio thread only
// stores numbers and moves one generation, and the skin's next tick shows
// the last block of each output.
TEST_F(PluginObjectsExposure, PublishedOutputsCostTheAudioThreadOnlyStores)
{
  using DataModel::Objects::CPublishedParam;
  // One store with two slots. Each parameter is a reader of the slot whose index it is given, so
  // the store must outlive both parameters.
  DataModel::Objects::CPublishedValues values(2);
  std::vector<std::unique_ptr<CPublishedParam>> outputs;
  for (int i = 0; i < 2; ++i)
    outputs.push_back(std::make_unique<CPublishedParam>(values, i));
  // Set on the source before the exposure, to be found again on the proxy at the end.
  outputs[1]->GetWritableInfo().SetMax(1000);
  Containers::TConstPointersVectorView<Audio::Plugin::IPluginGUIConnections::CConstParam,
                                       std::unique_ptr<CPublishedParam>>
      view{outputs};
  // Replaces the fixture's outputs for this test; it must happen before the exposure.
  plugin.connections.outputParams = &view;
  Expose();
  // The counter listens to the model's proxy: it goes before the model is
  // cleared.
  auto changed = std::make_unique<DataModel::Testing::CThreadCounter>(
      const_cast<DataModel::IConstCaptureParam*>(Param("dsp.output1"))->GetValueChangedEvent());
  AudioThreadCost cost;
  std::thread audio([&] {
    const Korva::Testing::CAllocationCounter allocationCounter;
    const Korva::Testing::CBlockingLockCounter lockCounter;
    for (int block = 1; block <= 64; ++block)
    {
      // The writer lives for one pass of the loop, so the two stores form one block and the next
      // pass begins a new one.
      DataModel::Objects::CPublishedValues::CBlockWriter writer(values);
      writer.Store(0, block * 0.5);
      writer.Store(1, block);
    }
    cost.allocations = allocationCounter.GetThreadAllocations();
    cost.locks = lockCounter.GetThreadLocks();
  });
  audio.join();
  EXPECT_EQ(cost.allocations, 0);
  if (Korva::Testing::CBlockingLockCounter::IsAvailable())
  {
    EXPECT_EQ(cost.locks, 0);
  }
  // The blocks are written by now, but without a tick the proxy must not have notified anyone.
  EXPECT_EQ(changed->Count(), 0);
  timers.Tick();
  // 64 blocks between two ticks arrive as a single notification.
  EXPECT_EQ(changed->Take(), 1);
  // The last block stored 64 * 0.5 = 32 in the first slot and 64 in the second.
  EXPECT_EQ(Param("dsp.output0")->GetValue(), 32.0);
  EXPECT_EQ(Param("dsp.output1")->GetValue(), 64.0);
  EXPECT_EQ(Param("dsp.output1")->GetInfo().GetMax(), 1000.0);
  changed.reset();
  // The store, its parameters and the view are locals, while the model belongs to the fixture. The
  // proxies must be gone before those locals are destroyed, and after that the connections get
  // their usual outputs back.
  model.Clear();
  plugin.connections.outputParams = &plugin.outputView;
}

TEST_F(PluginObjectsExposure, SkinWritesReachTheDSPSource)
{
  Expose();
  // 250 lies within the input's range of 0 to 1000, and the source is checked without a tick in
  // between.
  WritableParam("dsp.input1")->SetValue(250);
  EXPECT_EQ(plugin.inputValues[1]->GetValue(), 250.0);
}

TEST_F(PluginObjectsExposure, ValuesChangedOnTheDSPThreadArriveOnTicks)
{
  Expose();
  // Atomic because one thread sets it while the other polls it; the join after the loop still has
  // to wait for the thread itself.
  std::atomic<bool> done{false};
  std::thread dsp([&] {
    for (int block = 1; block <= 20000; ++block)
    {
      plugin.sampleRate.SetValue(48000.0 + block);
      plugin.outputValues[0]->SetValue(block);
      // The remainder runs from 0 to 999, which keeps the written values inside the input's range.
      plugin.inputValues[1]->SetValue(block % 1000);
    }
    done.store(true);
  });
  const auto* rate = Param("dsp.sample_rate");
  const auto* meter = Param("dsp.output0");
  double lastMeter = 0;
  while (!done.load())
  {
    timers.Tick();
    // The source only rises, so a reading below the previous one would mean that an older value
    // had replaced a newer one.
    EXPECT_GE(meter->GetValue(), lastMeter);
    lastMeter = meter->GetValue();
    // The text itself is not checked; making it here exercises the conversion while the other
    // thread keeps writing.
    const std::unique_ptr<char[]> text(rate->GetValueAsText());
  }
  dsp.join();
  // The last writes may fall after the loop's last tick, so one more is needed before the final
  // values are compared.
  timers.Tick();
  // The last block is 20000: the rate ends at 48000 + 20000 = 68000 and the input at 20000 % 1000
  // = 0.
  EXPECT_EQ(rate->GetValue(), 68000.0);
  EXPECT_EQ(meter->GetValue(), 20000.0);
  EXPECT_EQ(Param("dsp.input1")->GetValue(), 0.0);
}

// Every exposed value of a plug-in run by the standalone program, by its
// identifier, with its access, type and range: the catalogue a skin writer
// reads. The I/O configurations are {2 in, 2 out} and {4 in, 4 out} with the
// first one the plug-in's own; input parameter 0 ranges over 0 to 1000.
TEST_F(PluginObjectsExposure, EveryCatalogueRowIsReachableWithItsAccessTypeAndRange)
{
  const Audio::DSP::CIOConfiguration configurations[] = {{2, 2, "Stereo"}, {4, 4}};
  const Audio::DSP::CProcessInfo processInfo(2, configurations, 0);
  TAtomicValue<int> selected{-1}, inputs{2}, outputs{2}, buses{1};
  AtomicDouble blockSize{256.0};
  // Two inputs and two outputs, matching the fake plug-in's parameters, so that the rows for index
  // 1 have something to refer to.
  Audio::Plugin::CMIDIController controller(2, 2);
  auto& c = plugin.connections;
  c.processInfo = &processInfo;
  c.selectedIOConfiguration = &selected;
  c.connectedInputsCount = &inputs;
  c.connectedOutputsCount = &outputs;
  c.inputBusesCount = &buses;
  c.outputBusesCount = &buses;
  c.maxBlockSize = &blockSize;
  c.engineControl = &plugin.engine;
  c.midiController = &controller;
  Expose();

  using DataModel::Objects::kBoolean;
  using DataModel::Objects::kInteger;
  using DataModel::Objects::kReal;
  constexpr double kLargest = std::numeric_limits<double>::max();
  // Taken from the process information and not written as a number, so the rows follow the
  // configurations above.
  const double maxChannels = processInfo.GetInputsInfo().GetCount();
  struct Row
  {
    const char* id;
    bool writable;
    DataModel::Objects::EParamType type;
    double min, max;
  };
  // An object may be writable and still have a fixed range. The rows for midi.input0.min and
  // midi.input0.max differ from the others in taking theirs, 0 to 1000, from the input parameter
  // they belong to.
  const Row rows[] = {
      {"dsp.sample_rate", false, kReal, 0, kLargest},
      {"dsp.max_block_size", false, kReal, 0, kLargest},
      {"dsp.audio_io_configuration", true, kInteger, -1, 1},
      {"dsp.connected_inputs_count", false, kInteger, 0, maxChannels},
      {"dsp.connected_outputs_count", false, kInteger, 0, maxChannels},
      {"dsp.input_busses_count", false, kInteger, 0, 1},
      {"dsp.output_busses_count", false, kInteger, 0, 1},
      {"dsp.latency", false, kInteger, 0, 2147483647.0},
      {"dsp.running", false, kBoolean, 0, 1},
      {"dsp.transport.mtc_sync", true, kBoolean, 0, 1},
      {"dsp.transport.midiclock_sync", true, kBoolean, 0, 1},
      {"dsp.transport.mtc_output", true, kBoolean, 0, 1},
      {"dsp.transport.midiclock_output", true, kBoolean, 0, 1},
      {"dsp.transport.playing", true, kBoolean, 0, 1},
      {"dsp.transport.recording", true, kBoolean, 0, 1},
      {"dsp.transport.record_on_play", true, kBoolean, 0, 1},
      {"dsp.transport.position", true, kInteger, 0, kLargest},
      {"dsp.transport.bpm", true, kReal, 1, 400},
      {"dsp.transport.timesig.top", true, kInteger, 1, 32},
      {"dsp.transport.timesig.bottom", true, kInteger, 1, 32},
      {"dsp.load", false, kReal, 0, 4},
      {"dsp.max_load", false, kReal, 0, 4},
      {"dsp.input0.paused", true, kBoolean, 0, 1},
      {"dsp.output1.paused", true, kBoolean, 0, 1},
      {"midi.last_message.channel", false, kInteger, 1, 16},
      {"midi.last_message.cc", false, kInteger, 0, 127},
      {"midi.input0.channel", true, kInteger, 0, 16},
      {"midi.input0.type", true, kInteger, 0, 8},
      {"midi.input0.cc", true, kInteger, 0, 16383},
      {"midi.input0.min", true, kReal, 0, 1000},
      {"midi.input0.max", true, kReal, 0, 1000},
      {"midi.input0.enabled", true, kBoolean, 0, 1},
      {"midi.output1.channel", true, kInteger, 0, 16},
      {"midi.output1.type", true, kInteger, 0, 8},
      {"midi.output1.cc", true, kInteger, 0, 16383},
      {"midi.output1.enabled", true, kBoolean, 0, 1},
  };
  for (const Row& row : rows)
  {
    const auto* param = Param(row.id);
    // A missing object ends the test, since the checks below read through the pointer. A wrong
    // access, type or limit is reported with its identifier and the loop goes on.
    ASSERT_NE(param, nullptr) << row.id;
    EXPECT_EQ(WritableParam(row.id) != nullptr, row.writable) << row.id;
    EXPECT_EQ(param->GetInfo().GetType(), row.type) << row.id;
    EXPECT_EQ(param->GetInfo().GetMin(), row.min) << row.id;
    EXPECT_EQ(param->GetInfo().GetMax(), row.max) << row.id;
  }
  // The names are built from the parameter with the same index and a suffix: input 0 is named In 0
  // and output 1 is named Meter 1.
  EXPECT_STREQ(Param("midi.input0.min")->GetInfo().GetName(), "In 0 min");
  EXPECT_STREQ(Param("midi.output1.type")->GetInfo().GetName(), "Meter 1 Ctrl Type");
  EXPECT_EQ(TextOf(*Param("midi.input0.type")), "CC");
  // The MIDI controller, the counts and the block size are locals of this test, so the proxies
  // that listen to them must go before the body ends.
  model.Clear();
}

} // namespace
} // namespace Korva::AppEngine

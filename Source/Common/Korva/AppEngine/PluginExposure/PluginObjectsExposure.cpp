/*
 * Registers the plug-in's values, parameters, DSP objects and MIDI settings in a skin model under
 * text identifiers such as "dsp.input0". ExposePluginObjects walks the connections and passes each
 * group to a helper. The usual path skips a missing source or an identifier the exposure does not
 * ask for, wraps a getter and perhaps a setter as a parameter, describes it with FillInfo, and
 * puts a timer proxy in front for the model. Wrappers and proxies go to the model, but they point
 * at the plug-in's objects without owning them, so those objects must outlive the model's use of
 * them.
 */
#include "Korva/AppEngine/PluginExposure/PluginObjectsExposure.h"

#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/DSP/Composites/IOConfigurationFunctions.h"
#include "Korva/Audio/Plugin/Processing/IAudioEngineControl.h"
#include "Korva/Audio/Plugin/Processing/ICpuMeter.h"
#include "Korva/Audio/Plugin/Internals/ICustomPropertyFactory.h"
#include "Korva/Audio/Plugin/Processing/ITransportControl.h"
#include "Korva/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Korva/Audio/Plugin/Atomics/CConstMIDICCMessageTimerProxy.h"
#include "Korva/Audio/Plugin/MIDI/IMIDIController.h"
#include "Korva/Audio/Plugin/Atomics/TCaptureObjectTimerProxy.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/CoreUtilities/CCallbackHelper.h"
#include "Korva/CoreUtilities/TDestroyAdapter.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/DataModel/Objects/Actions/CConstCaptureParamTimerProxy.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <limits>
#include <string>
#include <type_traits>

namespace Korva::AppEngine {
namespace {
using DataModel::Objects::CCaptureParamTimerProxy;
using DataModel::Objects::CConstCaptureParamTimerProxy;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using Connections = Audio::Plugin::IPluginGUIConnections;

// Upper bound for values that have no natural limit, such as the sample rate or the transport
// position.
constexpr double kLargestDouble = std::numeric_limits<double>::max();
// The largest 32-bit signed integer, written as a double because ranges are held as doubles. It
// bounds integer values whose real limit is not known.
constexpr double kLargestInt = 2147483647.0;

// The description of one parameter before it is copied into its info. It stays an aggregate so
// that calls can write name, unit, range and type in braces and leave the default out. The two
// texts are borrowed pointers: whoever fills this in keeps them alive until the exposing call
// returns.
struct ValueInfo
{
  const char* name;
  const char* unit;
  double min;
  double max;
  DataModel::Objects::EParamType type;
  // NaN: the minimum.
  double defaultValue = std::numeric_limits<double>::quiet_NaN();
};

// No exposure means no filter, so every identifier is shown; otherwise only those the exposure
// knows.
bool IsShown(const ISkinModelExposure* exposure, const std::string& id)
{
  return exposure == nullptr || exposure->IsExposed(id.c_str());
}

// Copies a description into a parameter's info. A null unit leaves the info's unit as it was.
void FillInfo(CParamInfo& info, const ValueInfo& values)
{
  info.SetName(values.name);
  if (values.unit != nullptr)
    info.SetUnit(values.unit);
  info.SetType(values.type);
  info.SetMin(values.min);
  // NaN has to be tested before the clamp, which would let it through because every comparison
  // with it is false. A given default is brought into the range: a tempo of 500 in the range 1 to
  // 400 becomes 400. The minimum must not exceed the maximum here.
  info.SetDefault(std::isnan(values.defaultValue) ? values.min : std::clamp(values.defaultValue, values.min, values.max));
  info.SetMax(values.max);
}

// Gives the model a helper object to destroy and returns the same pointer for further use. The
// adapter lets a class of any kind sit among the model's owned objects. The caller must not delete
// the pointer afterwards.
template <class Wrapper>
Wrapper* Own(CSkinModel& model, Wrapper* wrapper)
{
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<Wrapper>(wrapper));
  return wrapper;
}

// Puts a timer proxy in front of a read-only wrapper and registers the proxy, not the wrapper,
// under the identifier. The wrapper has to be owned elsewhere, which the callers do through Own,
// because the proxy keeps working on it.
void Publish(CSkinModel& model, const ISkinModelExposure* exposure, const char* id,
             DataModel::IConstCaptureParam& wrapper, bool poll)
{
  auto* proxy = new CConstCaptureParamTimerProxy(wrapper, model.GetTimerProvider());
  // Polling is set before the model gets the proxy, so it is registered in its final state.
  proxy->SetPolling(poll);
  model.AddConstParam(id, static_cast<ParamForms::ConstTimerProxy*>(proxy), exposure, 1);
}

// The writable counterpart. The static type of the wrapper a caller passes picks the overload, and
// with it whether the skin gets a parameter it can write.
void Publish(CSkinModel& model, const ISkinModelExposure* exposure, const char* id, DataModel::ICaptureParam& wrapper,
             bool poll)
{
  auto* proxy = new CCaptureParamTimerProxy(wrapper, model.GetTimerProvider());
  proxy->SetPolling(poll);
  model.AddParam(id, static_cast<ParamForms::TimerProxy*>(proxy), exposure, 1);
}

// A read-only getter of a source behind a timer proxy; without an event the
// wrapper makes its own and the proxy must poll.
template <class Owner, typename TGet>
void ExposeConst(CSkinModel& model, const ISkinModelExposure* exposure, const char* id, Owner* owner,
                 TGet (Owner::*getter)() const, Core::IEventProvider* event, const ValueInfo& values, bool poll,
                 DataModel::Objects::IParamValueToText* text = nullptr)
{
  // Taken over before any test, so the early return frees a text the caller has just created.
  std::unique_ptr<DataModel::Objects::IParamValueToText> ownedText(text);
  if (owner == nullptr || !IsShown(exposure, id))
    return;
  using Wrapper = DataModel::TConstCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, TGet>;
  // The wrapper calls the getter on owner whenever it is read, so it holds a live connection and
  // not a copy of the value.
  auto* wrapper = Own(model, new Wrapper(owner, getter, event));
  FillInfo(wrapper->GetWritableInfo(), values);
  // The info takes over the text, hence the release. Range and text are complete before Publish
  // makes the parameter known to the model.
  if (ownedText != nullptr)
    wrapper->GetWritableInfo().SetValueToText(ownedText.release(), true);
  Publish(model, exposure, id, *wrapper, poll);
}

// The writable form: the skin's writes go to the setter on the model's
// thread.
template <class Owner, typename TGet, typename TSet>
void ExposeWritable(CSkinModel& model, const ISkinModelExposure* exposure, const char* id, Owner* owner,
                    TGet (Owner::*getter)() const, void (Owner::*setter)(TSet), Core::IEventProvider* event,
                    const ValueInfo& values, bool poll, DataModel::Objects::IParamValueToText* text = nullptr)
{
  // Same ownership rule as in ExposeConst: the text is freed when nothing is exposed.
  std::unique_ptr<DataModel::Objects::IParamValueToText> ownedText(text);
  if (owner == nullptr || !IsShown(exposure, id))
    return;
  using Wrapper = DataModel::TCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, TGet, TSet>;
  // Getter and setter may differ in their value types, so a setter that takes another type than
  // the getter returns still fits.
  auto* wrapper = Own(model, new Wrapper(owner, getter, setter, event));
  FillInfo(wrapper->GetWritableInfo(), values);
  if (ownedText != nullptr)
    wrapper->GetWritableInfo().SetValueToText(ownedText.release(), true);
  Publish(model, exposure, id, *wrapper, poll);
}

// Exposes a value object that brings its own change event. A null source exposes nothing, and
// ExposeConst then frees the text.
template <typename T>
void ExposeConstValue(CSkinModel& model, const ISkinModelExposure* exposure, const char* id,
                      Core::TIConstValue<T>* source, const ValueInfo& values, bool poll,
                      DataModel::Objects::IParamValueToText* text = nullptr)
{
  // The source is tested here already because the event argument is evaluated before ExposeConst
  // can make its own null test.
  ExposeConst(model, exposure, id, source, &Core::TIConstValue<T>::GetValue,
              source != nullptr ? &source->GetValueChangedEvent() : nullptr, values, poll, text);
}

// Creates the text form of a value with named states, separated by ";" and counted from 0: with
// "Paused;Playing" the value 0 reads "Paused" and 1 reads "Playing". The caller must pass the new
// object on to an exposing function, which takes it over.
DataModel::Objects::IParamValueToText* Labels(const char* items)
{
  return new DataModel::Objects::CEnumToText(items, 0, false);
}

// Exposes the running state, which the skin can only read, and four synchronisation switches it
// can also write. A plug-in without an engine control gets none of them.
void ExposeEngine(Audio::Plugin::IAudioEngineControl* engine, CSkinModel& model, const ISkinModelExposure* exposure,
                  bool poll)
{
  if (engine == nullptr)
    return;
  using Engine = Audio::Plugin::IAudioEngineControl;
  using DataModel::Objects::kBoolean;
  // Template for the five switches here; only the name differs between them.
  const ValueInfo flag{nullptr, nullptr, 0, 1, kBoolean};
  // Takes the description by value, so filling in a name leaves the template untouched for the
  // next switch.
  auto named = [](ValueInfo info, const char* name) {
    info.name = name;
    return info;
  };
  // The four switches share one event, so a change to one of them notifies the proxies of all
  // four.
  Core::IEventProvider* sync = &engine->GetSyncSettingsChangedEvent();
  ExposeConst(model, exposure, "dsp.running", engine, &Engine::IsRunning, &engine->GetStateChangedEvent(),
              named(flag, "DSP Running"), poll);
  ExposeWritable(model, exposure, "dsp.transport.mtc_sync", engine, &Engine::IsMTCSync, &Engine::SetMTCSync, sync,
                 named(flag, "MTC Sync"), poll);
  ExposeWritable(model, exposure, "dsp.transport.midiclock_sync", engine, &Engine::IsMIDIClockSync,
                 &Engine::SetMIDIClockSync, sync, named(flag, "MIDI Clock Sync"), poll);
  ExposeWritable(model, exposure, "dsp.transport.mtc_output", engine, &Engine::IsMTCOutput, &Engine::SetMTCOutput,
                 sync, named(flag, "MTC Output"), poll);
  ExposeWritable(model, exposure, "dsp.transport.midiclock_output", engine, &Engine::IsMIDIClockOutput,
                 &Engine::SetMIDIClockOutput, sync, named(flag, "MIDI Clock Output"), poll);
}

// Exposes the transport's values as writable parameters. It takes a reference, so the caller has
// to make sure that there is an engine to get the transport from.
void ExposeTransport(Audio::Plugin::ITransportControl& transport, CSkinModel& model,
                     const ISkinModelExposure* exposure, bool poll)
{
  using Transport = Audio::Plugin::ITransportControl;
  using DataModel::Objects::kBoolean;
  using DataModel::Objects::kInteger;
  using DataModel::Objects::kReal;
  ExposeWritable(model, exposure, "dsp.transport.playing", &transport, &Transport::IsPlaying, &Transport::SetPlaying,
                 &transport.GetPlayingChangedEvent(), {"Play", nullptr, 0, 1, kBoolean}, poll,
                 Labels("Paused;Playing"));
  ExposeWritable(model, exposure, "dsp.transport.recording", &transport, &Transport::IsRecording,
                 &Transport::SetRecording, &transport.GetRecordingChangedEvent(), {"Record", nullptr, 0, 1, kBoolean},
                 poll, Labels("Off;Recording"));
  ExposeWritable(model, exposure, "dsp.transport.record_on_play", &transport, &Transport::IsRecordOnPlay,
                 &Transport::SetRecordOnPlay, &transport.GetRecordOnPlayChangedEvent(),
                 {"Record On Play", nullptr, 0, 1, kBoolean}, poll, Labels("Off;On"));
  // The position fires no event: its proxy always polls.
  ExposeWritable(model, exposure, "dsp.transport.position", &transport, &Transport::GetPosition,
                 &Transport::SetPosition, nullptr, {"Position", "spl", 0, kLargestDouble, kInteger}, true);
  // Tempos may be fractional, so the value is real; its default is the
  // engine's tempo when the skin is built.
  ValueInfo bpm{"BPM", "bpm", 1, 400, kReal};
  // Read once, here: later tempo changes move the value but not its default. FillInfo brings it
  // into the range, so a tempo of 0 would give the default 1.
  bpm.defaultValue = transport.GetTempo();
  ExposeWritable(model, exposure, "dsp.transport.bpm", &transport, &Transport::GetTempo, &Transport::SetTempo,
                 &transport.GetTempoChangedEvent(), bpm, poll);
  // Both halves of the time signature listen to the same event, so changing one also refreshes the
  // other.
  ExposeWritable(model, exposure, "dsp.transport.timesig.top", &transport, &Transport::GetTimeSigTop,
                 &Transport::SetTimeSigTop, &transport.GetTimeSigChangedEvent(),
                 {"Time Signature Top", nullptr, 1, 32, kInteger}, poll);
  ExposeWritable(model, exposure, "dsp.transport.timesig.bottom", &transport, &Transport::GetTimeSigBottom,
                 &Transport::SetTimeSigBottom, &transport.GetTimeSigChangedEvent(),
                 {"Time Signature Bottom", nullptr, 1, 32, kInteger}, poll);
}

// The DSP core's own state as one custom property: read, it gives the
// core's current state; written, it restores it. No proxy: the property
// reads the core on demand.
void ExposeDSPState(Audio::Plugin::ICustomPropertyFactory* factory, CSkinModel& model,
                    const ISkinModelExposure* exposure)
{
  // Tested before the factory is called, so no property is created that nobody asked for.
  if (factory == nullptr || !IsShown(exposure, "dsp.state"))
    return;
  // The factory may answer null, in which case the identifier stays unregistered. Otherwise the
  // new property goes straight to the model, without a wrapper.
  if (DataModel::ICaptureCustomProperty* state = factory->CreateCustomProperty())
    model.AddCustomProperty("dsp.state", state, exposure, 1);
}

// The load values fire no event: their proxies read them at every tick.
void ExposeCpuLoad(Audio::Plugin::ICpuMeter* meter, CSkinModel& model, const ISkinModelExposure* exposure)
{
  if (meter == nullptr)
    return;
  using Wrapper = DataModel::TConstCaptureValueWrapper<Audio::Plugin::ICpuMeter, IConstParamInfo, CParamInfo, double>;
  // The meter's getters are not const, so they do not fit ExposeConst, which takes const ones.
  // This lambda repeats the same steps for them: filter, wrapper, info, proxy, registration.
  const auto expose = [&](const char* id, const char* name, double (Audio::Plugin::ICpuMeter::*getter)()) {
    if (!IsShown(exposure, id))
      return;
    auto* wrapper = Own(model, new Wrapper(meter, getter));
    FillInfo(wrapper->GetWritableInfo(), {name, nullptr, 0, 4, DataModel::Objects::kReal});
    auto* proxy = new CConstCaptureParamTimerProxy(*wrapper, model.GetTimerProvider());
    // Set whatever the caller of ExposePluginObjects chose for pollValues; otherwise the load
    // shown would never move.
    proxy->SetPolling(true);
    model.AddConstParam(id, static_cast<ParamForms::ConstTimerProxy*>(proxy), exposure, 1);
  };
  expose("dsp.load", "DSP Load", &Audio::Plugin::ICpuMeter::GetLoad);
  expose("dsp.max_load", "Max DSP Load", &Audio::Plugin::ICpuMeter::GetMaxLoad);
}

// The "paused" switch of a proxy of the counted families: while 1 the
// proxy's ticks do nothing, so the skin's view stands still.
void ExposePauseSwitch(CSkinModel& model, const ISkinModelExposure* exposure, const std::string& id,
                       const std::string& infoName, ParamForms::ConstTimerProxy* proxy)
{
  // The switch has an identifier of its own, so a file that refers to the parameter but not to its
  // pause switch does not get one.
  if (!IsShown(exposure, id))
    return;
  using Wrapper = DataModel::TCaptureValueWrapper<ParamForms::ConstTimerProxy, IConstParamInfo, CParamInfo, bool, bool>;
  // The wrapper works on the proxy itself and not on the plug-in's parameter: pausing affects what
  // the skin sees and leaves the parameter alone. The proxy must already be registered, since the
  // wrapper keeps pointing at it.
  auto* wrapper = new Wrapper(proxy, &ParamForms::ConstTimerProxy::IsTimerPaused,
                              &ParamForms::ConstTimerProxy::SetTimerPaused);
  FillInfo(wrapper->GetWritableInfo(), {infoName.c_str(), nullptr, 0, 1, DataModel::Objects::kBoolean});
  // This time the wrapper is registered directly, without a timer proxy and without Own.
  model.AddParam(id.c_str(), static_cast<DataModel::ICaptureParam*>(wrapper), exposure, 1);
}

// Appends the index with no separator, counted from 0: "dsp.output" and 2 give "dsp.output2". Skin
// files refer to these exact texts, so a change here breaks existing skins.
std::string Indexed(const char* prefix, int index)
{
  return prefix + std::to_string(index);
}

// A parameter of a counted family keeps its own info; the pause switch of
// an output parameter is named after the parameter.
template <class Params>
void ExposeParams(CSkinModel& model, const ISkinModelExposure* exposure, const char* prefix, Params* params,
                  bool poll, bool pauseNamedAfterParam)
{
  // A plug-in without this family of parameters adds nothing.
  if (params == nullptr)
    return;
  for (int index = 0; index < params->GetCount(); ++index)
  {
    const std::string id = Indexed(prefix, index);
    // Skipped entries do not move the others: the number in an identifier stays the position in
    // the collection, so index 3 is "dsp.input3" even when 0 to 2 are not exposed.
    if (!IsShown(exposure, id))
      continue;
    auto* source = params->GetAt(index);
    if (source == nullptr)
      continue;
    // Kept as the read-only base type, which both branches below can provide, so that one pause
    // function serves both.
    ParamForms::ConstTimerProxy* registered = nullptr;
    // Decided at compile time by the pointer type the collection returns: a pointer to const gives
    // a read-only parameter, another one a writable parameter. Only the matching branch is
    // compiled, as the writable proxy could not be built from a const source.
    if constexpr (std::is_const_v<std::remove_pointer_t<decltype(source)>>)
    {
      // The collection hands out read-only access; the proxy only reads the
      // parameter and listens to its events, which need a mutable object.
      auto* proxy = new CConstCaptureParamTimerProxy(const_cast<DataModel::IConstCaptureParam&>(*source),
                                                     model.GetTimerProvider());
      proxy->SetPolling(poll);
      registered = proxy;
      // When the model does not take the parameter, it gets no pause switch either.
      if (!model.AddConstParam(id.c_str(), static_cast<ParamForms::ConstTimerProxy*>(proxy), exposure, 1))
        continue;
    }
    else
    {
      auto* proxy = new CCaptureParamTimerProxy(*source, model.GetTimerProvider());
      proxy->SetPolling(poll);
      registered = proxy;
      // As in the read-only branch: no registration, no pause switch.
      if (!model.AddParam(id.c_str(), static_cast<ParamForms::TimerProxy*>(proxy), exposure, 1))
        continue;
    }
    const std::string pauseId = id + ".paused";
    // The two callers differ only in the displayed name. For "dsp.output0" the switch
    // "dsp.output0.paused" is named "dsp.output0"; for "dsp.input0" it is named
    // "dsp.input0.paused".
    ExposePauseSwitch(model, exposure, pauseId, pauseNamedAfterParam ? id : pauseId, registered);
  }
}

// The getter and setter of an int value, which the value's interfaces
// inherit virtually and so cannot hand out as member pointers of their own.
struct CIntValueAccess
{
  // Plain member functions, so that ExposeWritable can take their addresses as getter and setter.
  int Get() const { return value.GetValue(); }
  void Set(int selected) { value.SetValue(selected); }
  // Borrowed from the connections. The model owns this small object, but not the value behind it.
  Core::TIValue<int>& value;
};

// "Auto", then per selectable configuration its name with the channel
// counts in brackets, or the bare counts when it has no name.
std::string ConfigurationLabels(const Audio::DSP::IProcessInfo& info)
{
  // The order matters, because CEnumToText matches labels to values by position. A configuration
  // named "Stereo" with counts of 2 and 2 gives "Auto;Stereo (2 in-2 out)", and one without a name
  // gives "Auto;2 in-2 out".
  std::string labels = "Auto";
  const auto& configurations = info.GetIOConfigurations();
  for (int index = 0; index < configurations.GetCount(); ++index)
  {
    const Audio::DSP::IIOConfiguration& configuration = *configurations.GetAt(index);
    const char* name = configuration.GetName();
    // An empty name counts as no name, so no label starts with a bare bracket.
    const bool named = name != nullptr && name[0] != '\0';
    labels += ';';
    if (named)
      labels += std::string(name) + " (";
    labels += std::to_string(configuration.GetInputsInfo().GetCount()) + " in-" +
              std::to_string(configuration.GetOutputsInfo().GetCount()) + " out";
    if (named)
      labels += ')';
  }
  return labels;
}

// Exposes the choice of the audio configuration as an integer: -1 for "Auto", otherwise the index
// of the configuration. Both the process information and the selected value are needed, as one
// gives the labels and the range and the other holds the choice.
void ExposeIOConfiguration(Connections& connections, CSkinModel& model, const ISkinModelExposure* exposure, bool poll)
{
  const Audio::DSP::IProcessInfo* info = connections.GetProcessInfo();
  Core::TIValue<int>* selected = connections.GetSelectedIOConfiguration();
  if (info == nullptr || selected == nullptr)
    return;
  // The last index is the count less one: three configurations give the range -1 to 2. With none
  // the range shrinks to -1 alone, which still is valid for the clamp in FillInfo.
  ValueInfo values{"DSP Audio I/O Config", nullptr, -1, info->GetIOConfigurations().GetCount() - 1.0,
                   DataModel::Objects::kInteger};
  values.defaultValue = -1;
  // ExposeWritable makes the same test, but by then the access object and the label text would
  // already have been created for nothing.
  if (!IsShown(exposure, "dsp.audio_io_configuration"))
    return;
  // Owned by the model because the wrapper made below keeps a pointer to it beyond this function.
  auto* access = Own(model, new CIntValueAccess{*selected});
  // The labels are counted from -1, in step with the range: -1 reads "Auto" and 0 reads the first
  // configuration.
  ExposeWritable(model, exposure, "dsp.audio_io_configuration", access, &CIntValueAccess::Get, &CIntValueAccess::Set,
                 &selected->GetValueChangedEvent(), values, poll,
                 new DataModel::Objects::CEnumToText(ConfigurationLabels(*info).c_str(), -1, false));
}

// Exposes the audio format, the connected channels and buses, and the latency. The sources are
// independent: a null one drops its own identifier and leaves the others in place.
void ExposePluginValues(Connections& connections, CSkinModel& model, const ISkinModelExposure* exposure, bool poll)
{
  using DataModel::Objects::kInteger;
  using DataModel::Objects::kReal;
  const Audio::DSP::IProcessInfo* info = connections.GetProcessInfo();
  // Without process information the counts have no known bound.
  const auto bound = [info](auto count) { return info != nullptr ? static_cast<double>(count(*info)) : kLargestInt; };
  const double inputs = bound([](const auto& i) { return i.GetInputsInfo().GetCount(); });
  const double outputs = bound([](const auto& i) { return i.GetOutputsInfo().GetCount(); });
  const double inputBuses = bound([](const auto& i) { return Audio::DSP::GetMaxInputBusesCount(i); });
  const double outputBuses = bound([](const auto& i) { return Audio::DSP::GetMaxOutputBusesCount(i); });
  ExposeConstValue(model, exposure, "dsp.sample_rate", connections.GetSampleRate(),
                   {"Sample Rate", "Hz", 0, kLargestDouble, kReal}, poll);
  ExposeConstValue(model, exposure, "dsp.max_block_size", connections.GetMaxBlockSize(),
                   {"Max Block Size", "samples", 0, kLargestDouble, kReal}, poll);
  ExposeIOConfiguration(connections, model, exposure, poll);
  ExposeConstValue(model, exposure, "dsp.connected_inputs_count", connections.GetConnectedInputsCount(),
                   {"Connected Audio Inputs", nullptr, 0, inputs, kInteger}, poll);
  ExposeConstValue(model, exposure, "dsp.connected_outputs_count", connections.GetConnectedOutputsCount(),
                   {"Connected Audio Outputs", nullptr, 0, outputs, kInteger}, poll);
  ExposeConstValue(model, exposure, "dsp.input_busses_count", connections.GetInputBusesCount(),
                   {"Audio Input Busses", nullptr, 0, inputBuses, kInteger}, poll);
  ExposeConstValue(model, exposure, "dsp.output_busses_count", connections.GetOutputBusesCount(),
                   {"Audio Output Busses", nullptr, 0, outputBuses, kInteger}, poll);
  // The format without decimals keeps the text a whole number of samples, although parameter
  // values are handled as doubles.
  ExposeConstValue(model, exposure, "dsp.latency", connections.GetLatency(),
                   {"Latency", "spl", 0, kLargestInt, kInteger}, poll,
                   new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"));
}
// The registrations of the object kinds, read-only and writable, by the
// info interface of the kind.
template <class IConstXInfo>
struct TObjectKind;
// Each specialisation names the proxy interfaces of its kind and offers Add twice, so that the
// type of the proxy passed decides between the read-only and the writable registration. The
// general template has no body: using a kind without a specialisation does not compile. A new kind
// needs Forms and both overloads.
template <>
struct TObjectKind<DataModel::Objects::IConstStringInfo>
{
  using Forms = StringForms;
  // Passes on the model's answer, which the callers use to decide whether a pause switch follows.
  static bool Add(CSkinModel& model, const char* id, Forms::ConstTimerProxy* proxy, const ISkinModelExposure* filter)
  {
    return model.AddConstString(id, proxy, filter, 1);
  }
  static bool Add(CSkinModel& model, const char* id, Forms::TimerProxy* proxy, const ISkinModelExposure* filter)
  {
    return model.AddString(id, proxy, filter, 1);
  }
};
template <>
struct TObjectKind<DataModel::Objects::IConstCurveInfo>
{
  using Forms = CurveForms;
  static bool Add(CSkinModel& model, const char* id, Forms::ConstTimerProxy* proxy, const ISkinModelExposure* filter)
  {
    return model.AddConstCurve(id, proxy, filter, 1);
  }
  static bool Add(CSkinModel& model, const char* id, Forms::TimerProxy* proxy, const ISkinModelExposure* filter)
  {
    return model.AddCurve(id, proxy, filter, 1);
  }
};
template <>
struct TObjectKind<DataModel::Objects::IConstSurfaceInfo>
{
  using Forms = SurfaceForms;
  static bool Add(CSkinModel& model, const char* id, Forms::ConstTimerProxy* proxy, const ISkinModelExposure* filter)
  {
    return model.AddConstSurface(id, proxy, filter, 1);
  }
  static bool Add(CSkinModel& model, const char* id, Forms::TimerProxy* proxy, const ISkinModelExposure* filter)
  {
    return model.AddSurface(id, proxy, filter, 1);
  }
};
// The one kind for which ExposeInputObjects may use both overloads for the same source, once for
// the read-only form and once for the writable twin.
template <>
struct TObjectKind<DataModel::Objects::IConstCustomPropertyInfo>
{
  using Forms = CustomPropertyForms;
  static bool Add(CSkinModel& model, const char* id, Forms::ConstTimerProxy* proxy, const ISkinModelExposure* filter)
  {
    return model.AddConstCustomProperty(id, proxy, filter, 1);
  }
  static bool Add(CSkinModel& model, const char* id, Forms::TimerProxy* proxy, const ISkinModelExposure* filter)
  {
    return model.AddCustomProperty(id, proxy, filter, 1);
  }
};

// The pause switch of a proxy of the object kinds, as for parameters.
template <class Proxy>
void ExposeObjectPauseSwitch(CSkinModel& model, const ISkinModelExposure* exposure, const std::string& id,
                             Proxy* proxy)
{
  // Filtered by the switch's own identifier, which the callers have already extended by ".paused".
  if (!IsShown(exposure, id))
    return;
  using Wrapper = DataModel::TCaptureValueWrapper<Proxy, IConstParamInfo, CParamInfo, bool, bool>;
  // Getter and setter come from the proxy class, so this works for any kind whose proxy can be
  // paused. The proxy has to be in the model already, because the wrapper keeps a pointer to it.
  auto* wrapper = new Wrapper(proxy, &Proxy::IsTimerPaused, &Proxy::SetTimerPaused);
  // The identifier also serves as the name shown; there is no second name as in ExposePauseSwitch.
  FillInfo(wrapper->GetWritableInfo(), {id.c_str(), nullptr, 0, 1, DataModel::Objects::kBoolean});
  model.AddParam(id.c_str(), static_cast<DataModel::ICaptureParam*>(wrapper), exposure, 1);
}

// The DSP core's output objects of one kind: read-only timer proxies.
template <class IConstXInfo>
void ExposeOutputObjects(CSkinModel& model, const ISkinModelExposure* exposure, const char* prefix,
                         Connections::TOutputs<IConstXInfo>* objects)
{
  if (objects == nullptr)
    return;
  using Proxy = DataModel::TConstCaptureObjectTimerProxy<IConstXInfo>;
  using Registered = typename TObjectKind<IConstXInfo>::Forms::ConstTimerProxy;
  // The count is asked again after each element: the loop follows the
  // collection's current size.
  for (int index = 0; index < objects->GetCount(); ++index)
  {
    const std::string id = Indexed(prefix, index);
    auto* source = objects->GetAt(index);
    // A gap in the collection or an identifier nobody asked for is passed over, and the following
    // objects keep their numbers.
    if (source == nullptr || !IsShown(exposure, id))
      continue;
    auto* proxy = new Proxy(*source, model.GetTimerProvider());
    // The cast picks the read-only overload of Add. An object the model does not take gets no
    // pause switch.
    if (!TObjectKind<IConstXInfo>::Add(model, id.c_str(), static_cast<Registered*>(proxy), exposure))
      continue;
    ExposeObjectPauseSwitch(model, exposure, id + ".paused", proxy);
  }
}

// The DSP core's input objects of one kind: writable timer proxies. A
// custom property whose info says "read_only" is read-only under its own
// identifier, with a writable twin under the identifier and ".rw"; its pause
// switch belongs to the writable twin.
template <class IConstXInfo>
void ExposeInputObjects(CSkinModel& model, const ISkinModelExposure* exposure, const char* prefix,
                        Connections::TInputs<IConstXInfo>* objects)
{
  if (objects == nullptr)
    return;
  using Proxy = DataModel::TCaptureObjectTimerProxy<IConstXInfo>;
  using ConstProxy = DataModel::TConstCaptureObjectTimerProxy<IConstXInfo>;
  using Forms = typename TObjectKind<IConstXInfo>::Forms;
  // Lets only custom properties be asked whether they are read-only; for curves, strings and
  // surfaces the test below is false from the start.
  constexpr bool kMayBeReadOnly = std::is_same_v<IConstXInfo, DataModel::Objects::IConstCustomPropertyInfo>;
  for (int index = 0; index < objects->GetCount(); ++index)
  {
    const std::string id = Indexed(prefix, index);
    auto* source = objects->GetAt(index);
    if (source == nullptr || !IsShown(exposure, id))
      continue;
    // Needed in both cases: it is the object's only proxy or, for a read-only property, the
    // writable twin.
    auto* proxy = new Proxy(*source, model.GetTimerProvider());
    // An ordinary condition, so both branches are compiled for every kind, and TObjectKind must
    // offer both overloads even where this branch is never taken.
    if (kMayBeReadOnly && DataModel::IsReadOnlyObject(source->GetObjectInfo()))
    {
      // A second proxy on the same source. A read-only property at index 3 thus appears as
      // "dsp.input_property3" and, writable, as "dsp.input_property3.rw".
      auto* readOnly = new ConstProxy(*source, model.GetTimerProvider());
      (void)TObjectKind<IConstXInfo>::Add(model, id.c_str(), static_cast<typename Forms::ConstTimerProxy*>(readOnly),
                                          exposure);
      // Handed over whatever the exposure says: the model owns it either way.
      (void)TObjectKind<IConstXInfo>::Add(model, (id + ".rw").c_str(), static_cast<typename Forms::TimerProxy*>(proxy),
                                          exposure);
    }
    else if (!TObjectKind<IConstXInfo>::Add(model, id.c_str(), static_cast<typename Forms::TimerProxy*>(proxy),
                                            exposure))
      continue;
    // The cast gives the switch the same wrapper type that the output objects use.
    ExposeObjectPauseSwitch(model, exposure, id + ".paused", static_cast<ConstProxy*>(proxy));
  }
}

// Goes through the four kinds of DSP objects, inputs and outputs in turn. The direction is the DSP
// core's: the skin can write the inputs, while the outputs are only shown. A collection that is
// null is passed over by the helper.
void ExposeDSPObjects(Connections& connections, CSkinModel& model, const ISkinModelExposure* exposure)
{
  ExposeInputObjects(model, exposure, "dsp.input_curve", connections.GetInputCurves());
  ExposeOutputObjects(model, exposure, "dsp.output_curve", connections.GetOutputCurves());
  ExposeInputObjects(model, exposure, "dsp.input_string", connections.GetInputStrings());
  ExposeOutputObjects(model, exposure, "dsp.output_string", connections.GetOutputStrings());
  ExposeInputObjects(model, exposure, "dsp.input_surface", connections.GetInputSurfaces());
  ExposeOutputObjects(model, exposure, "dsp.output_surface", connections.GetOutputSurfaces());
  ExposeInputObjects(model, exposure, "dsp.input_property", connections.GetInputCustomProperties());
  ExposeOutputObjects(model, exposure, "dsp.output_property", connections.GetOutputCustomProperties());
}

// The model value of a setting's type. A type is chosen only by a number in
// its range: anything else is refused before it becomes an integer.
struct CMIDICCTypeAccess
{
  // A double and not the enumeration, because the wrapper built in ExposeCCSetting uses one type
  // for reading and writing. The setter can then look at the number as it was written.
  double Get() const { return static_cast<double>(setting.GetType()); }
  // The answer is dropped, so a writer is not told when its number was refused.
  void Set(double value) { (void)Audio::Plugin::SetMIDICCTypeFromValue(setting, value); }
  // Borrowed: the setting belongs to the MIDI controller and must outlive this object.
  Audio::Plugin::IMIDICCSetting& setting;
};

// The six objects of one CC setting; P is the name of its parameter. Each
// runs the side's command (when given) on every notification of its proxy.
void ExposeCCSetting(CSkinModel& model, const ISkinModelExposure* exposure, const std::string& prefix,
                     Audio::Plugin::IMIDICCSetting& setting, const IConstParamInfo* param, Core::ICommand* command)
{
  using Setting = Audio::Plugin::IMIDICCSetting;
  using DataModel::Objects::kBoolean;
  using DataModel::Objects::kInteger;
  // Without a parameter or without a name the prefix is empty, and the names below consist of
  // their endings alone.
  const std::string name = param != nullptr && param->GetName() != nullptr ? param->GetName() : "";
  // One event for all six objects: a change to any part of the setting notifies each of their
  // proxies.
  Core::IEventProvider* changed = &setting.GetChangedEvent();
  // The shared path of the six objects. The wrapper uses the getter's type for the setter too, so
  // the two functions passed in must agree on it. With copyOf the info is copied from the
  // parameter, and from values only the name is used.
  const auto publish = [&](const std::string& id, auto* owner, auto getter, auto setter, const ValueInfo& values,
                           DataModel::Objects::IParamValueToText* text, const IConstParamInfo* copyOf) {
    // Frees the text when the identifier is not exposed.
    std::unique_ptr<DataModel::Objects::IParamValueToText> ownedText(text);
    if (!IsShown(exposure, id))
      return;
    using Owner = std::remove_pointer_t<decltype(owner)>;
    using TGet = decltype((owner->*getter)());
    using Wrapper = DataModel::TCaptureValueWrapper<Owner, IConstParamInfo, CParamInfo, TGet, TGet>;
    auto* wrapper = Own(model, new Wrapper(owner, getter, setter, changed));
    CParamInfo& info = wrapper->GetWritableInfo();
    if (copyOf != nullptr)
      info.CopyFrom(*copyOf);
    else
      FillInfo(info, values);
    // Has to follow CopyFrom, so that the copied info ends up with the setting's own name, such as
    // "Cutoff min" for a parameter named "Cutoff".
    info.SetName(values.name);
    if (ownedText != nullptr)
      info.SetValueToText(ownedText.release(), true);
    auto* proxy = new CCaptureParamTimerProxy(*wrapper, model.GetTimerProvider());
    // These proxies poll although they have an event, and whatever was chosen for pollValues.
    proxy->SetPolling(true);
    // The command is tied to the proxy's event, not to the setting's, and only once the model has
    // taken the parameter. The helper that makes the connection is owned by the model, so the link
    // lasts as long as the model keeps it; the command itself is not owned here.
    if (model.AddParam(id.c_str(), static_cast<ParamForms::TimerProxy*>(proxy), exposure, 1) && command != nullptr)
      model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CCallbackHelper>(
          new CoreUtilities::CCallbackHelper(proxy->GetValueChangedEvent(), command)));
  };
  // Makes a new text at each call, because each info takes over the one it is given and two infos
  // must not share it.
  const auto number = [] { return new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"); };
  // Kept in local strings because ValueInfo holds bare pointers, which must stay valid through the
  // publish calls below.
  const std::string channelName = name + " Channel", typeName = name + " Ctrl Type", ccName = name + " Ctrl #",
                    minName = name + " min", maxName = name + " max", enabledName = name + " Enabled";
  publish(prefix + ".channel", &setting, &Setting::GetChannel, &Setting::SetChannel,
          {channelName.c_str(), nullptr, 0, 16, kInteger}, number(), nullptr);
  // Created whatever the exposure says and owned by the model, since the wrapper for ".type" would
  // keep pointing at it.
  auto* type = Own(model, new CMIDICCTypeAccess{setting});
  // Types are counted from 0, so the largest value is the count less one.
  publish(prefix + ".type", type, &CMIDICCTypeAccess::Get, &CMIDICCTypeAccess::Set,
          {typeName.c_str(), nullptr, 0, Setting::kTypeCount - 1.0, kInteger},
          new DataModel::Objects::CEnumToText(Audio::Plugin::GetMIDICCTypeNames(), 0, false), nullptr);
  publish(prefix + ".cc", &setting, &Setting::GetNumber, &Setting::SetNumber,
          {ccName.c_str(), nullptr, 0, 16383, kInteger}, number(), nullptr);
  // The limits are given in the parameter's own terms, with its info copied. The range 0 to 1
  // written here applies only when the setting has no parameter.
  publish(prefix + ".min", &setting, &Setting::GetMin, &Setting::SetMin, {minName.c_str(), nullptr, 0, 1, DataModel::Objects::kReal},
          nullptr, param);
  publish(prefix + ".max", &setting, &Setting::GetMax, &Setting::SetMax, {maxName.c_str(), nullptr, 0, 1, DataModel::Objects::kReal},
          nullptr, param);
  publish(prefix + ".enabled", &setting, &Setting::IsMIDIEnabled, &Setting::SetMIDIEnabled,
          {enabledName.c_str(), nullptr, 0, 1, kBoolean}, Labels("Off;On"), nullptr);
}

template <class Params>
const IConstParamInfo* ParamInfoAt(Params* params, int index)
{
  // Settings and parameters are matched by index alone, and there may be more settings than
  // parameters. Null then tells ExposeCCSetting to use an empty name and its own ranges.
  if (params == nullptr || index >= params->GetCount() || params->GetAt(index) == nullptr)
    return nullptr;
  return &params->GetAt(index)->GetInfo();
}

// The last message behind its timer proxy: the proxy is made whenever the
// controller is there, "midi.last_message" (its refresh time) without an
// exposure test, its channel and number when exposed.
void ExposeLastMessage(Audio::Plugin::IMIDIController& controller, CSkinModel& model,
                       const ISkinModelExposure* exposure)
{
  // The proxy's constructor takes the timer provider by reference, so without one nothing about
  // the last message can be exposed.
  if (model.GetTimerProvider() == nullptr)
    return;
  auto* proxy = Own(model, new Audio::Plugin::CConstMIDICCMessageTimerProxy(controller.GetLastMessage(),
                                                                            *model.GetTimerProvider()));
  auto* object = new Runtime::CDynamicObject();
  using CHolder = Core::TOwnership<Core::IRefreshTime>;
  // Borrowed, because Own has already given the proxy to the model; a second owner would destroy
  // it twice.
  object->AddInterface(new CHolder(proxy, CHolder::Borrowed), Ids::kIRefreshTime);
  (void)model.GetObjects().AddObject("midi.last_message", object, /*owned=*/true);
  using Message = Audio::Plugin::IConstMIDICCMessage;
  using Wrapper = DataModel::TConstCaptureValueWrapper<Message, IConstParamInfo, CParamInfo, int>;
  const auto publish = [&](const char* id, int (Message::*getter)() const, const ValueInfo& values) {
    if (!IsShown(exposure, id))
      return;
    // Reads from the proxy and listens to the proxy's event, so the value and its notification
    // come from the same object. No second timer proxy is put in front.
    auto* wrapper = new Wrapper(static_cast<Message*>(proxy), getter, &proxy->GetChangedEvent());
    FillInfo(wrapper->GetWritableInfo(), values);
    model.AddConstParam(id, static_cast<const DataModel::IConstCaptureParam*>(wrapper), exposure, 1);
  };
  publish("midi.last_message.channel", &Message::GetChannel, {"Channel", nullptr, 1, 16, DataModel::Objects::kInteger});
  publish("midi.last_message.cc", &Message::GetNumber, {"CC", nullptr, 0, 127, DataModel::Objects::kInteger});
}

void ExposeMIDI(Connections& connections, CSkinModel& model, const ISkinModelExposure* exposure,
                Core::ICommand* inputSettingsCommand, Core::ICommand* outputSettingsCommand)
{
  // Without a controller there are neither settings nor a last message, whatever else the
  // connections offer.
  Audio::Plugin::IMIDIController* controller = connections.GetMIDIController();
  if (controller == nullptr)
    return;
  const DataModel::IConstObjectInfo* info = connections.GetMIDIControllerInfo();
  // The metadata needs both the controller's info and an exposed identifier. The cast is there
  // because the model's function takes a factory that is not const, while the info hands out a
  // const one.
  if (info != nullptr && IsShown(exposure, "dsp.controller"))
    (void)model.AddMetadataObjects(
        "dsp.controller", const_cast<Runtime::IClonableNamedObjectsFactory*>(info->GetMetadata()), exposure);
  ExposeLastMessage(*controller, model, exposure);
  // Setting 2 appears under "midi.input2", followed by ".channel", ".type" and so on, and takes
  // its name from input parameter 2. A null setting leaves a gap in the numbers.
  auto& inputs = controller->GetInputCCSettings();
  for (int index = 0; index < inputs.GetCount(); ++index)
    if (auto* setting = inputs.GetAt(index))
      ExposeCCSetting(model, exposure, Indexed("midi.input", index), *setting,
                      ParamInfoAt(connections.GetInputParams(), index), inputSettingsCommand);
  // The same for the outputs, with the output parameters and the command of the output side.
  auto& outputs = controller->GetOutputCCSettings();
  for (int index = 0; index < outputs.GetCount(); ++index)
    if (auto* setting = outputs.GetAt(index))
      ExposeCCSetting(model, exposure, Indexed("midi.output", index), *setting,
                      ParamInfoAt(connections.GetOutputParams(), index), outputSettingsCommand);
}
} // namespace

// The one entry point. The flag pollValues reaches the plug-in's values, the engine, the transport
// and the parameters; the CPU load and the CC settings poll in any case. The two commands matter
// only to the CC settings, and either may be null. Because the exposure filters while objects are
// being registered, it must be complete before this call.
void ExposePluginObjects(Connections& connections, CSkinModel& model, const ISkinModelExposure* exposure,
                         Core::ICommand* inputSettingsCommand, Core::ICommand* outputSettingsCommand, bool pollValues)
{
  ExposePluginValues(connections, model, exposure, pollValues);
  ExposeDSPState(connections.GetDSPStatePropertyFactory(), model, exposure);
  ExposeCpuLoad(connections.GetCpuMeter(), model, exposure);
  ExposeEngine(connections.GetEngineControl(), model, exposure, pollValues);
  // The transport comes as a reference out of the engine control, so the engine has to exist
  // before it can be asked for.
  if (connections.GetEngineControl() != nullptr)
    ExposeTransport(connections.GetEngineControl()->GetTransportControl(), model, exposure, pollValues);
  // The last argument chooses the name of the pause switch: the outputs use the parameter's
  // identifier, the inputs the switch's own. Private parameters differ from the others only in
  // their prefix.
  ExposeParams(model, exposure, "dsp.input", connections.GetInputParams(), pollValues, false);
  ExposeParams(model, exposure, "dsp.private_input", connections.GetPrivateInputParams(), pollValues, false);
  ExposeParams(model, exposure, "dsp.output", connections.GetOutputParams(), pollValues, true);
  ExposeParams(model, exposure, "dsp.private_output", connections.GetPrivateOutputParams(), pollValues, true);
  ExposeDSPObjects(connections, model, exposure);
  ExposeMIDI(connections, model, exposure, inputSettingsCommand, outputSettingsCommand);
}

} // namespace Korva::AppEngine

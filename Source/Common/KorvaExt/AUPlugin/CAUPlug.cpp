/*
 * Runs a plug-in core as an Audio Unit. The constructor builds the plug-in, its elements and
 * parameter adapters and starts a timer; Initialize then chooses an I/O configuration and Prepare
 * starts the processor on it, which rendering requires. The first bus rendered for a sample time
 * binds the host's buffers to the core's streams and processes one block, and further buses of
 * that time only get their buffers finished. Hosts see parameters as normalized values and the
 * processor takes plain ones, with the adapters converting. Parameter 0 is the bypass, and output
 * parameters follow all inputs.
 */
#include "KorvaExt/AUPlugin/CAUPlug.h"
#include "Korva/System/Threads/CThread.h"

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/SortMIDIEvents.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/Plugin/MIDI/SysExPieces.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/DataModel/Objects/Params/EParamType.h"
#include "Korva/DataModel/Objects/Params/CDynamicUnit.h"
#include "Korva/DataModel/Objects/Text/IParamValueToText.h"
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"
#include "Korva/Serialization/History/CIncrementalHistoryManager.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/System/Threads/CWorkGroupRef.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "KorvaExt/AUPlugin/AUIOConfigurations.h"
#include "KorvaExt/AUPlugin/AUVersion.h"
#include "KorvaExt/AUPlugin/CAUMIDITarget.h"
#include "KorvaExt/AUPlugin/CAUTransportInfo.h"
#include "KorvaExt/AUPlugin/TAUPlugElement.h"
#include "Platform/AudioUnit/AUEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace KorvaExt::AUPlugin {
using namespace AU;
using Korva::Audio::DSP::IIOConfiguration;
using Korva::Audio::MIDI::CMIDIEvent;
using Korva::Audio::Plugin::CAudioPluginFromCore;
using Korva::Audio::Plugin::CAudioPluginInternals;
using Korva::Audio::Plugin::CHostParamAdapter;
using Korva::Audio::Plugin::CPluginExtensionRequests;

namespace {
constexpr const char* kStateRootName = "Preset";
constexpr const char* kMIDIOutputName = "MIDI Out";
// Flags that every parameter carries. ValuesHaveStrings sends hosts to the string properties,
// which HandleOwnProperty answers.
constexpr uint32_t kBaseParameterFlags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_CanRamp |
                                         kAudioUnitParameterFlag_IsHighResolution |
                                         kAudioUnitParameterFlag_ValuesHaveStrings;

// The block's events as the core reads them.
class CEventsView : public Korva::Containers::IConstVector<Korva::Audio::MIDI::IConstMIDIEvent>
{
public:
  explicit CEventsView(const Korva::Core::Array<CMIDIEvent>& events) : m_events(events) {}
  int GetCount() const override { return m_events.GetSize(); }
  // The pointer leads into the unit's own event array, so it is valid only until that array
  // changes. ProcessCoreBlock empties the array only after the core has returned.
  const Korva::Audio::MIDI::IConstMIDIEvent* GetAt(int index) const override { return &m_events[index]; }

private:
  const Korva::Core::Array<CMIDIEvent>& m_events;
};

// A processor without output parameters may return null, which counts as none.
int CountOutputs(const Korva::Audio::Plugin::IAudioProcessor& processor)
{
  const auto* outputs = processor.GetConstOutputParameters();
  return outputs != nullptr ? outputs->GetCount() : 0;
}

void ReportError(const char* what, const char* detail)
{
  Korva::System::AddThreadLogMessage(Korva::Core::IMessageLog::kError, (std::string("AU plug-in: ") + what + ": " + detail).c_str());
}

// A stream over a host channel of an AudioBuffer.
void BindHostChannel(Korva::Audio::DSP::CAudioStream& stream, const AudioBuffer& buffer, uint32_t channel,
                     uint32_t frames, bool silent)
{
  // Offset and stride let one stream walk an interleaved buffer: channel 1 of a stereo buffer gets
  // offset 1 and stride 2, while a buffer holding one channel gets offset 0 and stride 1.
  stream.SetBuffer(static_cast<float*>(buffer.mData));
  stream.SetOffset(static_cast<int>(channel));
  stream.SetStride(static_cast<int>(buffer.mNumberChannels));
  stream.SetSize(static_cast<int>(frames));
  stream.SetSilent(silent);
}

// With stride 0 every frame reads the same float, so silence of any length needs no buffer. Only
// input streams may be bound this way, because a write would spoil the zero for all of them.
void BindZero(Korva::Audio::DSP::CAudioStream& stream, float& zero, uint32_t frames)
{
  stream.SetBuffer(&zero);
  stream.SetOffset(0);
  stream.SetStride(0);
  stream.SetSize(static_cast<int>(frames));
  stream.SetSilent(true);
}

// With stride 1 the scratch must hold at least the given number of frames, which SizeStreams
// provides up to the maximum slice. With stride 0 all frames fall on its first float.
void BindScratch(Korva::Audio::DSP::CAudioStream& stream, std::vector<float>& scratch, uint32_t frames, int stride)
{
  stream.SetBuffer(scratch.data());
  stream.SetOffset(0);
  stream.SetStride(stride);
  stream.SetSize(static_cast<int>(frames));
  stream.SetSilent(false);
}

} // namespace

// The processor and the extension are taken from the plug-in, so m_plugin has to be initialised
// before them. Members are initialised in the order of their declaration, not of this list.
CAUPlug::CAUPlug(const AudioComponentDescription& description,
                 const Korva::Audio::Plugin::PluginCreationRecord& record, bool hasExtraMonoLayout,
                 const std::string& hostExecutable)
    : CAUBase(description, 1, 1),
      m_plugin(std::make_unique<CAudioPluginFromCore>(std::make_unique<CAudioPluginInternals>(record, "AU"))),
      m_processor(m_plugin->GetAudioProcessor()), m_hasExtraMonoLayout(hasExtraMonoLayout),
      m_hostIsLive(IsHostLive(hostExecutable)), m_extension(*m_plugin)
{
  // The layout tags have to be filled before the elements are created, as CreateElement passes
  // them on.
  if (m_hostIsLive)
  {
    m_inputLayoutTags = {kAudioChannelLayoutTag_UseChannelDescriptions};
    m_outputLayoutTags = {kAudioChannelLayoutTag_UseChannelDescriptions};
  }
  // Elements are created in this body because a virtual call made by the base constructor would
  // not reach this class's CreateElement.
  CreateElements();
  const auto& info = m_processor.GetProcessInfo();
  // Both scopes get the largest bus count of any configuration, so whichever one is chosen later
  // finds an element for each of its buses.
  SetBusCount(kAudioUnitScope_Input, static_cast<uint32_t>(GetMaxInputBusesCount(info)));
  SetBusCount(kAudioUnitScope_Output, static_cast<uint32_t>(GetMaxOutputBusesCount(info)));
  SetElementFormatsFromDefault();
  // In-place rendering needs a single bus on each side and equal channel counts, so that each
  // output channel has an input channel to overwrite.
  SetProcessesInPlace(GetInputCount() == 1 && GetOutputCount() == 1 &&
                      info.GetInputsInfo().GetCount() == info.GetOutputsInfo().GetCount());

  auto& params = m_processor.GetParameters();
  // The processor's list holds inputs first and outputs last, so an index of m_inputCount or more
  // means an output parameter throughout this class.
  m_outputCount = CountOutputs(m_processor);
  m_inputCount = params.GetCount() - m_outputCount;
  UseIndexedParameters(static_cast<uint32_t>(params.GetCount()));
  for (int i = 0; i < params.GetCount(); ++i)
  {
    m_adapters.push_back(std::make_unique<CHostParamAdapter>(i, *params.GetAt(i), nullptr, *this,
                                                             /*input=*/true));
    // The qualified call only stores the value for the host. The overriding SetParameter would
    // treat it as a change coming from the host.
    CAUBase::SetParameter(static_cast<AudioUnitParameterID>(i), kAudioUnitScope_Global, 0,
                          static_cast<float>(m_adapters.back()->GetNormalized()), 0);
  }
  CHostParamAdapter::SetCoreDisplayInfos(m_adapters, m_plugin->GetInternals().GetCore(), m_inputCount);
  {
    const Korva::Core::CScopedLock guard(m_flushLock);
    // One flag per adapter, since the gesture methods index this list by parameter without a range
    // check.
    m_openGestures.assign(m_adapters.size(), false);
  }

  m_channelList = MakeChannelList(info, description.componentType, hasExtraMonoLayout);
  // HandleMIDIEvent and AppendSysExPieces stay within this capacity, so collecting events does not
  // grow the array.
  m_events.SetCapacity(kReservedEvents);
  // The core's MIDI out is filled on the render thread, which never
  // allocates.
  m_coreMIDIOutput.SetFixedCapacity(true);
  m_latency.store(m_processor.GetLatency());
  m_tail.store(m_processor.GetTailSize());
  SizeStreams();
  // Started last, because OnTimer uses the adapters and gesture flags set up above.
  m_loop.Get()->AddTimer(kTimerPeriodMs, &m_timer);
}

CAUPlug::~CAUPlug()
{
  // Teardown runs against the order of construction. The timer goes first so that OnTimer cannot
  // meet cleared adapters, and the adapters go before the plug-in whose parameters they refer to.
  // The extension's lock is released while the plug-in still exists. The timer is a member, so the
  // loop must not delete it.
  m_loop.Get()->RemoveTimer(&m_timer, /*deleteIt=*/false);
  m_adapters.clear();
  m_extension.ReleaseHeldLock();
  m_plugin.reset();
}

void CAUPlug::SetElementFormatsFromDefault()
{
  const IIOConfiguration& configuration = GetDefaultIOConfiguration(m_processor.GetProcessInfo());
  // The totals serve only a configuration without bus descriptions. Otherwise element 0 takes the
  // first bus alone: with a main and a side bus of 2 channels each the total is 4, but the element
  // gets 2.
  int inputs = configuration.GetInputsInfo().GetCount();
  int outputs = configuration.GetOutputsInfo().GetCount();
  if (configuration.GetInputBusesInfo().GetCount() > 0)
    inputs = GetInputBusChannelsCount(configuration, 0);
  if (configuration.GetOutputBusesInfo().GetCount() > 0)
    outputs = GetOutputBusChannelsCount(configuration, 0);
  // An instrument with 0 inputs and 2 outputs ends up with 2 and 2 here, so no main element is
  // left with zero channels.
  CompleteChannelsPair(inputs, outputs);
  Input(0).ChangeNumberChannels(static_cast<uint32_t>(inputs));
  Output(0).ChangeNumberChannels(static_cast<uint32_t>(outputs));
  // Further buses keep their own counts. Their elements exist because the constructor set the bus
  // counts before calling this method.
  for (int b = 1; b < GetInputBusesCount(configuration); ++b)
    Input(static_cast<uint32_t>(b)).ChangeNumberChannels(static_cast<uint32_t>(GetInputBusChannelsCount(configuration, b)));
  for (int b = 1; b < GetOutputBusesCount(configuration); ++b)
    Output(static_cast<uint32_t>(b))
        .ChangeNumberChannels(static_cast<uint32_t>(GetOutputBusChannelsCount(configuration, b)));
}

// Takes the part after the last slash, or the whole path without one, and tests only its
// beginning: "/a/b/Live 1" matches, "/Live/other" does not.
bool CAUPlug::IsHostLive(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.starts_with("Live") || name.starts_with("live");
}

std::unique_ptr<CAUElement> CAUPlug::CreateElement(AudioUnitScope scope, AudioUnitElement element)
{
  // Only in that host do input and output elements get the class's own kinds, which carry the
  // layout tags. The tag lists are members of this unit.
  if (m_hostIsLive && scope == kAudioUnitScope_Input)
    return std::make_unique<CAUPlugInputElement>(m_inputLayoutTags);
  if (m_hostIsLive && scope == kAudioUnitScope_Output)
    return std::make_unique<CAUPlugOutputElement>(m_outputLayoutTags);
  return CAUBase::CreateElement(scope, element);
}

uint32_t CAUPlug::Version()
{
  // Once per loaded module, as the host expects one version per component.
  static const uint32_t number = ParseAUVersionNumber(m_plugin->GetProductInfo().GetVersion());
  return number;
}

// ---- Initialisation ----

int CAUPlug::ChooseConfiguration()
{
  // Elements are listed in bus order, because the selection treats element 0 as the main bus.
  SElementChannels elements;
  for (uint32_t i = 0; i < GetInputCount(); ++i)
    elements.inputs.push_back(static_cast<int>(GetInput(i)->GetNumberOfChannels()));
  for (uint32_t i = 0; i < GetOutputCount(); ++i)
    elements.outputs.push_back(static_cast<int>(GetOutput(i)->GetNumberOfChannels()));
  // Without a published channel list the host was promised no other counts, so only an exact match
  // is accepted.
  return SelectIOConfiguration(m_processor.GetProcessInfo(), elements, m_channelList.empty());
}

void CAUPlug::Prepare(int index)
{
  // Only channels that exist both in the configuration and on the host's elements are announced to
  // the processor.
  const SHostChannels channels = CountHostChannels(m_processor.GetProcessInfo(), index,
                                                   static_cast<int>(GetInputCount()),
                                                   static_cast<int>(GetOutputCount()));
  Korva::Audio::Plugin::ProcessingSettings settings;
  // The constructor already loaded the initial state; a host's restored
  // state must survive the preparation.
  settings.resetToDefaults = false;
  settings.maxBlockSize = static_cast<int>(GetMaxFramesPerSlice());
  settings.changeSlots = 1;
  settings.ioConfigurationIndex = index;
  settings.inputChannels = channels.inputs;
  settings.outputChannels = channels.outputs;
  settings.final = m_offline;
  // A processor that is already running is stopped before it gets new settings. On the first call
  // there is nothing to stop.
  if (m_prepared)
    m_processor.Stop();
  m_processor.Initialize(settings, GetSampleRate());
  m_processor.Reset();
  m_processor.Start();
  // Set before SizeStreams, which sizes the streams for the current configuration.
  m_configuration = index;
  m_prepared = true;
  ++m_preparations;
  // Runs after GetMaxFramesPerSlice was passed on as the block size, so scratch and processor
  // agree on the longest block.
  SizeStreams();
  // Read again because a new configuration, sample rate or offline mode may change both values.
  m_latency.store(m_processor.GetLatency());
  m_tail.store(m_processor.GetTailSize());
}

OSStatus CAUPlug::Initialize()
{
  // ChangeStreamFormat checks each direction alone, so the pair is checked here. With 1/1 and 2/2
  // listed, 1 input and 2 outputs each pass there, but together they are refused here.
  if (!m_channelList.empty())
  {
    const int inputs = GetInputCount() > 0 ? static_cast<int>(GetInput(0)->GetNumberOfChannels()) : 0;
    const int outputs = GetOutputCount() > 0 ? static_cast<int>(GetOutput(0)->GetNumberOfChannels()) : 0;
    const bool listed = std::any_of(m_channelList.begin(), m_channelList.end(), [&](const AUChannelInfo& entry) {
      return entry.inChannels == inputs && entry.outChannels == outputs;
    });
    if (!listed)
      return kAudioUnitErr_FormatNotSupported;
  }
  const int index = ChooseConfiguration();
  // Refused before Prepare, so a running processor and the current streams stay as they were.
  if (index < 0)
    return kAudioUnitErr_FormatNotSupported;
  Prepare(index);
  NameElements();
  return noErr;
}

// Binding and finishing both ask here, so they agree on the same buses. A negative index falls
// back to the default configuration.
const IIOConfiguration& CAUPlug::CurrentConfiguration() const
{
  const auto& info = m_processor.GetProcessInfo();
  return m_configuration >= 0 ? GetIOConfigurationAt(info, m_configuration) : GetDefaultIOConfiguration(info);
}

void CAUPlug::SizeStreams()
{
  const IIOConfiguration& configuration = CurrentConfiguration();
  const size_t inputs = static_cast<size_t>(configuration.GetInputsInfo().GetCount());
  const size_t outputs = static_cast<size_t>(configuration.GetOutputsInfo().GetCount());
  // This allocates, so it is called from the constructor and Prepare and not while rendering.
  m_inputStreams.resize(inputs);
  m_outputStreams.resize(outputs);
  m_scratch.resize(outputs);
  for (auto& buffer : m_scratch)
    buffer.assign(GetMaxFramesPerSlice(), 0.0f);
  // The views hold pointers into the stream vectors, and resizing may move the streams, so the
  // pointers are collected anew each time.
  m_inputView.items.clear();
  m_outputView.items.clear();
  for (auto& stream : m_inputStreams)
    m_inputView.items.push_back(&stream);
  for (auto& stream : m_outputStreams)
    m_outputView.items.push_back(&stream);
}

void CAUPlug::NameElements()
{
  const IIOConfiguration& configuration = CurrentConfiguration();
  // An element with a bus description takes the bus's name, empty when that is null. Without one,
  // element 0 is "Main" and the others are "Not Used", which happens when another configuration
  // has more buses than the current one.
  const auto name = [](const Korva::Containers::IConstVector<Korva::Audio::DSP::IBusInfo>& buses, uint32_t element) {
    if (element < static_cast<uint32_t>(buses.GetCount()))
    {
      const char* text = buses.GetAt(static_cast<int>(element))->GetName();
      return std::string(text != nullptr ? text : "");
    }
    return std::string(element == 0 ? "Main" : "Not Used");
  };
  for (uint32_t i = 0; i < GetInputCount(); ++i)
    GetInput(i)->SetName(name(configuration.GetInputBusesInfo(), i));
  for (uint32_t i = 0; i < GetOutputCount(); ++i)
    GetOutput(i)->SetName(name(configuration.GetOutputBusesInfo(), i));
}

OSStatus CAUPlug::Reset(AudioUnitScope, AudioUnitElement)
{
  // The processor has only one reset, so scope and element make no difference.
  m_processor.Reset();
  return noErr;
}

double CAUPlug::GetLatency()
{
  const double rate = GetSampleRate();
  // The core counts latency in samples and the host wants seconds: 480 samples at 48000 Hz are
  // 0.01. A rate of 0 gives 0 rather than a division by zero.
  return rate > 0.0 ? m_latency.load() / rate : 0.0;
}

double CAUPlug::GetTailTime()
{
  const double rate = GetSampleRate();
  const int tail = m_tail.load();
  // A negative tail is the core's sign for one that does not end. An unknown sample rate is
  // answered the same way.
  return (tail < 0 || rate <= 0.0) ? kInfiniteTailSeconds : tail / rate;
}

uint32_t CAUPlug::SupportedNumChannels(const AUChannelInfo** list)
{
  // With an empty list the pointer is left untouched and the count is 0. Otherwise the host reads
  // the unit's own list, which the constructor filled.
  if (list != nullptr && !m_channelList.empty())
    *list = m_channelList.data();
  return static_cast<uint32_t>(m_channelList.size());
}

OSStatus CAUPlug::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                     const AudioStreamBasicDescription& previous,
                                     const AudioStreamBasicDescription& format)
{
  if (scope == kAudioUnitScope_Input || scope == kAudioUnitScope_Output)
  {
    const bool input = scope == kAudioUnitScope_Input;
    const int channels = static_cast<int>(format.mChannelsPerFrame);
    if (!m_channelList.empty())
    {
      // Only the direction being changed is compared, since the host sets the two sides one after
      // the other and the second may still have its old count.
      const bool listed = std::any_of(m_channelList.begin(), m_channelList.end(), [&](const AUChannelInfo& entry) {
        return (input ? entry.inChannels : entry.outChannels) == channels;
      });
      if (!listed)
        return kAudioUnitErr_FormatNotSupported;
    }
    else
    {
      // Without a list the element must be one of the default configuration's buses and keep
      // exactly that bus's channel count.
      const IIOConfiguration& configuration = GetDefaultIOConfiguration(m_processor.GetProcessInfo());
      const int buses = input ? GetInputBusesCount(configuration) : GetOutputBusesCount(configuration);
      const int expected = input ? GetInputBusChannelsCount(configuration, static_cast<int>(element))
                                 : GetOutputBusChannelsCount(configuration, static_cast<int>(element));
      if (static_cast<int>(element) >= buses || channels != expected)
        return kAudioUnitErr_FormatNotSupported;
    }
    // A layout set for the old count no longer describes the channels.
    CAUElement* target = input ? static_cast<CAUElement*>(GetInput(element)) : GetOutput(element);
    if (target != nullptr && previous.mChannelsPerFrame != format.mChannelsPerFrame)
      (void)target->RemoveAudioChannelLayout();
  }
  // The base applies the format only after the checks above have accepted it.
  return CAUBase::ChangeStreamFormat(scope, element, previous, format);
}

// ---- Properties ----

OSStatus CAUPlug::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                  uint32_t& size, bool& writable)
{
  if (scope != kAudioUnitScope_Global)
    return CAUBase::GetPropertyInfo(id, scope, element, size, writable);
  writable = false;
  const uint32_t parameters = static_cast<uint32_t>(m_adapters.size());
  switch (id)
  {
  case kAudioUnitProperty_ParameterStringFromValue:
    // For the two string properties the element is a parameter index, so an element past the last
    // parameter is refused.
    if (element >= parameters)
      return kAudioUnitErr_InvalidElement;
    size = sizeof(AudioUnitParameterStringFromValue);
    return noErr;
  case kAudioUnitProperty_ParameterValueFromString:
    if (element >= parameters)
      return kAudioUnitErr_InvalidElement;
    size = sizeof(AudioUnitParameterValueFromString);
    return noErr;
  case kAudioUnitProperty_OfflineRender:
    size = sizeof(uint32_t);
    writable = true;
    return noErr;
  case kAudioUnitProperty_MIDIOutputCallbackInfo:
    // The value is a C++ vector, not plain bytes: HandleOwnProperty assigns to it, so the caller's
    // data must point at a constructed vector of strings.
    size = sizeof(std::vector<std::string>);
    return noErr;
  case kAudioUnitProperty_MIDIOutputCallback:
    size = sizeof(AUMIDIOutputCallbackStruct);
    writable = true;
    return noErr;
  case kMusicDeviceProperty_InstrumentCount:
    size = sizeof(uint32_t);
    return noErr;
  case kEditorProperty:
    size = sizeof(void*);
    return noErr;
  case kAudioUnitProperty_RenderContextObserver:
    size = sizeof(AURenderContextObserver);
    return noErr;
  case kExtensionIdentification:
    size = sizeof(uint32_t);
    return noErr;
  default:
    break;
  }
  if (id >= kExtensionRequestFirst && id <= kExtensionRequestLast)
  {
    CPluginExtensionRequests::SRequestInfo request;
    if (!CPluginExtensionRequests::GetRequestInfo(static_cast<int32_t>(id - kExtensionRequestFirst), request))
      return kAudioUnitErr_InvalidProperty;
    // A request without data still reports one byte, so that its size is never 0. Its handler is
    // later called with size -1 and no data.
    size = request.size > 0 ? static_cast<uint32_t>(request.size) : 1;
    // A request that carries no data and cannot be read is a plain command, which a host triggers
    // by setting it.
    writable = request.writable || (request.size == 0 && !request.readable);
    return noErr;
  }
  return CAUBase::GetPropertyInfo(id, scope, element, size, writable);
}

void CAUPlug::ObserveRenderContext(const AudioUnitRenderContext* context)
{
  // The context serves only as a sign that there is one. The work group is taken from the calling
  // thread, so this must run on the render thread.
  if (context == nullptr)
    return;
  // The grid's rows run on the worker pool: its threads join the work group
  // of the host's render thread (none on Linux).
  Korva::System::CWorkerThreadsPool::GetDefaultPool().SetWorkGroup(Korva::System::CWorkGroupRef::GetCurrent());
}

OSStatus CAUPlug::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data)
{
  if (scope != kAudioUnitScope_Global)
    return CAUBase::GetProperty(id, scope, element, data);
  const OSStatus own = HandleOwnProperty(id, element, data);
  // InvalidProperty is the sign that the property is not this class's own, and only then is the
  // base asked. Any other result, errors included, is final.
  return own != kAudioUnitErr_InvalidProperty ? own : CAUBase::GetProperty(id, scope, element, data);
}

OSStatus CAUPlug::HandleOwnProperty(AudioUnitPropertyID id, AudioUnitElement, void* data)
{
  switch (id)
  {
  case kAudioUnitProperty_ParameterStringFromValue:
  {
    auto& request = *static_cast<AudioUnitParameterStringFromValue*>(data);
    // Cleared first, so an unknown parameter, a missing converter or a failed conversion returns
    // noErr with the request marked as having no string.
    request.hasString = false;
    CHostParamAdapter* adapter = AdapterOf(request.inParamID);
    if (adapter == nullptr)
      return noErr;
    const auto& info = adapter->GetParam().GetInfo();
    // A given value is normalized and is converted to plain; a null pointer asks for the
    // parameter's current value.
    const double plain =
        request.inValue != nullptr ? adapter->ToPlain(*request.inValue) : adapter->GetParam().GetValue();
    const Korva::DataModel::Objects::IParamValueToText* converter = info.GetValueToText();
    if (converter == nullptr)
      return noErr;
    // The converter allocates the text as an array, which is released below once outString has its
    // copy.
    char* text = nullptr;
    converter->ValueToText(plain, text);
    if (text == nullptr)
      return noErr;
    request.outString = text;
    delete[] text;
    // An input's unit follows its core description's metadata (a macro
    // shows the unit of what it drives); an output keeps its own.
    const auto* coreInfo = static_cast<int>(request.inParamID) < m_inputCount ? CoreInfoOf(request.inParamID) : nullptr;
    const std::string unit =
        coreInfo != nullptr ? Korva::DataModel::Objects::CDynamicUnit(*coreInfo).Get() : std::string(info.GetUnit() != nullptr ? info.GetUnit() : "");
    if (!unit.empty())
      request.outString += " " + unit;
    request.hasString = true;
    return noErr;
  }
  case kAudioUnitProperty_ParameterValueFromString:
  {
    auto& request = *static_cast<AudioUnitParameterValueFromString*>(data);
    CHostParamAdapter* adapter = AdapterOf(request.inParamID);
    const auto* converter = adapter != nullptr ? adapter->GetParam().GetInfo().GetValueToText() : nullptr;
    double plain = 0.0;
    // An unknown parameter leaves the converter null, so this test also guards the use of the
    // adapter below.
    if (converter == nullptr || request.inString == nullptr || !converter->TextToValue(request.inString, plain))
      return kAudioUnitErr_InvalidPropertyValue;
    request.outValue = static_cast<float>(adapter->ToNormalized(plain));
    return noErr;
  }
  case kAudioUnitProperty_OfflineRender:
    *static_cast<uint32_t*>(data) = m_offline ? 1 : 0;
    return noErr;
  case kAudioUnitProperty_MIDIOutputCallbackInfo:
    *static_cast<std::vector<std::string>*>(data) = {kMIDIOutputName};
    return noErr;
  case kEditorProperty:
    *static_cast<void**>(data) = m_plugin->GetInternals().GetEditor();
    return noErr;
  case kAudioUnitProperty_RenderContextObserver:
    *static_cast<AURenderContextObserver*>(data) = &ObserveRenderContext;
    return noErr;
  case kExtensionIdentification:
    *static_cast<uint32_t*>(data) = kExtensionIdentification;
    return noErr;
  default:
    break;
  }
  if (id >= kExtensionRequestFirst && id <= kExtensionRequestLast)
  {
    const auto number = static_cast<int32_t>(id - kExtensionRequestFirst);
    CPluginExtensionRequests::SRequestInfo request;
    // A request that has data but may not be read is refused here. One without data passes, as
    // reading it can only trigger it.
    if (!CPluginExtensionRequests::GetRequestInfo(number, request) || (!request.readable && request.size > 0))
      return kAudioUnitErr_InvalidProperty;
    // Size -1 and a null pointer mark a request without data.
    const bool handled = m_extension.Handle(number, request.size > 0 ? request.size : -1,
                                            request.size > 0 ? data : nullptr);
    return handled ? noErr : kAudioUnitErr_InvalidProperty;
  }
  return kAudioUnitErr_InvalidProperty;
}

OSStatus CAUPlug::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* data, uint32_t size)
{
  if (scope != kAudioUnitScope_Global)
    return CAUBase::SetProperty(id, scope, element, data, size);
  switch (id)
  {
  case kAudioUnitProperty_OfflineRender:
  {
    if (data == nullptr)
      return noErr;
    if (size != sizeof(uint32_t))
      return kAudioUnitErr_InvalidPropertyValue;
    const bool offline = *static_cast<const uint32_t*>(data) != 0;
    // A change costs a full Prepare, which stops and restarts the processor, so setting the same
    // mode again does nothing.
    if (offline == m_offline)
      return noErr;
    m_offline = offline;
    // The processor learns the mode from its settings, so it is prepared anew. The host is told
    // afterwards, because the latency may differ between the modes.
    const int index = ChooseConfiguration();
    Prepare(index);
    PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
    return noErr;
  }
  case kAudioUnitProperty_MIDIOutputCallback:
    if (size != sizeof(AUMIDIOutputCallbackStruct) || data == nullptr)
      return kAudioUnitErr_InvalidParameter;
    // The callback is copied, and SendMIDIOutput uses the copy for each block from then on.
    m_midiOutput = *static_cast<const AUMIDIOutputCallbackStruct*>(data);
    return noErr;
  default:
    break;
  }
  if (id >= kExtensionRequestFirst && id <= kExtensionRequestLast)
  {
    const auto number = static_cast<int32_t>(id - kExtensionRequestFirst);
    CPluginExtensionRequests::SRequestInfo request;
    if (!CPluginExtensionRequests::GetRequestInfo(number, request))
      return kAudioUnitErr_InvalidPropertyValue;
    const int32_t given = request.size > 0 ? static_cast<int32_t>(size) : -1;
    // Handle has one data pointer for reading and writing alike, hence the cast.
    return m_extension.Handle(number, given, const_cast<void*>(data)) ? noErr : kAudioUnitErr_InvalidPropertyValue;
  }
  return CAUBase::SetProperty(id, scope, element, data, size);
}

// ---- Parameters ----

CHostParamAdapter* CAUPlug::AdapterOf(AudioUnitParameterID id)
{
  // The id is unsigned, so one comparison covers every value outside the list.
  return id < m_adapters.size() ? m_adapters[id].get() : nullptr;
}

const Korva::DataModel::Objects::IConstParamInfo* CAUPlug::CoreInfoOf(AudioUnitParameterID id) const
{
  const auto& core = m_plugin->GetInternals().GetCore();
  const int index = static_cast<int>(id);
  // The bypass is the wrapper's own parameter and has no core description, which shifts the core's
  // inputs by one. With m_inputCount 5, ids 1 to 4 are core inputs 0 to 3 and id 5 is core output
  // 0.
  if (id == 0 || id >= m_adapters.size())
    return nullptr;
  if (index < m_inputCount)
    return index - 1 < core.GetInputParamsInfo().GetCount() ? core.GetInputParamsInfo().GetAt(index - 1) : nullptr;
  return index - m_inputCount < core.GetOutputParamsInfo().GetCount()
             ? core.GetOutputParamsInfo().GetAt(index - m_inputCount)
             : nullptr;
}

OSStatus CAUPlug::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue& value)
{
  // The plug-in's own value is the stored one: changes it made outside a
  // gesture (a preset, MIDI learn) reach hosts that read the parameter.
  if (scope == kAudioUnitScope_Global && element == 0)
    if (CHostParamAdapter* adapter = AdapterOf(id))
    {
      value = static_cast<float>(adapter->GetNormalized());
      return noErr;
    }
  // Other scopes, elements and unknown ids get the base's stored value or its error.
  return CAUBase::GetParameter(id, scope, element, value);
}

OSStatus CAUPlug::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue value, uint32_t offset)
{
  const OSStatus result = CAUBase::SetParameter(id, scope, element, value, offset);
  // Only input parameters go on to the processor; for an output the base's stored value is all
  // that changes. The check also ensures that the adapter below exists.
  if (result != noErr || scope != kAudioUnitScope_Global || static_cast<int>(id) >= m_inputCount)
    return result;
  CHostParamAdapter* adapter = AdapterOf(id);
  // The same normalized value twice moves the plug-in once.
  if (static_cast<float>(adapter->GetNormalized()) == value)
    return result;
  // The offset is the frame inside the coming block at which the change takes effect.
  m_processor.SetParameterValueAt(static_cast<int>(id), static_cast<int>(offset), adapter->ToPlain(value));
  if (id == 0)
  {
    const bool bypass = value > 0.5f;
    // Keeps the base's bypass flag in step with parameter 0, reporting only real changes. The
    // base's method is called because the overriding one would set the parameter a second time.
    if (bypass != IsBypassEffect())
    {
      CAUBase::SetBypassEffect(bypass);
      PropertyChanged(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0);
    }
  }
  return result;
}

void CAUPlug::SetBypassEffect(bool bypass)
{
  CAUBase::SetBypassEffect(bypass);
  if (!m_adapters.empty())
  {
    // The reverse direction of SetParameter: a bypass set as a property is copied to the stored
    // parameter 0 and to the processor. The qualified call avoids coming back through
    // SetParameter.
    CAUBase::SetParameter(0, kAudioUnitScope_Global, 0, bypass ? 1.0f : 0.0f, 0);
    m_processor.SetParameterValueAt(0, 0, m_adapters[0]->ToPlain(bypass ? 1.0 : 0.0));
  }
}

OSStatus CAUPlug::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info)
{
  info = AudioUnitParameterInfo{};
  info.flags = kBaseParameterFlags;
  if (m_outputCount > 0 || m_somePersistenceOff)
    info.flags |= kAudioUnitParameterFlag_IsElementMeta;
  if (scope != kAudioUnitScope_Global)
    return kAudioUnitErr_InvalidParameter;
  CHostParamAdapter* adapter = AdapterOf(id);
  if (adapter == nullptr)
    return kAudioUnitErr_InvalidParameter;
  const auto& param = adapter->GetParam().GetInfo();
  // The prefix lets a user tell output parameters from inputs of the same name in the host's list.
  std::string name = static_cast<int>(id) >= m_inputCount ? "OUT:" : "";
  name += adapter->GetDisplayName();
  info.flags |= kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_HasCFNameString |
                kAudioUnitParameterFlag_CFNameRelease;
  // The fixed array may cut a long name but always ends in a zero. The full name goes into
  // cfNameString.
  std::snprintf(info.name, sizeof(info.name), "%s", name.c_str());
  info.cfNameString = name;
  if (param.GetType() == Korva::DataModel::Objects::kBoolean)
    info.unit = kAudioUnitParameterUnit_Boolean;
  else
  {
    info.unit = kAudioUnitParameterUnit_CustomUnit;
    info.hasUnitName = true;
  }
  // Hosts see every parameter as 0 to 1, whatever its plain range, so the default below is
  // normalized as well.
  info.minValue = 0.0f;
  info.maxValue = 1.0f;
  const auto* coreInfo = CoreInfoOf(id);
  const double plainDefault =
      coreInfo != nullptr ? Korva::DataModel::Objects::CDynamicDefaultValue(*coreInfo).Get() : param.GetDefault();
  // Where the core has a description, its dynamic default is used; the bypass falls back to its
  // own.
  info.defaultValue = static_cast<float>(adapter->ToNormalized(plainDefault));
  return noErr;
}

// ---- The plug-in's gestures ----

void CAUPlug::OnTimer()
{
  const Korva::Core::CScopedLock guard(m_flushLock);
  // The flag is cleared before the flush, so a request arriving during it is kept for the next
  // tick.
  if (m_flushRequested.exchange(false))
    CHostParamAdapter::FlushAll(m_adapters);
  // A parameter's name, unit, steps or default changed: hosts read the
  // information of every parameter but the bypass again.
  if (m_plugin->GetInternals().TakeDisplayChanged())
    for (size_t id = 1; id < m_adapters.size(); ++id)
      PropertyChanged(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, static_cast<AudioUnitElement>(id));
  // The render thread only counts what it dropped; the line is written
  // here, where allocating is allowed.
  (void)m_outputDropsReport.Report(m_coreMIDIOutput.GetDroppedCount() +
                                   m_refusedMIDIOutput.load(std::memory_order_relaxed));
}

void CAUPlug::BeginEdit(int index)
{
  // Marks the gesture as open, which Automate checks before it tells listeners of a value.
  m_openGestures[static_cast<size_t>(index)] = true;
  AudioUnitEvent event;
  event.mEventType = kAudioUnitEvent_BeginParameterChangeGesture;
  event.mParameter = {GetComponentInstance(), static_cast<AudioUnitParameterID>(index), kAudioUnitScope_Global, 0};
  AUEventListenerNotify(event);
}

void CAUPlug::Automate(int index, double normalized)
{
  // The change comes from the plug-in, so it is only stored for the host and not sent back to the
  // processor.
  CAUBase::SetParameter(static_cast<AudioUnitParameterID>(index), kAudioUnitScope_Global, 0,
                        static_cast<float>(normalized), 0);
  // Outside a gesture the stored value still changes, but listeners get no event.
  if (!m_openGestures[static_cast<size_t>(index)])
    return;
  AudioUnitEvent event;
  event.mEventType = kAudioUnitEvent_ParameterValueChange;
  event.mParameter = {GetComponentInstance(), static_cast<AudioUnitParameterID>(index), kAudioUnitScope_Global, 0};
  AUEventListenerNotify(event);
}

void CAUPlug::EndEdit(int index)
{
  // From here on value changes stay quiet until the next BeginEdit.
  m_openGestures[static_cast<size_t>(index)] = false;
  AudioUnitEvent event;
  event.mEventType = kAudioUnitEvent_EndParameterChangeGesture;
  event.mParameter = {GetComponentInstance(), static_cast<AudioUnitParameterID>(index), kAudioUnitScope_Global, 0};
  AUEventListenerNotify(event);
}

// ---- State and presets ----

OSStatus CAUPlug::SaveState(CAUDictionary& state)
{
  // The stored values first take the plug-in's own, which it may have
  // changed outside a gesture (a preset, MIDI learn).
  for (size_t i = 0; i < m_adapters.size(); ++i)
    CAUBase::SetParameter(static_cast<AudioUnitParameterID>(i), kAudioUnitScope_Global, 0,
                          static_cast<float>(m_adapters[i]->GetNormalized()), 0);
  // The base writes its own entries first, and the plug-in's document is then added beside them.
  const OSStatus result = CAUBase::SaveState(state);
  if (result != noErr)
    return result;
  Korva::Serialization::CXmlDataObject document(kStateRootName);
  char* text = nullptr;
  const bool written = m_plugin->SerializeTo(document) && document.SaveToString(text) && text != nullptr;
  if (written)
  {
    const size_t length = std::strlen(text);
    // The terminating zero is stored too: a text of 3 characters takes 4 bytes. RestoreState
    // strips it again.
    state.SetData(kStateKey, CAUDictionary::CData(text, text + length + 1));
  }
  delete[] text;
  // A state the plug-in cannot write is a failure the host must see: the
  // dictionary alone would restore the parameters but lose the grid.
  if (!written)
  {
    ReportError("the state was not saved", "the plug-in could not write its document");
    // Also drops a document that the dictionary may have held before, so the caller cannot take an
    // old one for this state.
    state.Remove(kStateKey);
    return kAudioUnitErr_InvalidPropertyValue;
  }
  return noErr;
}

OSStatus CAUPlug::RestoreState(const CAUDictionary& state)
{
  const CAUDictionary::CData* data = state.GetData(kStateKey);
  // The document is checked before anything is applied, so a refused state
  // leaves the plug-in as it was, its parameters included.
  Korva::Serialization::CXmlDataObject document;
  if (data != nullptr)
  {
    // The document was stored with a terminating zero, so zero bytes at the end are cut before
    // parsing. Data made only of zeros becomes an empty text.
    size_t length = data->size();
    while (length > 0 && (*data)[length - 1] == 0)
      --length;
    if (!document.LoadFromString(reinterpret_cast<const char*>(data->data()), length))
    {
      ReportError("the host's state was refused", "the document does not load");
      return kAudioUnitErr_InvalidPropertyValue;
    }
  }
  const OSStatus result = CAUBase::RestoreState(state);
  if (result != noErr)
    return result;
  // A state without the plug-in's document restores only what the base keeps and still succeeds.
  if (data == nullptr)
    return noErr;
  // Comes after the base's restore, so where both hold a parameter, the document has the last word
  // in the plug-in.
  if (!m_plugin->DeSerializeFrom(document))
  {
    ReportError("the host's state was refused", "the plug-in could not read it");
    return kAudioUnitErr_InvalidPropertyValue;
  }
  // The restored state becomes an entry of its own in the undo history. Refused states return
  // before this and add none.
  m_plugin->GetInternals().GetHistory().AddState();
  m_latency.store(m_processor.GetLatency());
  m_tail.store(m_processor.GetTailSize());
  return noErr;
}

OSStatus CAUPlug::GetPresets(std::vector<AUPreset>* presets)
{
  // A host may pass null just to learn whether presets exist, and this answers yes.
  if (presets == nullptr)
    return noErr;
  auto& collection = m_plugin->GetPresets();
  m_factoryPresets.clear();
  for (int i = 0; i < collection.GetCount(); ++i)
  {
    const char* name = collection.GetAt(i)->GetName();
    // The preset's number is its index in the collection, which NewFactoryPresetSet relies on when
    // the host selects it.
    m_factoryPresets.push_back({i, name != nullptr ? name : ""});
  }
  *presets = m_factoryPresets;
  return noErr;
}

OSStatus CAUPlug::NewFactoryPresetSet(const AUPreset& preset)
{
  auto& collection = m_plugin->GetPresets();
  if (preset.presetNumber < 0 || preset.presetNumber >= collection.GetCount())
    return kAudioUnitErr_InvalidProperty;
  Korva::Audio::Plugin::IPreset* entry = collection.GetAt(preset.presetNumber);
  // A preset that does not load adds no history entry and does not become the current one.
  if (!entry->Load())
    return kAudioUnitErr_InvalidPropertyValue;
  m_plugin->GetInternals().GetHistory().AddState();
  SetAFactoryPresetAsCurrent({preset.presetNumber, entry->GetName() != nullptr ? entry->GetName() : ""});
  return noErr;
}

// ---- MIDI in ----

OSStatus CAUPlug::HandleMIDIEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, uint32_t startFrame)
{
  // Events beyond the reserved capacity are dropped, though the host still gets noErr. Growing the
  // array would allocate.
  if (m_events.GetSize() >= m_events.GetCapacity())
    return noErr;
  CMIDIEvent event;
  uint8_t* bytes = event.GetWritableData();
  // The message type sits in the upper four bits and the channel in the lower: status 0x90 on
  // channel 3 becomes 0x93.
  bytes[0] = static_cast<uint8_t>((status & 0xF0) | (channel & 0x0F));
  bytes[1] = data1;
  bytes[2] = data2;
  event.SetSize(3);
  event.SetTime(startFrame);
  const int index = m_events.GetSize();
  m_events.SetSize(index + 1);
  m_events[index] = event;
  return noErr;
}

OSStatus CAUPlug::HandleSysEx(const uint8_t* bytes, uint32_t length)
{
  if (bytes == nullptr)
    return noErr;
  // The message is split into pieces at time 0, all limited by the same capacity as the other
  // events.
  Korva::Audio::Plugin::AppendSysExPieces(bytes, static_cast<int>(length), 0.0, m_events, m_events.GetCapacity());
  return noErr;
}

// ---- Render ----

OSStatus CAUPlug::RenderBus(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, uint32_t bus,
                            uint32_t frames)
{
  if (!m_prepared)
    return kAudioUnitErr_Uninitialized;
  // A host asks for each output bus separately with the same sample time. Only the first request
  // processes, otherwise the core would advance once per bus.
  if (timeStamp.mSampleTime != CurrentRenderTime().mSampleTime)
  {
    // Recorded before processing, so that further buses of this time go straight to FinishBus.
    SetCurrentRenderTime(timeStamp);
    m_renderTime = timeStamp;
    // Inputs are pulled with a copy of the flags, because pulling may change them and the caller's
    // must stay as they are until FinishBus.
    const AudioUnitRenderActionFlags incoming = flags;
    if (GetComponentDescription().componentType == kAudioUnitType_MIDIProcessor)
    {
      BindMIDIProcessorStreams(frames);
      ProcessCoreBlock(frames);
    }
    else
    {
      // The order is fixed: inputs are pulled first, in-place rendering then lends their buffers
      // to the output, and BindOutputs reads whichever buffers the output has by then.
      const bool inputBound = BindInputs(timeStamp, incoming, frames);
      if (RendersInPlace(bus))
      {
        const OSStatus paired = BindInPlace(timeStamp, incoming, inputBound, frames);
        if (paired != noErr)
          return paired;
      }
      const OSStatus bound = BindOutputs(bus, frames);
      if (bound != noErr)
        return bound;
      ProcessCoreBlock(frames);
      const OSStatus copied = CopyThroughWithoutOutputs(frames);
      if (copied != noErr)
        return copied;
    }
  }
  return FinishBus(flags, bus, frames);
}

void CAUPlug::BindMIDIProcessorStreams(uint32_t frames)
{
  // A MIDI processor has no audio, but the core still gets all its streams: silent inputs, and
  // outputs whose frames all land on one scratch float.
  for (auto& stream : m_inputStreams)
    BindZero(stream, m_zero, frames);
  for (size_t i = 0; i < m_outputStreams.size(); ++i)
    BindScratch(m_outputStreams[i], m_scratch[i], frames, 0);
}

bool CAUPlug::BindInputs(const AudioTimeStamp& timeStamp, AudioUnitRenderActionFlags incoming, uint32_t frames)
{
  const IIOConfiguration& configuration = CurrentConfiguration();
  size_t next = 0;
  bool bound = false;
  // Limited by both sides, as the host may have fewer elements than the configuration has buses,
  // or more.
  const int buses = std::min(GetInputBusesCount(configuration), static_cast<int>(GetInputCount()));
  for (int b = 0; b < buses; ++b)
  {
    const int channels = GetInputBusChannelsCount(configuration, b);
    int taken = 0;
    CAUInputElement* element = GetInput(static_cast<uint32_t>(b));
    // Each bus starts from the original flags, so silence reported by one bus does not carry over
    // to the next.
    AudioUnitRenderActionFlags pulled = incoming;
    if (element != nullptr && element->IsActive() &&
        element->PullInput(pulled, timeStamp, static_cast<uint32_t>(b), frames) == noErr)
    {
      bound = true;
      const bool silent = (pulled & kAudioUnitRenderAction_OutputIsSilence) != 0;
      const AudioBufferList& list = element->GetBufferList();
      for (uint32_t i = 0; i < list.mNumberBuffers; ++i)
      {
        const AudioBuffer& buffer = list.mBuffers[i];
        // Channels beyond the bus's count are skipped, so a wide host bus cannot spill into the
        // streams of the next one.
        for (uint32_t c = 0; c < buffer.mNumberChannels && next < m_inputStreams.size() && taken < channels; ++c)
        {
          if (buffer.mData != nullptr)
            BindHostChannel(m_inputStreams[next], buffer, c, frames, silent);
          else
            BindZero(m_inputStreams[next], m_zero, frames);
          ++next;
          ++taken;
        }
      }
    }
    // Fills the bus up with silence, so the next bus starts at its own stream. With buses of 2 and
    // 2 channels and a mono host on the first, stream 1 is silent and the second bus starts at
    // stream 2.
    for (; taken < channels && next < m_inputStreams.size(); ++taken)
      BindZero(m_inputStreams[next++], m_zero, frames);
  }
  // Buses that the host has no element for read silence too, so no stream keeps a pointer from an
  // earlier block.
  for (; next < m_inputStreams.size(); ++next)
    BindZero(m_inputStreams[next], m_zero, frames);
  return bound;
}

bool CAUPlug::RendersInPlace(uint32_t bus)
{
  if (!ProcessesInPlace() || bus != 0 || GetInputCount() != 1 || GetOutputCount() != 1 ||
      m_inputStreams.size() != m_outputStreams.size())
    return false;
  // Into the host's own buffers the core already writes in place of a copy.
  const CAUOutputElement& output = Output(0);
  // True only when the output would use its own buffer.
  return output.WillAllocateBuffer() && output.IsRenderingIntoOwnBuffer();
}

OSStatus CAUPlug::BindInPlace(const AudioTimeStamp& timeStamp, AudioUnitRenderActionFlags incoming, bool inputBound,
                              uint32_t frames)
{
  CAUInputElement& input = Input(0);
  CAUOutputElement& output = Output(0);
  // BindInputs normally has the data already. Without it the input is tried once more, and buffers
  // are prepared if that brings nothing.
  if (!inputBound)
  {
    AudioUnitRenderActionFlags pulled = incoming;
    if (!input.IsActive() || input.PullInput(pulled, timeStamp, 0, frames) != noErr)
    {
      // Nothing came in: the core writes over the input's own buffers.
      input.PrepareBuffer(frames);
    }
  }
  const AudioBufferList& list = input.GetBufferList();
  uint32_t channels = 0;
  for (uint32_t i = 0; i < list.mNumberBuffers; ++i)
  {
    // Every buffer must hold the whole block, since the core is going to write there: 512 frames
    // of 2 channels need 4096 bytes.
    if (list.mBuffers[i].mData == nullptr || list.mBuffers[i].mDataByteSize < frames * list.mBuffers[i].mNumberChannels * sizeof(float))
      return -1;
    channels += list.mBuffers[i].mNumberChannels;
  }
  if (channels != output.GetNumberOfChannels())
    return -1;
  // The output element now shows the input's buffers, so BindOutputs binds the output streams to
  // the memory that the input streams read.
  output.SetBufferList(list);
  return noErr;
}

OSStatus CAUPlug::BindOutputs(uint32_t bus, uint32_t frames)
{
  const IIOConfiguration& configuration = CurrentConfiguration();
  size_t next = 0;
  const int buses = std::min(GetOutputBusesCount(configuration), static_cast<int>(GetOutputCount()));
  for (int b = 0; b < buses; ++b)
  {
    const int channels = GetOutputBusChannelsCount(configuration, b);
    CAUOutputElement& element = Output(static_cast<uint32_t>(b));
    if (static_cast<uint32_t>(b) != bus)
    {
      // The core writes all buses in one pass, so a bus not being asked for now needs a buffer as
      // well. It keeps the result until the host asks for that bus at the same sample time.
      if (!element.WillAllocateBuffer())
        return kAudioUnitErr_InvalidPropertyValue;
      element.PrepareBuffer(frames);
    }
    int taken = 0;
    const AudioBufferList& list = element.GetBufferList();
    for (uint32_t i = 0; i < list.mNumberBuffers; ++i)
    {
      const AudioBuffer& buffer = list.mBuffers[i];
      for (uint32_t c = 0; c < buffer.mNumberChannels && next < m_outputStreams.size() && taken < channels; ++c)
      {
        // A channel without host memory is written to scratch and discarded, so the core never
        // gets a null buffer. Scratch and streams have the same count, so one index serves both.
        if (buffer.mData != nullptr)
          BindHostChannel(m_outputStreams[next], buffer, c, frames, false);
        else
          BindScratch(m_outputStreams[next], m_scratch[next], frames, 1);
        ++next;
        ++taken;
      }
    }
    // As with the inputs, a host bus narrower than the configuration's is filled up, which keeps
    // the next bus at its own first stream.
    for (; taken < channels && next < m_outputStreams.size(); ++taken, ++next)
      BindScratch(m_outputStreams[next], m_scratch[next], frames, 1);
  }
  for (; next < m_outputStreams.size(); ++next)
    BindScratch(m_outputStreams[next], m_scratch[next], frames, 1);
  return noErr;
}

void CAUPlug::ProcessCoreBlock(uint32_t frames)
{
  // Either source is enough to bypass: the parameter, which the plug-in may have changed itself,
  // or the flag that the host set.
  m_processor.SetBypass(m_adapters.empty() ? IsBypassEffect() : (m_adapters[0]->GetNormalized() > 0.5 || IsBypassEffect()));
  CEventsView events(m_events);
  // Reads the time that RenderBus stored for this block, so that transport and outgoing MIDI share
  // one clock.
  CAUTransportInfo transport(GetHostCallbacks(), m_renderTime, GetSampleRate());
  Korva::Audio::DSP::FilterProcessRecord record;
  record.inputs = &m_inputView;
  record.outputs = &m_outputView;
  record.samplesCount = static_cast<int>(frames);
  record.midiInput = &events;
  record.midiOutput = &m_coreMIDIOutput;
  record.transport = &transport;
  record.offline = m_offline;
  m_processor.Process(record);
  ++m_processedBlocks;
  SendMIDIOutput();
  // The events belonged to this block only. The list is emptied after Process, as the record's
  // view reads it directly.
  m_events.SetSize(0);
  UpdateLatency();
}

void CAUPlug::SendMIDIOutput()
{
  m_coreMIDIOutput.SeekTime(-1);
  CAUMIDITarget target(m_midiOutput, m_renderTime);
  const auto& produced = m_coreMIDIOutput.GetEvents();
  const int count = produced.GetCount();
  // Stops at the first refusal and counts that event and all after it: with 10 events and a
  // refusal at index 3, 7 are added. OnTimer reports the sum.
  for (int i = 0; i < count; ++i)
    if (!target.AddEvent(*produced.GetAt(i)))
    {
      // A host that takes no MIDI out loses nothing it asked for.
      if (m_midiOutput.midiOutputCallback != nullptr)
        m_refusedMIDIOutput.store(m_refusedMIDIOutput.load(std::memory_order_relaxed) + (count - i),
                                  std::memory_order_relaxed);
      break;
    }
  // Cleared whether or not the host took the events, so none is sent again with a later block's
  // time.
  m_coreMIDIOutput.Clear();
}

void CAUPlug::UpdateLatency()
{
  m_tail.store(m_processor.GetTailSize());
  const int latency = m_processor.GetLatency();
  if (latency != m_latency.load())
  {
    // Stored before the host is told, so a listener that asks GetLatency at once reads the new
    // value.
    m_latency.store(latency);
    PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
  }
}

OSStatus CAUPlug::CopyThroughWithoutOutputs(uint32_t frames)
{
  // Applies only to a core without audio outputs, where nothing else has written the host's
  // buffer.
  if (!m_outputStreams.empty())
    return noErr;
  CAUInputElement* input = GetInput(0);
  if (input == nullptr || !input->IsActive())
    return noErr;
  const AudioBufferList& in = input->GetBufferList();
  AudioBufferList& out = Output(0).GetBufferList();
  for (uint32_t j = 0; j < out.mNumberBuffers && in.mNumberBuffers > 0; ++j)
  {
    // With fewer input buffers than outputs the last one is repeated: a single input buffer feeds
    // both of two outputs.
    const AudioBuffer& source = in.mBuffers[std::min(j, in.mNumberBuffers - 1)];
    AudioBuffer& target = out.mBuffers[j];
    if (source.mNumberChannels != target.mNumberChannels || source.mData == target.mData || source.mData == nullptr ||
        target.mData == nullptr)
      continue;
    // The smallest of the block's bytes and the two buffer sizes, so neither buffer is overrun.
    // The memmove below allows for buffers that overlap.
    const size_t bytes = std::min<size_t>({static_cast<size_t>(frames) * source.mNumberChannels * sizeof(float),
                                           source.mDataByteSize, target.mDataByteSize});
    std::memmove(target.mData, source.mData, bytes);
  }
  return noErr;
}

OSStatus CAUPlug::FinishBus(AudioUnitRenderActionFlags& flags, uint32_t bus, uint32_t frames)
{
  const IIOConfiguration& configuration = CurrentConfiguration();
  AudioBufferList& list = Output(bus).GetBufferList();
  const int fed = GetOutputBusesCount(configuration);
  if (static_cast<int>(bus) < fed)
  {
    flags &= ~kAudioUnitRenderAction_OutputIsSilence;
    // Host channels beyond the configuration's bus were not written by the core and may hold old
    // data. With a mono bus on a stereo element, channel 1 is cleared.
    const uint32_t channels = static_cast<uint32_t>(GetOutputBusChannelsCount(configuration, static_cast<int>(bus)));
    uint32_t channel = 0;
    for (uint32_t i = 0; i < list.mNumberBuffers; ++i)
    {
      AudioBuffer& buffer = list.mBuffers[i];
      auto* data = static_cast<float*>(buffer.mData);
      for (uint32_t c = 0; c < buffer.mNumberChannels; ++c, ++channel)
        if (channel >= channels && data != nullptr)
          for (uint32_t f = 0; f < frames; ++f)
            data[static_cast<size_t>(f) * buffer.mNumberChannels + c] = 0.0f;
    }
  }
  else if (fed > 0)
  {
    // The host has this bus, but the configuration does not feed it, so its buffers are cleared
    // and it is flagged as silent.
    for (uint32_t i = 0; i < list.mNumberBuffers; ++i)
      if (list.mBuffers[i].mData != nullptr)
        std::memset(list.mBuffers[i].mData, 0, list.mBuffers[i].mDataByteSize);
    flags |= kAudioUnitRenderAction_OutputIsSilence;
  }
  return noErr;
}
} // namespace KorvaExt::AUPlugin

#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Streams/CEmptyStreams.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/BlockEventCapacity.h"
#include "Korva/Audio/MIDI/SortMIDIEvents.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Editor/CPluginEditor.h"
#include "Korva/DataModel/Capture/CMTCapture.h"
#include "Korva/Containers/IConstValueVector.h"
#include "Korva/Containers/TPointersVectorView.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::Plugin {
namespace {
// Inputs whose every sample's magnitude is below this count as silent.
constexpr float kSilenceThreshold = 1e-10f;

// Sample k of a stream that is not silent, judged as IsStreamBelowThreshold
// judges it: above the threshold, or, for a constant stream, not below it
// (a NaN counts as loud there only).
inline bool IsLoud(const DSP::AudioStreamView& view, long long k)
{
  if (view.stride == 0)
    return !(std::fabs(view.data[0]) < kSilenceThreshold);
  return std::fabs(view.data[k * view.stride]) > kSilenceThreshold;
}

using CStreamMap = Containers::TPointersVectorView<DSP::IAudioStream, DSP::IAudioStream*>;
using CParamsView = Containers::TPointersVectorView<IAudioProcessor::CParam, IAudioProcessor::CParam*>;
// The host-facing output parameters, read-only, for the editor.
using COutputParamsView = Containers::TConstPointersVectorView<IPluginGUIConnections::CConstParam,
                                                               const IPluginGUIConnections::CConstParam*>;

// The block's MIDI input as the core reads it.
class CEventsView : public Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
  explicit CEventsView(const Core::Array<MIDI::CMIDIEvent>& events) : m_events(events) {}
  int GetCount() const override { return m_events.GetSize(); }
  const MIDI::IConstMIDIEvent* GetAt(int index) const override { return &m_events[index]; }

private:
  const Core::Array<MIDI::CMIDIEvent>& m_events;
};
} // namespace

CAudioPluginFromCore::CParamAdapter::CParamAdapter(DataModel::Objects::CMTCaptureParam& copy) : m_copy(copy)
{
  m_copy.GetValueChangedEvent().AddListener(&m_relay);
}

CAudioPluginFromCore::CParamAdapter::~CParamAdapter()
{
  m_copy.GetValueChangedEvent().RemoveListener(&m_relay);
}

void CAudioPluginFromCore::CParamAdapter::SetValueSilently(double value)
{
  m_silent.fetch_add(1);
  m_copy.SetValue(value);
  m_silent.fetch_sub(1);
}

void CAudioPluginFromCore::CParamAdapter::Relay()
{
  if (m_silent.load() == 0)
    m_valueChanged.Notify();
}

// The processing facet: the block road from the host's buffers to the core.
// Starts a cache line: see the first members.
class alignas(64) CAudioPluginFromCore::CAudioProcessor final : public IAudioProcessor
{
public:
  explicit CAudioProcessor(CAudioPluginInternalsBase& internals);
  ~CAudioProcessor() override;

  const DSP::IProcessInfo& GetProcessInfo() const override { return m_core.GetProcessInfo(); }
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override { return m_core.GetCurrentIOConfiguration(); }
  // As the channel maps were last sized for the core's configuration (which
  // changes only where they are sized again); read through the
  // configuration until then.
  SChannelCounts GetCurrentChannelCounts() const override
  {
    const int inputs = m_mappedInputs.load(std::memory_order_relaxed);
    const int outputs = m_mappedOutputs.load(std::memory_order_relaxed);
    return inputs >= 0 && outputs >= 0 ? SChannelCounts{inputs, outputs} : IAudioProcessor::GetCurrentChannelCounts();
  }
  int GetTailSize() const override { return m_core.GetTailSize(); }
  std::optional<int> GetPublishedTailSize() const override { return m_core.GetPublishedTailSize(); }
  bool PublishesTailSize() const override { return m_core.PublishesTailSize(); }
  // The core's latency as the internals last reported it (they read it
  // again wherever it may change: after each block, preparation, suspension
  // and idle step), so a grid's latency pass before its rows reads this
  // object's first line only.
  int GetLatency() const override { return m_latency.load(std::memory_order_relaxed); }
  void Initialize(const ProcessingSettings& settings, double sampleRate) override;
  void Start() override;
  void Process(const DSP::FilterProcessRecord& record) override;
  void Reset() override;
  void Stop() override
  {
    m_internals.SetSuspended(true);
    UpdateLatency();
  }
  void WriteMIDIOutput(MIDI::IMIDITarget& target) override;
  void SetBypass(bool bypassed) override;
  bool IsBypassed() const override { return m_bypassed.load(); }
  Core::IEventProvider& GetBypassChangedEvent() override { return m_bypassChanged; }
  const Containers::IConstVector<CParam>& GetConstParameters() const override { return m_allParams; }
  CParams& GetParameters() override { return m_allParams; }
  // The outputs as the editor sees them ("Bypass" and the inputs are in the
  // parameters only).
  const CConstParams* GetConstOutputParameters() const override { return &m_outputView; }
  CConstParams* GetOutputParameters() override { return &m_outputView; }
  const Containers::IConstVector<CString>* GetConstStrings() const override { return &m_internals.GetInputStrings(); }
  CStrings* GetStrings() override { return &m_internals.GetInputStrings(); }
  void SetParameterValueAt(int index, int sampleOffset, double value) override;
  uint64_t GetSteadyBlocks() const { return m_steadyBlocks.load(std::memory_order_relaxed); }

private:
  void SizeChannelMaps();
  void CopyOutputs(MIDI::IMIDITarget* target);
  void RefreshOutputs();
  void UpdateBypass();
  void UpdateLatency() { m_latency.store(m_internals.GetLatency(), std::memory_order_relaxed); }
  // Tells the bypass manager of a changed "Bypass" (and after a preparation).
  void SendBypass();
  // The channels the maps were sized for (0 before).
  int GetMappedInputs() const { return std::max(m_mappedInputs.load(std::memory_order_relaxed), 0); }
  int GetMappedOutputs() const { return std::max(m_mappedOutputs.load(std::memory_order_relaxed), 0); }
  void MergeMIDI(DSP::FilterProcessRecord& copy, const DSP::FilterProcessRecord& record, CEventsView& view);
  void HandleMIDIControl(const DSP::FilterProcessRecord& copy);
  // After MapInputs, which gave the core (copy) hostInputs of the block's
  // streams first.
  bool IsSilent(const DSP::FilterProcessRecord& copy, const DSP::FilterProcessRecord& record, int hostInputs) const;
  // How many of the block's streams the input map holds (first).
  int MapInputs(DSP::FilterProcessRecord& copy, const DSP::FilterProcessRecord& record, DSP::CEmptyStreams& empty);
  void MapOutputs(DSP::FilterProcessRecord& copy, const DSP::FilterProcessRecord& record);
  void SendMIDI(MIDI::IMIDITarget& target);
  // The full road of a block (processing lock held).
  void ProcessFull(const DSP::FilterProcessRecord& record);
  // The steady road (processing lock held): a block that brings no MIDI,
  // no change set and the channels the maps were sized for, while
  // "Bypass" is as the manager was last told and the internals find
  // nothing to hand over, goes to the core as it is. False, having changed
  // nothing, when the block needs the full road, as any change does for
  // the block that brings it.
  // Inline in Process, as its checks are: a grid runs many processors in a
  // block, and every call on the steady road is paid once for each.
  [[gnu::always_inline]] inline bool ProcessSteady(const DSP::FilterProcessRecord& record);
  [[gnu::always_inline]] inline bool IsSteadyRecord(const DSP::FilterProcessRecord& record) const;
  // Whether a sample of the first channels of inputs lies above the
  // silence threshold, as IsStreamBelowThreshold judges each stream (false
  // without inputs): a silent block takes the full road's idle processing.
  // The sample found last time is read first, so an input that stays loud
  // answers with one read; any other block scans as that function does.
  [[gnu::always_inline]] inline bool HasLoudInput(const DSP::IConstAudioStreams& inputs, int channels);
  bool FindLoudInput(const DSP::IConstAudioStreams& inputs, int channels);
  void CopyOutputsIfDue(MIDI::IMIDITarget* target);

  // What a block reads of this object comes first, next to the object's
  // table pointer: a grid of cells runs many processors in a block, and each
  // line a cell's block reads is a miss.
  CAudioPluginInternalsBase& m_internals;
  DSP::IFilter& m_core;
  // The configuration's channel counts the maps were sized for, -1 before.
  std::atomic<int> m_mappedInputs{-1};
  std::atomic<int> m_mappedOutputs{-1};
  // "Bypass" as UpdateBypass last saw it.
  std::atomic<bool> m_bypassed{false};
  // Where HasLoudInput last found a loud sample (processing lock): only a
  // hint, read first and checked, so its narrow width costs nothing but a
  // scan past the 65536th channel; here, it shares the first line.
  uint16_t m_loudChannel = 0;
  // What the bypass manager was last told (0 or 1), -1 when it must be told
  // again (after a preparation). Processing lock.
  int m_bypassSent = -1;
  std::atomic<int> m_latency;
  int m_inputCount;
  int m_outputCount;
  int m_loudSample = 0; // with m_loudChannel
  // Blocks that took the steady road; written by the audio thread, read by
  // any. In the first line too: each steady block writes it.
  std::atomic<uint64_t> m_steadyBlocks{0};
  std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> m_copies;
  std::vector<std::unique_ptr<CParamAdapter>> m_adapters;
  CParamsView m_inputView;
  COutputParamsView m_outputView;
  CParamsView m_allParams;
  CStreamMap m_inputMap;
  CStreamMap m_outputMap;
  CStreamMap m_scratchView;
  std::vector<std::unique_ptr<DSP::CDynamicAudioStream>> m_scratch;
  ProcessingSettings m_settings;
  System::CMTEventProvider m_bypassChanged;
  Core::TCommand<CAudioProcessor> m_bypassCommand{this, &CAudioProcessor::UpdateBypass};
  Core::TCommand<CAudioProcessor> m_reinitializeCommand{this, &CAudioProcessor::SizeChannelMaps};
  Core::TCommand<CAudioProcessor> m_refreshCommand{this, &CAudioProcessor::RefreshOutputs};
  Core::TCommand<CAudioProcessor> m_latencyCommand{this, &CAudioProcessor::UpdateLatency};
  Core::Array<MIDI::CMIDIEvent> m_events;
  MIDI::CMIDIEvent m_lastEvent;
};

CAudioPluginFromCore::CAudioProcessor::CAudioProcessor(CAudioPluginInternalsBase& internals)
    : m_internals(internals), m_core(internals.GetCore()), m_latency(m_core.GetLatency()),
      m_inputCount(internals.GetInputParamsInfo().GetCount()),
      m_outputCount(internals.GetOutputParamsInfo().GetCount())
{
  for (int i = 0; i < m_inputCount + m_outputCount; ++i)
  {
    const DataModel::Objects::IConstParamInfo& info = i < m_inputCount
                                                          ? *internals.GetInputParamsInfo().GetAt(i)
                                                          : *internals.GetOutputParamsInfo().GetAt(i - m_inputCount);
    // Without a lock: the host sets it on any thread, its audio thread
    // included, where no lock may be waited for; a state load sets it
    // under the internals' lock. Both store atomically.
    auto copy = std::make_unique<DataModel::Objects::CMTCaptureParam>();
    DataModel::Objects::CParamInfo& copiedInfo = copy->GetWritableInfo();
    copiedInfo.CopyFromWithoutMetadata(info);
    // The metadata is the internals' own, borrowed: their infos are filled
    // at construction and outlive this processor, and one set of entries
    // serves both faces (a lock set through the host's parameter is the one
    // the state keeps) instead of a copy per parameter.
    copiedInfo.AttachMetadata(info.GetMetadata(), /*owned=*/false);
    copy->SetValue(info.GetDefault());
    m_adapters.push_back(std::make_unique<CParamAdapter>(*copy));
    m_allParams.items.push_back(m_adapters.back().get());
    if (i < m_inputCount)
      m_inputView.items.push_back(copy.get());
    else
      m_outputView.items.push_back(copy.get());
    m_copies.push_back(std::move(copy));
  }
  m_internals.Connect(&m_inputView, &m_refreshCommand, &m_outputView);
  m_internals.ResetToDefaults();
  m_copies[0]->GetValueChangedEvent().AddListener(&m_bypassCommand);
  UpdateBypass();
  m_internals.GetReinitializedEvent().AddListener(&m_reinitializeCommand);
  m_internals.GetLatencyChangedEvent().AddListener(&m_latencyCommand);
}

CAudioPluginFromCore::CAudioProcessor::~CAudioProcessor()
{
  m_copies[0]->GetValueChangedEvent().RemoveListener(&m_bypassCommand);
  m_internals.GetReinitializedEvent().RemoveListener(&m_reinitializeCommand);
  m_internals.GetLatencyChangedEvent().RemoveListener(&m_latencyCommand);
  m_internals.Disconnect();
  m_adapters.clear();
}

void CAudioPluginFromCore::CAudioProcessor::UpdateBypass()
{
  const bool bypassed = m_copies[0]->GetValue() > 0.5;
  if (m_bypassed.exchange(bypassed) != bypassed)
    m_bypassChanged.Notify();
}

void CAudioPluginFromCore::CAudioProcessor::SendBypass()
{
  // The manager hands the state to the core too; an unchanged state would
  // change neither, so a steady block reads neither.
  const int bypassed = m_bypassed.load(std::memory_order_relaxed) ? 1 : 0;
  if (bypassed == m_bypassSent)
    return;
  m_internals.GetBypassManager().SetBypass(bypassed != 0);
  m_bypassSent = bypassed;
}

void CAudioPluginFromCore::CAudioProcessor::SetBypass(bool bypassed)
{
  // The copy's change runs UpdateBypass, which raises the event once. A
  // grid sets the bypass of every cell it installs, from its block, mostly
  // to what the plug-in already has: that changes nothing, and its value
  // event would have the block wait for the event's lock.
  const double value = bypassed ? 1.0 : 0.0;
  if (m_copies[0]->GetValue() == value)
    return;
  m_copies[0]->SetValue(value);
}

void CAudioPluginFromCore::CAudioProcessor::SetParameterValueAt(int index, int, double value)
{
  if (index >= 0 && index < static_cast<int>(m_adapters.size()))
    m_adapters[index]->SetValueSilently(value);
}

void CAudioPluginFromCore::CAudioProcessor::SizeChannelMaps()
{
  const DSP::IIOConfiguration& configuration = m_core.GetCurrentIOConfiguration();
  const int inputs = configuration.GetInputsInfo().GetCount();
  const int outputs = configuration.GetOutputsInfo().GetCount();
  m_inputMap.items.resize(inputs, nullptr);
  m_outputMap.items.resize(outputs, nullptr);
  m_mappedInputs.store(inputs, std::memory_order_relaxed);
  m_mappedOutputs.store(outputs, std::memory_order_relaxed);
  // A preparation may have set the manager and the core up anew.
  m_bypassSent = -1;
  // Room for every output of the configuration: a block may bring fewer
  // outputs than the settings announced.
  while (static_cast<int>(m_scratch.size()) < outputs)
    m_scratch.push_back(std::make_unique<DSP::CDynamicAudioStream>());
  m_scratchView.items.clear();
  for (auto& stream : m_scratch)
  {
    if (m_settings.maxBlockSize >= 0)
      stream->SetSize(m_settings.maxBlockSize);
    m_scratchView.items.push_back(stream.get());
  }
}

void CAudioPluginFromCore::CAudioProcessor::CopyOutputs(MIDI::IMIDITarget* target)
{
  m_core.UpdateOutputParams();
  RefreshOutputs();
  m_internals.SetOutputUpdatePending(!m_internals.UpdateOutputs(/*wait=*/false));
  if (target != nullptr)
    m_internals.GetMIDIHandler().SendOutputParamsMIDI(*target, m_core.GetOutputParamsInfo(),
                                                      m_core.GetOutputParamsValues());
}

void CAudioPluginFromCore::CAudioProcessor::RefreshOutputs()
{
  // A core without outputs (most effects) is not even asked for its values.
  if (m_outputCount == 0)
    return;
  const Containers::IConstValueVector<double>& values = m_core.GetOutputParamsValues();
  const int count = std::min(m_outputCount, values.GetCount());
  for (int j = 0; j < count; ++j)
    m_copies[m_inputCount + j]->SetValue(values.GetValue(j));
}

void CAudioPluginFromCore::CAudioProcessor::Initialize(const ProcessingSettings& settings, double sampleRate)
{
  m_settings = settings;
  m_settings.resetToDefaults = false;
  // Room for a block's host and queued events, as the MIDI buffers between
  // the core's parts have; a block that brings more lets the queued ones
  // wait (see MergeMIDI). Never less than it had.
  MIDI::ReserveBlockEvents(m_events, MIDI::BlockEventCapacity(settings.maxBlockSize));
  m_internals.Prepare(settings, sampleRate);
  {
    const CAudioPluginInternalsBase::CBlockScope block(m_internals, 0);
    SizeChannelMaps();
    CopyOutputs(nullptr);
  }
  // The internals report changes only: read what the preparation left.
  UpdateLatency();
}

void CAudioPluginFromCore::CAudioProcessor::Start()
{
  m_internals.SetSuspended(false);
  // Framed as a block, as the preparation's copy is: the idle step copies
  // the outputs too, under the processing lock, and a host's block that
  // starts a cell runs that cell's blocks on its own thread, framed so.
  {
    const CAudioPluginInternalsBase::CBlockScope block(m_internals, 0);
    CopyOutputs(nullptr);
  }
  UpdateLatency();
}

void CAudioPluginFromCore::CAudioProcessor::WriteMIDIOutput(MIDI::IMIDITarget& target)
{
  const CAudioPluginInternalsBase::CBlockScope block(m_internals, 0);
  SendMIDI(target);
  CopyOutputs(&target);
}

void CAudioPluginFromCore::CAudioProcessor::Reset()
{
  // Framed as a block, as Start is: the idle step hands pending changes to
  // the core (a delay's time) under the processing lock, and a host resets
  // from any thread, between blocks.
  const CAudioPluginInternalsBase::CBlockScope block(m_internals, 0);
  m_core.Reset();
  m_internals.CaptureDSPStateIfRequested();
}

void CAudioPluginFromCore::CAudioProcessor::MergeMIDI(DSP::FilterProcessRecord& copy,
                                                      const DSP::FilterProcessRecord& record, CEventsView& view)
{
  if (record.midiQueue != nullptr)
    return;
  copy.midiQueue = &m_internals.GetMIDIQueue();
  // An empty queue is the rule: the merge would find nothing, so it is not
  // even called.
  if (!m_internals.GetMIDIQueue().MayHoldEvents())
    return;
  // The host's events and the queued ones must fit in the room sized at
  // preparation; when they do not, the queued ones wait for a later block
  // and the core reads the host's as they are.
  const int hostEvents = record.midiInput != nullptr ? record.midiInput->GetCount() : 0;
  if (hostEvents >= m_events.GetCapacity())
    return;
  const bool merged = m_internals.GetMIDIHandler().MergeQueuedMIDIInput(
      m_internals.GetMIDIQueue(), &m_internals.GetMIDIQueueLock(), m_events, record.samplesCount, hostEvents);
  if (!merged)
    return;
  if (record.midiInput != nullptr)
  {
    for (int i = 0; i < record.midiInput->GetCount(); ++i)
    {
      const int size = m_events.GetSize();
      m_events.SetSize(size + 1);
      m_events[size] = MIDI::CMIDIEvent(*record.midiInput->GetAt(i));
    }
    MIDI::SortMIDIEvents(m_events);
  }
  copy.midiInput = &view;
}

void CAudioPluginFromCore::CAudioProcessor::HandleMIDIControl(const DSP::FilterProcessRecord& copy)
{
  // A block without events has nothing to match against the settings,
  // whose scan (one per parameter) would cost more than the empty grid.
  if (copy.midiInput == nullptr || copy.midiInput->GetCount() == 0)
    return;
  bool handled = false;
  CMIDIInputHandler& handler = m_internals.GetMIDIHandler();
  handler.BeginBlock();
  for (int i = 0; i < copy.midiInput->GetCount(); ++i)
    handled = handler.HandleMIDIInputEvent(*copy.midiInput->GetAt(i), m_lastEvent) || handled;
  if (handled)
    m_internals.GetMIDIController().GetLastMessageItem().Store(m_lastEvent, /*force=*/true);
}

bool CAudioPluginFromCore::CAudioProcessor::IsSilent(const DSP::FilterProcessRecord& copy,
                                                     const DSP::FilterProcessRecord& record, int hostInputs) const
{
  if (record.inputs == nullptr)
    return true;
  const int inputs = GetCurrentChannelCounts().inputs;
  // The set the core reads holds the block's streams first: they are read
  // there (from the map's own pointers when the core reads the map).
  if (inputs == GetMappedInputs())
  {
    if (copy.inputs == &m_inputMap)
    {
      for (int i = 0; i < hostInputs; ++i)
        if (!DSP::IsStreamBelowThreshold(*m_inputMap.items[i], kSilenceThreshold))
          return false;
      return true;
    }
    for (int i = 0; i < hostInputs; ++i)
      if (!DSP::IsStreamBelowThreshold(*record.inputs->GetAt(i), kSilenceThreshold))
        return false;
    return true;
  }
  const int n = std::min(inputs, record.inputs->GetCount());
  for (int i = 0; i < n; ++i)
    if (!DSP::IsStreamBelowThreshold(*record.inputs->GetAt(i), kSilenceThreshold))
      return false;
  return true;
}

int CAudioPluginFromCore::CAudioProcessor::MapInputs(DSP::FilterProcessRecord& copy,
                                                     const DSP::FilterProcessRecord& record, DSP::CEmptyStreams& empty)
{
  if (record.inputs == nullptr)
    return 0;
  const int channels = GetMappedInputs();
  const int hostChannels = record.inputs->GetCount();
  // The host's set holds exactly the core's channels (the usual block): the
  // core reads it as it is, the same streams in the same order.
  if (hostChannels == channels)
  {
    copy.inputs = record.inputs;
    return channels;
  }
  const int k = std::min(channels, hostChannels);
  for (int i = 0; i < channels; ++i)
    m_inputMap.items[i] = i < k ? record.inputs->GetAt(i) : empty.GetAt(i - k);
  copy.inputs = &m_inputMap;
  return k;
}

void CAudioPluginFromCore::CAudioProcessor::MapOutputs(DSP::FilterProcessRecord& copy,
                                                       const DSP::FilterProcessRecord& record)
{
  if (record.outputs == nullptr)
    return;
  const int channels = GetMappedOutputs();
  const int hostChannels = record.outputs->GetCount();
  if (hostChannels == channels)
  {
    copy.outputs = record.outputs;
    return;
  }
  const int k = std::min(channels, hostChannels);
  for (int i = k; i < channels; ++i)
    m_scratch[i - k]->SetSize(record.samplesCount);
  for (int i = 0; i < channels; ++i)
    m_outputMap.items[i] = i < k ? record.outputs->GetAt(i) : m_scratch[i - k].get();
  copy.outputs = &m_outputMap;
}

void CAudioPluginFromCore::CAudioProcessor::SendMIDI(MIDI::IMIDITarget& target)
{
  CMIDIInputHandler& handler = m_internals.GetMIDIHandler();
  handler.SendInputParamsMIDI(target);
  if (!handler.IsProgramChangeOutEnabled())
    return;
  MIDI::CMIDIEvent event;
  for (int kind = 0; kind < 3; ++kind)
    for (int i = 0; handler.BuildProgramChangeOutMessage(kind, event, i); ++i)
      target.AddEvent(event);
}

void CAudioPluginFromCore::CAudioProcessor::Process(const DSP::FilterProcessRecord& record)
{
  CAudioPluginInternalsBase::CBlockScope block(m_internals, record.samplesCount);
  if (ProcessSteady(record))
  {
    block.TookSteadyRoad(m_core);
    return;
  }
  ProcessFull(record);
}

inline bool CAudioPluginFromCore::CAudioProcessor::IsSteadyRecord(const DSP::FilterProcessRecord& record) const
{
  const int bypassed = m_bypassed.load(std::memory_order_relaxed) ? 1 : 0;
  if (record.variations != nullptr || record.midiOutput != nullptr ||
      (record.midiInput != nullptr && record.midiInput->GetCount() != 0) || bypassed != m_bypassSent ||
      record.inputs == nullptr || record.outputs == nullptr)
    return false;
  // A block in place (a grid's cells, most hosts) has one set to count.
  const int inputs = record.inputs->GetCount();
  const int outputs = record.outputs == record.inputs ? inputs : record.outputs->GetCount();
  return inputs == m_mappedInputs.load(std::memory_order_relaxed) &&
         outputs == m_mappedOutputs.load(std::memory_order_relaxed);
}

inline bool CAudioPluginFromCore::CAudioProcessor::HasLoudInput(const DSP::IConstAudioStreams& inputs,
                                                                int channels)
{
  if (m_loudChannel < channels)
  {
    // A dynamic set (the grid's rows) is read as its own class, without a
    // call through the interface.
    const DSP::CDynamicAudioStreams* dynamic = DSP::CDynamicAudioStreams::Find(inputs);
    const DSP::AudioStreamView view = dynamic != nullptr ? dynamic->GetItem(m_loudChannel).GetReadView()
                                                         : inputs.GetAt(m_loudChannel)->GetReadView();
    if (!view.silent && view.data != nullptr && m_loudSample < view.size &&
        IsLoud(view, static_cast<long long>(m_loudSample)))
      return true;
  }
  return FindLoudInput(inputs, channels);
}

bool CAudioPluginFromCore::CAudioProcessor::FindLoudInput(const DSP::IConstAudioStreams& inputs, int channels)
{
  for (int channel = 0; channel < channels; ++channel)
  {
    const DSP::AudioStreamView view = inputs.GetAt(channel)->GetReadView();
    if (view.silent || view.data == nullptr)
      continue;
    // A constant stream is judged by its one sample.
    const int size = view.stride == 0 ? std::min(view.size, 1) : view.size;
    for (int k = 0; k < size; ++k)
      if (IsLoud(view, k))
      {
        m_loudChannel = static_cast<uint16_t>(channel);
        m_loudSample = k;
        return true;
      }
  }
  return false;
}

inline bool CAudioPluginFromCore::CAudioProcessor::ProcessSteady(const DSP::FilterProcessRecord& record)
{
  // IsSteadyRecord checked that the block brings the mapped channels.
  if (!IsSteadyRecord(record) || !m_internals.IsSteadyBlock() || !HasLoudInput(*record.inputs, GetMappedInputs()))
    return false;
  // The record the full road would hand the core in this state.
  DSP::FilterProcessRecord copy = record;
  if (copy.midiQueue == nullptr)
    copy.midiQueue = &m_internals.GetMIDIQueue();
  copy.hostValue = m_internals.IsConnected() ? 1 : 0;
  // What the bypass manager's steady road comes to, which IsSteadyBlock
  // found passing blocks through: the core's latency, which may change
  // anywhere, is the one thing left to check.
  if (m_core.GetLatency() > 0)
    return false;
  m_core.Process(copy);
  if (m_internals.FinishSteadyBlock(m_core.GetOutputDataSync(), record.samplesCount))
    CopyOutputs(nullptr);
  m_steadyBlocks.store(m_steadyBlocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  return true;
}

void CAudioPluginFromCore::CAudioProcessor::CopyOutputsIfDue(MIDI::IMIDITarget* target)
{
  DSP::IOutputDataSync& sync = m_internals.GetOutputDataSync();
  if (sync.IsOutputDue())
  {
    sync.ClearOutputDue(/*restart=*/false);
    CopyOutputs(target);
  }
}

void CAudioPluginFromCore::CAudioProcessor::ProcessFull(const DSP::FilterProcessRecord& record)
{
  DSP::FilterProcessRecord copy = record;
  CEventsView eventsView(m_events);
  MergeMIDI(copy, record, eventsView);
  HandleMIDIControl(copy);
  // The gestures' hold times are counted down once, by PostBlockStep after
  // the block: counted here too, a MIDI gesture ended after half its hold.
  SendBypass();
  // Lives in the call: nothing is allocated.
  DSP::CEmptyStreams empty(GetMappedInputs(), record.samplesCount);
  copy.hostValue = m_internals.IsConnected() ? 1 : 0;
  const int hostInputs = MapInputs(copy, record, empty);
  const bool silent = IsSilent(copy, record, hostInputs);
  MapOutputs(copy, record);
  // A state load holding the state lock leaves the block without a change
  // set: the core runs with the values it has.
  const DSP::IConstFilterPropertiesVariations* changes = m_internals.TakeParameterChanges(record.samplesCount);
  if (copy.variations == nullptr)
    copy.variations = changes;
  if (silent)
    m_internals.GetBypassManager().ProcessIdle(copy);
  else
    m_internals.GetBypassManager().Process(copy);
  m_internals.PostBlockStep(record.samplesCount);
  m_internals.ReleaseParameterChanges();
  m_internals.CaptureDSPStateIfRequested();
  if (record.midiOutput != nullptr)
    SendMIDI(*record.midiOutput);
  CopyOutputsIfDue(record.midiOutput);
  m_events.SetSize(0);
}

CAudioPluginFromCore::CAudioPluginFromCore(std::unique_ptr<CAudioPluginInternalsBase> internals)
    : m_internals(std::move(internals)), m_processor(std::make_unique<CAudioProcessor>(*m_internals))
{
  if (ICustomPluginGUI* editor = m_internals->GetEditor())
    m_editor = std::make_unique<CPluginEditor>(*editor);
}

CAudioPluginFromCore::~CAudioPluginFromCore()
{
  m_editor.reset();
  m_processor.reset();
  m_internals.reset();
}

bool CAudioPluginFromCore::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return m_internals->SerializeTo(stream);
}

bool CAudioPluginFromCore::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return m_internals->DeSerializeFrom(stream);
}

const DSP::IConstFilterProductInfo& CAudioPluginFromCore::GetProductInfo() const
{
  return m_internals->GetCore().GetProductInfo();
}

IAudioProcessor& CAudioPluginFromCore::GetAudioProcessor()
{
  return *m_processor;
}

uint64_t CAudioPluginFromCore::GetSteadyBlocks() const
{
  return m_processor->GetSteadyBlocks();
}

IPluginEditor* CAudioPluginFromCore::GetEditor()
{
  return m_editor.get();
}

Containers::IVector<IPreset>& CAudioPluginFromCore::GetPresets()
{
  return m_internals->GetPresets();
}

IPresetsManager* CAudioPluginFromCore::GetPresetsManager()
{
  return m_internals.get();
}

Core::IEventProvider* CAudioPluginFromCore::GetNotificationEvent()
{
  return &m_internals->GetStateChangedEvent();
}

Core::ICapture* CAudioPluginFromCore::GetStatusCapture()
{
  return &m_internals->GetCapture();
}

IMIDIController& CAudioPluginFromCore::GetMIDIController()
{
  return m_internals->GetMIDIController();
}

void CAudioPluginFromCore::Lock()
{
  m_internals->BeginStateChange();
}

void CAudioPluginFromCore::Unlock()
{
  m_internals->EndStateChange();
}
} // namespace Korva::Audio::Plugin

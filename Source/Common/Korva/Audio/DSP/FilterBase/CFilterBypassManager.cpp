/*
 * Process and ProcessIdle lead to Run, which picks a path from m_steady, m_active and whether the
 * input carries signal; a filter that produces MIDI is called directly instead. On Run's steady
 * active paths the filter gets the caller's outputs, while on the others it writes to the scratch
 * streams, which are then mixed with the dry signal. m_active is the state aimed at, m_gain the
 * point reached and m_step the signed change per sample. Prepare has to bind a filter first, since
 * without one a block does nothing.
 */
#include "Korva/Audio/DSP/FilterBase/CFilterBypassManager.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/CDummyMidiTarget.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/IConstMIDIEvent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korva::Audio::DSP {

namespace {

// An empty event list for a bypassed filter whose MIDI went straight out.
class CNoMIDIEvents : public Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
  int GetCount() const override { return 0; }
  const MIDI::IConstMIDIEvent* GetAt(int) const override { return nullptr; }
};

// One shared instance is enough, because the list has no state and always answers a count of 0.
CNoMIDIEvents& GetNoMIDIEvents()
{
  static CNoMIDIEvents events;
  return events;
}

CDummyMidiTarget& GetDummyMidiTarget()
{
  static CDummyMidiTarget target;
  return target;
}

// Results too small for a normal float become zero, for example 1e-39, because many processors
// handle denormals slowly and a fading tail produces long runs of them. NaN fails the comparison
// and passes unchanged.
inline float FlushDenormal(float value)
{
  return std::fabs(value) < kSmallestNormalFloat ? 0.0f : value;
}

int InputsOf(const IFilter& filter)
{
  return filter.GetCurrentIOConfiguration().GetInputsInfo().GetCount();
}

int OutputsOf(const IFilter& filter)
{
  return filter.GetCurrentIOConfiguration().GetOutputsInfo().GetCount();
}

} // namespace

// m_filter and m_scratchOutputs stay null, since both pointers refer to objects of the source. The
// copy therefore ignores blocks until Prepare gives it a filter of its own.
CFilterBypassManagerBase::CFilterBypassManagerBase(const CFilterBypassManagerBase& source)
    : m_latency(source.m_latency), m_hasProcessed(source.m_hasProcessed), m_steady(source.m_steady),
      m_active(source.m_active), m_producedOutput(source.m_producedOutput), m_gain(source.m_gain),
      m_step(source.m_step), m_sampleRate(source.m_sampleRate), m_rampTime(source.m_rampTime),
      m_silentInputs(source.m_silentInputs), m_dryDelayLines(source.m_dryDelayLines), m_dryMap(source.m_dryMap)
{
}

// The step is the gain change per sample: 10 ms at 48000 Hz is 480 samples, so 1/480. A latency of
// 1024 samples lowers that to 1/1024. Without a ramp time or sample rate the step is 0 and any
// running ramp ends here, as a zero step could never finish it.
void CFilterBypassManagerBase::ComputeStep()
{
  float step = 0.0f;
  if (m_rampTime > 0.0 && m_sampleRate > 0.0)
  {
    step = static_cast<float>(1.0 / (m_rampTime * static_cast<double>(0.001f) * m_sampleRate));
    // A ramp lasts at least as many samples as the filter's latency.
    if (m_latency >= 1)
      step = std::min(step, 1.0f / static_cast<float>(m_latency));
  }
  else
    m_steady = true;
  // The sign follows the target state, so a recomputation in the middle of a ramp keeps its
  // direction.
  m_step = m_active ? step : -step;
}

// m_active survives the preparation, so a bypass chosen earlier is passed to the new filter and
// the gain starts at the matching end, with no ramp. The filter must already know its latency and
// channel configuration, because the buffers are sized from them.
void CFilterBypassManagerBase::Prepare(IFilter* filter, int maxBlockSize, double sampleRate)
{
  m_filter = filter;
  if (m_filter != nullptr)
    m_filter->SetBypass(!m_active);
  m_sampleRate = sampleRate;
  m_latency = m_filter != nullptr ? std::max(m_filter->GetLatency(), 0) : 0;
  const int inputs = m_filter != nullptr ? InputsOf(*m_filter) : 0;
  const int outputs = m_filter != nullptr ? OutputsOf(*m_filter) : 0;
  const int channels = std::max(inputs, outputs);
  if (m_scratchOutputs != nullptr)
    m_scratchOutputs->SetSize(channels, false);
  m_dryDelayLines.SetSize(inputs, false);
  // Growing the map to the widest layout and then emptying it makes its room now rather than
  // during a block.
  m_dryMap.SetEntriesCount(channels);
  m_dryMap.SetEntriesCount(0);
  for (int channel = 0; channel < channels && m_scratchOutputs != nullptr && maxBlockSize > 0; ++channel)
    m_scratchOutputs->GetItem(channel).SetSize(maxBlockSize);
  // A line holds the delayed past plus one block: 512 samples with a latency of 64 need 576.
  const int lineLength = (maxBlockSize > 0 ? maxBlockSize : 0) + m_latency;
  for (int channel = 0; channel < inputs; ++channel)
  {
    m_dryDelayLines.GetItem(channel).SetSize(lineLength);
    m_dryDelayLines.GetItem(channel).SetSilent(true);
  }
  ComputeStep();
  m_gain = m_active ? 1.0f : 0.0f;
  m_steady = true;
  m_hasProcessed = false;
  m_producedOutput = false;
}

void CFilterBypassManagerBase::SetRampTime(double milliseconds)
{
  m_rampTime = milliseconds;
  ComputeStep();
}

// A running ramp is dropped at its target. With m_hasProcessed cleared, a SetBypass before the
// next block of signal also switches without a ramp.
void CFilterBypassManagerBase::Reset()
{
  m_steady = true;
  m_gain = m_active ? 1.0f : 0.0f;
  m_hasProcessed = false;
  m_producedOutput = false;
}

// The filter is told the state even when it is unchanged here. A change during a ramp only flips
// the step: with 1/480 per sample and a gain of 0.6 on the way down, the way back to 1 takes 192
// samples.
void CFilterBypassManagerBase::SetBypass(bool bypassed)
{
  if (m_filter != nullptr)
    m_filter->SetBypass(bypassed);
  if (bypassed == !m_active)
    return;
  m_active = !bypassed;
  m_step = -m_step;
  // Without a ramp, or before the first block, the switch takes effect at
  // the next block; a running ramp turns round from its current gain.
  if (m_step == 0.0f || !m_steady || !m_hasProcessed)
  {
    if (m_steady)
      m_gain = m_active ? 1.0f : 0.0f;
    return;
  }
  // The ramp starts at the end the filter is leaving: 1 when it goes into bypass, 0 when it comes
  // back.
  m_steady = false;
  m_gain = bypassed ? 1.0f : 0.0f;
  m_step = bypassed ? -std::fabs(m_step) : std::fabs(m_step);
}

bool CFilterBypassManagerBase::IsSpilloverEnabled() const
{
  return m_filter != nullptr && m_filter->IsSpilloverEnabled();
}

// Latency is read again for each block because a filter may change it while running. The delay
// lines are not touched here; FeedDelayLine adapts them to the new length at the next feed.
void CFilterBypassManagerBase::CheckLatency()
{
  const int latency = std::max(m_filter->GetLatency(), 0);
  if (latency == m_latency)
    return;
  m_latency = latency;
  ComputeStep();
}

void CFilterBypassManagerBase::SizeScratch(int channels, int samples)
{
  m_scratchOutputs->SetSize(channels, false);
  for (int channel = 0; channel < channels; ++channel)
    m_scratchOutputs->GetItem(channel).SetSize(samples);
}

// Keeps the last L samples at the line's start, then appends the block: the
// first n samples of the line are the input delayed by L.
void CFilterBypassManagerBase::FeedDelayLine(CDynamicAudioStream& line, const IAudioStream* source, int samples)
{
  // With a latency of 64 and blocks of 256 the line holds 320 samples. Samples 256 to 319 move to
  // the front and the new block fills 64 to 319, so the first 256 are the input 64 samples late.
  const int latency = m_latency;
  const int held = line.GetSize();
  float* data = line.GetWriteData();
  if (held >= latency)
  {
    // The move has to come before SetSize, since a shorter block shrinks the line and would cut
    // off the samples to keep. The ranges may overlap, hence memmove.
    std::memmove(data, data + held - latency, static_cast<size_t>(latency) * sizeof(float));
    line.SetSize(latency + samples);
  }
  else
  {
    // The latency grew past what the line holds: the line takes its new
    // length before the held samples move to its end.
    line.SetSize(latency + samples);
    data = line.GetWriteData();
    if (data != nullptr)
    {
      // For a line of 320 samples and a new latency of 400, the held samples go to 80 to 399 and
      // the first 80 become silence.
      std::memmove(data + latency - held, data, static_cast<size_t>(held) * sizeof(float));
      std::memset(data, 0, static_cast<size_t>(latency - held) * sizeof(float));
    }
  }
  data = line.GetWriteData();
  const bool silent = source == nullptr || source->IsSilent() || source->GetReadData() == nullptr;
  if (silent)
  {
    // A silent block still has to be appended as zeros, so that earlier input left in the line
    // keeps moving towards the output.
    std::memset(data + latency, 0, static_cast<size_t>(samples) * sizeof(float));
    return;
  }
  const float* input = source->GetReadData();
  const long long stride = source->GetStride();
  const int available = std::min(samples, source->GetSize());
  for (long long index = 0; index < available; ++index)
    data[latency + index] = input[index * stride];
  if (available < samples)
    std::memset(data + latency + available, 0, static_cast<size_t>(samples - available) * sizeof(float));
}

IAudioStreams* CFilterBypassManagerBase::FeedDry(IAudioStreams* source, int samples)
{
  // Without latency the caller's streams are used directly, with no copy. A null source becomes
  // the silent inputs, so the answer is never null.
  if (m_latency <= 0)
    return source != nullptr ? source : &m_silentInputs;
  for (int channel = 0; channel < m_dryDelayLines.GetCount(); ++channel)
  {
    const IAudioStream* input = source != nullptr && channel < source->GetCount() ? source->GetAt(channel) : nullptr;
    FeedDelayLine(m_dryDelayLines.GetItem(channel), input, samples);
  }
  return &m_dryDelayLines;
}

// Only the first bus on either side counts as the main signal. With a stereo main input, a stereo
// side chain and a stereo output, the four source channels are cut to the first two through
// m_dryMap. The result may refer to the caller's streams, the delay lines or the map, so it is
// good only for the current block.
IAudioStreams& CFilterBypassManagerBase::GetDryStreams(IAudioStreams* source, int samples)
{
  IAudioStreams* dry = FeedDry(source, samples);
  const IIOConfiguration& configuration = m_filter->GetCurrentIOConfiguration();
  int sourceChannels = dry->GetCount();
  int inputs = configuration.GetInputsInfo().GetCount();
  int outputs = configuration.GetOutputsInfo().GetCount();
  // Side-chain inputs never reach the dry path.
  if (configuration.GetInputBusesInfo().GetCount() > 0)
  {
    inputs = configuration.GetInputBusesInfo().GetAt(0)->GetChannelsCount();
    sourceChannels = std::min(sourceChannels, inputs);
  }
  if (configuration.GetOutputBusesInfo().GetCount() > 0)
  {
    outputs = configuration.GetOutputBusesInfo().GetAt(0)->GetChannelsCount();
    sourceChannels = std::min(sourceChannels, outputs);
  }
  if (inputs == 1 && outputs >= 2)
  {
    // A mono input feeds every output.
    m_dryMap.SetEntriesCount(outputs);
    for (int channel = 0; channel < outputs; ++channel)
      m_dryMap.SetEntry(channel, dry, 0);
    if (dry->GetCount() == 0)
      m_dryMap.SetEntriesCount(0);
    return m_dryMap;
  }
  if (sourceChannels == dry->GetCount())
    return *dry;
  m_dryMap.SetEntriesCount(sourceChannels);
  for (int channel = 0; channel < sourceChannels; ++channel)
    m_dryMap.SetEntry(channel, dry, channel);
  return m_dryMap;
}

// MIDI switches as soon as m_active turns false and does not wait for the audio ramp. The events
// go to the real output here, and the filter gets an empty list and a dummy target, so that it
// cannot send them a second time.
FilterProcessRecord CFilterBypassManagerBase::MakeFilterRecord(const FilterProcessRecord& record)
{
  FilterProcessRecord filterRecord = record;
  if (record.midiOutput != nullptr && !m_active && m_filter->PassesMIDIWhenBypassed())
  {
    if (record.midiInput != nullptr)
      record.midiOutput->AddEvents(*record.midiInput);
    filterRecord.midiInput = &GetNoMIDIEvents();
    filterRecord.midiOutput = &GetDummyMidiTarget();
  }
  return filterRecord;
}

// Without spillover the filter's idle output stays in the scratch streams and is not heard, though
// the filter did run.
void CFilterBypassManagerBase::MixBypassed(IAudioStreams& dry, const FilterProcessRecord& record, bool spillover)
{
  if (record.outputs == nullptr)
    return;
  CopyStreamsAndClear(dry, *record.outputs, record.samplesCount);
  if (spillover)
    AddStreams(*m_scratchOutputs, *record.outputs, record.samplesCount);
}

void CFilterBypassManagerBase::MixRamp(IAudioStreams& dry, const FilterProcessRecord& record, bool spillover)
{
  if (record.outputs != nullptr)
  {
    if (spillover)
    {
      // (1 - g) x dry, then the filter's output at full level.
      CrossFadeStreams(dry, m_silentInputs, *record.outputs, record.samplesCount, m_gain, -1, m_step);
      AddStreams(*m_scratchOutputs, *record.outputs, record.samplesCount);
    }
    else
      CrossFadeBypass(dry, *m_scratchOutputs, *record.outputs, record.samplesCount, m_gain, m_step);
  }
  else
  {
    // With no outputs to write, the gain still advances by one step per sample, so the ramp takes
    // as long as an audible one.
    for (int index = 0; index < record.samplesCount; ++index)
      m_gain = std::min(1.0f, std::max(0.0f, m_gain + m_step));
  }
  // Exact comparison works because the clamp yields precisely 0 or 1 when a step would overshoot:
  // 0.05 with a step of -0.1 becomes 0.
  if (m_gain == 0.0f || m_gain == 1.0f)
    m_steady = true;
}

// CheckLatency comes before any feeding of the dry signal, so that the delay lines and the filter
// agree on the delay for this block.
void CFilterBypassManagerBase::Run(const FilterProcessRecord& record, EInput input)
{
  const bool spillover = m_filter->IsSpilloverEnabled();
  CheckLatency();
  FilterProcessRecord filterRecord = MakeFilterRecord(record);
  const int samples = record.samplesCount;
  if (m_steady && m_active && input == EInput::Signal)
  {
    // The most common block: the dry signal is not heard, only its delay
    // lines need the input, and nothing reads the silent inputs, so the
    // filter's configuration is not even looked at.
    (void)FeedDry(record.inputs, samples);
    // The delay lines are fed before this call because the filter overwrites the input when both
    // share buffers.
    m_filter->Process(filterRecord);
    return;
  }
  const IIOConfiguration& configuration = m_filter->GetCurrentIOConfiguration();
  const int inputs = configuration.GetInputsInfo().GetCount();
  const int outputs = configuration.GetOutputsInfo().GetCount();
  m_silentInputs.SetChannelsCount(inputs);
  m_silentInputs.SetSamplesCount(samples);
  IAudioStreams* source = input == EInput::Signal ? record.inputs : &m_silentInputs;
  if (m_steady && m_active)
  {
    // The dry signal is not heard: only its delay lines need the block.
    (void)FeedDry(source, samples);
    m_producedOutput = m_filter->ProcessIdle(filterRecord);
    return;
  }
  IAudioStreams& dry = GetDryStreams(source, samples);
  if (m_steady)
  {
    SizeScratch(outputs, samples);
    // In steady bypass the filter gets no input even if the block carries signal; it only runs out
    // its tail.
    filterRecord.inputs = nullptr;
    filterRecord.outputs = m_scratchOutputs;
    m_producedOutput = m_filter->ProcessIdle(filterRecord);
    MixBypassed(dry, record, spillover);
    return;
  }
  if (input == EInput::Signal)
  {
    // The scratch streams serve as the filter's input and output at once, so they need the larger
    // of the two channel counts.
    SizeScratch(std::max(inputs, outputs), samples);
    ClearStreams(*m_scratchOutputs, samples);
    // The input fades with the ramp into the scratch streams.
    float gain = m_gain;
    // A local copy of the gain is advanced here, because MixRamp must start from the same m_gain
    // for this block. Fading the input as well as the output gives a filter that passes its input
    // unchanged a weight of g * g: at 0.5 that is 0.25, and the dry weight of 0.75 completes it to
    // 1.
    CrossFadeStreams(m_silentInputs, record.inputs != nullptr ? *record.inputs : m_silentInputs, *m_scratchOutputs,
                     samples, gain, -1, m_step);
    filterRecord.inputs = m_scratchOutputs;
    filterRecord.outputs = m_scratchOutputs;
    m_filter->Process(filterRecord);
  }
  else
  {
    SizeScratch(outputs, samples);
    filterRecord.outputs = m_scratchOutputs;
    m_producedOutput = m_filter->ProcessIdle(filterRecord);
  }
  MixRamp(dry, record, spillover);
}

void CFilterBypassManagerBase::Process(const FilterProcessRecord& record)
{
  // Written once: a steady block leaves the line clean.
  if (!m_hasProcessed && record.samplesCount != 0)
    m_hasProcessed = true;
  if (m_filter == nullptr)
    return;
  m_producedOutput = true;
  // Such a filter gets the record untouched, with no dry path or ramp; it knows of a bypass only
  // through SetBypass.
  if (m_filter->ProducesMIDI())
  {
    m_filter->Process(record);
    return;
  }
  Run(record, EInput::Signal);
}

// m_hasProcessed is not set here, so after idle blocks alone a bypass switch needs no ramp. In
// each of its silent branches Run stores the filter's answer in m_producedOutput, which is
// returned below.
bool CFilterBypassManagerBase::ProcessIdle(const FilterProcessRecord& record)
{
  if (m_filter == nullptr)
    return false;
  if (m_filter->ProducesMIDI())
  {
    m_producedOutput = m_filter->ProcessIdle(record);
    return m_producedOutput;
  }
  Run(record, EInput::Silence);
  return m_producedOutput;
}

CFilterBypassManager::CFilterBypassManager()
{
  SetScratchOutputs(&GetHeld());
}

// The holder base is built empty instead of copied, and the scratch pointer is set to this
// object's own streams.
CFilterBypassManager::CFilterBypassManager(const CFilterBypassManager& source)
    : Core::THolder<CDynamicAudioStreams>(), CFilterBypassManagerBase(source)
{
  SetScratchOutputs(&GetHeld());
}

bool CrossFadeBypass(const IConstAudioStreams& dry, const IConstAudioStreams& wet, IAudioStreams& out, int samples,
                     float& gain, float step)
{
  const float startGain = gain;
  float endGain = startGain;
  for (int channel = 0; channel < out.GetCount(); ++channel)
  {
    const IAudioStream* dryChannel = channel < dry.GetCount() ? dry.GetAt(channel) : nullptr;
    const IAudioStream* wetChannel = channel < wet.GetCount() ? wet.GetAt(channel) : nullptr;
    // A missing or silent channel gets size 0, so the index checks below read zeros and do not
    // touch the null pointer.
    auto reader = [](const IAudioStream* stream, const float*& data, long long& stride, int& size) {
      data = stream != nullptr && !stream->IsSilent() ? stream->GetReadData() : nullptr;
      stride = data != nullptr ? stream->GetStride() : 0;
      size = data != nullptr ? stream->GetSize() : 0;
    };
    const float* dryData;
    const float* wetData;
    long long dryStride, wetStride;
    int drySize, wetSize;
    reader(dryChannel, dryData, dryStride, drySize);
    reader(wetChannel, wetData, wetStride, wetSize);
    IAudioStream& outChannel = *out.GetAt(channel);
    const long long outStride = outChannel.GetStride();
    const int outSize = outChannel.GetSize();
    float* outData = outChannel.GetWriteData();
    // Each channel starts again from the same gain, which keeps all channels on one curve.
    float g = startGain;
    for (long long index = 0; index < samples; ++index)
    {
      const float drySample = index < drySize ? dryData[index * dryStride] : 0.0f;
      const float wetSample = index < wetSize ? wetData[index * wetStride] : 0.0f;
      // Both samples are read before the write, so the output may share its buffer with dry or wet
      // when the layout is the same.
      if (outData != nullptr && index < outSize)
        outData[index * outStride] = FlushDenormal(wetSample * g + drySample * (1.0f - g * g));
      g = std::min(1.0f, std::max(0.0f, g + step));
    }
    endGain = g;
  }
  gain = endGain;
  return gain != 0.0f && gain != 1.0f;
}

} // namespace Korva::Audio::DSP

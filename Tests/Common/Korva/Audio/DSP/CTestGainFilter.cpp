/*
 * Applies a gain to each sample, optionally ramped and delayed, while counting and tracing the
 * callbacks it gets. Parameters arrive through OnInputParamsChanged, which sets the gain DoProcess
 * starts from. Initialization sizes the delay that DoProcess later runs over the finished output,
 * so it has to come before processing with a latency.
 */
#include "CTestGainFilter.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"

#include <cstring>

namespace Korva::Audio::DSP::Testing {

namespace {

CIOConfiguration MakeConfiguration(int inputs, int outputs)
{
  return CIOConfiguration(inputs, outputs, "Main");
}

} // namespace

CTestGainFilter::CTestGainFilter(int inputs, int outputs, int tailSize, int latency)
    : m_processInfo(inputs, outputs), m_delay(outputs)
{
  m_processInfo.GetConfigurations().SetSize(1);
  m_processInfo.GetConfigurations().GetItem(0) = MakeConfiguration(inputs, outputs);
  m_inputParams.SetSize(1);
  m_inputParams.GetItem(0) =
      DataModel::Objects::CParamInfo(DataModel::Objects::kReal, "Gain", "", "", nullptr, 0.0, 4.0, 1.0);
  m_tailSize = tailSize;
  m_latency = latency;
}

// The counters and the trace are not copied, so a clone reports only its own calls.
CTestGainFilter::CTestGainFilter(const CTestGainFilter& source)
    : IFilter(), CBaseCoreDSPFilter(source), spillover(source.spillover), generator(source.generator),
      acceptsMIDI(source.acceptsMIDI), m_processInfo(source.m_processInfo), m_gain(source.m_gain),
      m_delay(source.m_delay)
{
}

void CTestGainFilter::SetSideChainBuses(int mainChannels, int sideChannels)
{
  CIOConfiguration::CBuses& buses = m_processInfo.GetInputBuses();
  buses.SetSize(2);
  buses.GetItem(0) = CBusInfo("Main", 0, mainChannels);
  // The side chain follows directly after the main channels: with 2 main and 1 side channel it
  // starts at channel 2.
  buses.GetItem(1) = CBusInfo("Side chain", mainChannels, sideChannels);
}

const IConstFilterProductInfo& CTestGainFilter::GetProductInfo() const
{
  static const CFilterProductInfo info("Korva", "Test Gain", "1.0", "", "", 13, nullptr);
  return info;
}

void CTestGainFilter::Trace(char event)
{
  const size_t length = std::strlen(trace);
  // The array starts zeroed and its last byte is never written, so strlen stays valid. After 63
  // events further ones are dropped.
  if (length + 1 < sizeof(trace))
    trace[length] = event;
}

void CTestGainFilter::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  ++paramsChanges;
  Trace('p');
  if (values.GetCount() > 0)
    m_gain = values.GetValue(0);
}

void CTestGainFilter::OnSkipSamples(int samples)
{
  skippedSamples += samples;
  Trace('s');
}

void CTestGainFilter::OnInitializeProcessing(const FilterInitRecord&, bool changed)
{
  lastChanged = changed ? 1 : 0;
  Trace('i');
  // A latency set through SetFilterLatency reaches the delay only here.
  m_delay.Configure(m_latency, GetOutputsInUse());
  m_delay.SetDelay(m_latency);
}

void CTestGainFilter::OnReset()
{
  ++resets;
  Trace('r');
}

void CTestGainFilter::DoProcess(const FilterProcessRecord& record)
{
  ++processCalls;
  midiEventsSeen = record.midiInput != nullptr ? record.midiInput->GetCount() : 0;
  // MIDI is forwarded before the stream check, so a block without audio still passes its events
  // on.
  if (record.midiOutput != nullptr && record.midiInput != nullptr)
    record.midiOutput->AddEvents(*record.midiInput);
  if (record.inputs == nullptr || record.outputs == nullptr)
    return;
  double increment = 0.0;
  if (record.variations != nullptr)
  {
    // Must run before startGain is read, because it brings m_gain to the value at the start of the
    // block.
    SetProperties(record.variations->GetStartProperties());
    const auto& entries = record.variations->GetVariations(kInputParamsGroup);
    if (entries.GetCount() > 0 && entries.GetAt(0)->GetCount() > 0)
      increment = entries.GetAt(0)->GetValue(0);
  }
  const int channels = std::min(record.inputs->GetCount(), record.outputs->GetCount());
  // Each channel restarts its ramp from this value, so all of them get the same gain curve.
  const double startGain = m_gain;
  for (int channel = 0; channel < record.outputs->GetCount(); ++channel)
  {
    // Extra outputs take the last input channel (mono to stereo).
    const IAudioStream& input = *record.inputs->GetAt(std::min(channel, std::max(channels - 1, 0)));
    IAudioStream& output = *record.outputs->GetAt(channel);
    if (record.inputs->GetCount() == 0 || input.IsSilent())
    {
      ClearStream(output, record.samplesCount);
      continue;
    }
    const float* in = input.GetReadData();
    const int inStride = input.GetStride();
    // Read every input sample before writing: inputs and outputs may be the
    // same streams.
    double gain = startGain;
    float* out = output.GetWriteData();
    const int outStride = output.GetStride();
    for (int index = 0; index < record.samplesCount; ++index)
    {
      const float sample = in[static_cast<long long>(index) * inStride];
      out[static_cast<long long>(index) * outStride] = static_cast<float>(sample * gain);
      // From gain 1.0 with increment 0.5, four samples are scaled by 1.0, 1.5, 2.0 and 2.5, and
      // the end value 3.0 belongs to the next block.
      gain += increment;
    }
  }
  // The delay works in place on the output, after the gain.
  if (m_latency > 0)
    (void)m_delay.Process(record.outputs, record.outputs, record.samplesCount);
  // Sets the gain from the end properties rather than from the summed increments, so rounding does
  // not build up over blocks.
  if (record.variations != nullptr)
    SetProperties(record.variations->GetEndProperties());
}

} // namespace Korva::Audio::DSP::Testing

/*
 * Feeds a filter from vectors of samples and gathers what it writes. A parameter change goes into
 * the bench's own property set and reaches the filter with a single dirty flag. Run cuts a signal
 * into blocks, fills the input streams and passes the shared process record to ProcessPrepared,
 * which calls the filter and then moves the transport on. The record points at the bench's
 * streams, so both constructors build them before a block can run.
 */
#include "CEffectBench.h"

#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Filters::Testing {

CEffectBench::CEffectBench(IFilter& filter, double sampleRate, int blockSize, int inputs, int outputs,
                           int configurationIndex)
    : m_filter(filter), m_blockSize(blockSize)
{
  FilterInitRecord record;
  record.applyDefaults = true;
  record.maxBlockSize = blockSize;
  record.variationReserve = 2;
  record.inputsCount = inputs;
  record.outputsCount = outputs;
  record.ioConfigurationIndex = configurationIndex;
  filter.Initialize(record, sampleRate);
  m_properties.InitFromFilter(filter);
  // The channel counts come from the initialised filter, since the arguments may be -1. The cast
  // throws std::bad_cast for a filter of another base.
  const auto& core = dynamic_cast<const CBaseCoreDSPFilter&>(filter);
  const int inputsCount = core.GetInputsInUse();
  const int outputsCount = core.GetOutputsInUse();
  MakeStreams(inputsCount, outputsCount);
}

CEffectBench::CEffectBench(IFilter& clone, const CEffectBench& model)
    : m_filter(clone), m_blockSize(model.m_blockSize), m_properties(model.m_properties)
{
  // The clone gets streams of its own, so running it leaves the model's buffers alone.
  MakeStreams(model.m_inputs.GetCount(), model.m_outputs.GetCount());
}

void CEffectBench::MakeStreams(int inputsCount, int outputsCount)
{
  m_inputs.SetSize(inputsCount);
  for (int channel = 0; channel < inputsCount; ++channel)
    m_inputs.GetItem(channel).SetSize(m_blockSize);
  m_outputs.SetSize(outputsCount);
  for (int channel = 0; channel < outputsCount; ++channel)
    m_outputs.GetItem(channel).SetSize(m_blockSize);
  m_record.inputs = &m_inputs;
  m_record.outputs = &m_outputs;
}

void CEffectBench::SetParam(int index, double value)
{
  // Clearing first makes this index the only change the filter is told of; clearing again
  // afterwards leaves no stale flag in the set.
  m_properties.ClearAllDirty();
  m_properties.GetInputParamsValues().SetValue(index, value);
  m_properties.GetFlags(kInputParamsGroup).GetItem(index).SetDirty();
  m_filter.SetProperties(m_properties);
  m_properties.ClearAllDirty();
}

void CEffectBench::SetPrivateParam(int index, double value)
{
  m_properties.ClearAllDirty();
  m_properties.GetPrivateInputParamsValues().SetValue(index, value);
  m_properties.GetFlags(kPrivateInputParamsGroup).GetItem(index).SetDirty();
  m_filter.SetProperties(m_properties);
  m_properties.ClearAllDirty();
}

void CEffectBench::ProcessPrepared(int samples)
{
  m_record.samplesCount = samples;
  // Advancing only after Process lets the filter see the transport at the start of its block.
  m_record.transport = m_transport;
  m_filter.Process(m_record);
  if (m_transport != nullptr)
    m_transport->Advance(samples);
}

Signal CEffectBench::Run(const Signal& input)
{
  // The first channel sets the length, so the others must be at least as long. An empty signal
  // never calls the filter.
  const int length = input.empty() ? 0 : static_cast<int>(input[0].size());
  Signal output(m_outputs.GetCount(), std::vector<float>(length));
  for (int start = 0; start < length; start += m_blockSize)
  {
    // The last block may be short: 400 samples in blocks of 256 run as 256 and 144.
    const int count = std::min(m_blockSize, length - start);
    for (int channel = 0; channel < m_inputs.GetCount(); ++channel)
    {
      IAudioStream& stream = m_inputs.GetItem(channel);
      stream.SetSilent(false);
      // When the signal has fewer channels than the filter has inputs, its last channel feeds the
      // rest, so a mono signal drives both sides of a stereo filter.
      const std::vector<float>& source = input[std::min<size_t>(channel, input.size() - 1)];
      std::copy_n(source.begin() + start, count, stream.GetWriteData());
    }
    // The flags are cleared so that a silent output after the block is the filter's own doing; it
    // is then read as zeros, whatever its buffer holds.
    for (int channel = 0; channel < m_outputs.GetCount(); ++channel)
      m_outputs.GetItem(channel).SetSilent(false);
    ProcessPrepared(count);
    for (int channel = 0; channel < m_outputs.GetCount(); ++channel)
    {
      const IAudioStream& stream = m_outputs.GetItem(channel);
      if (stream.IsSilent())
        std::fill_n(output[channel].begin() + start, count, 0.0f);
      else
        std::copy_n(stream.GetReadData(), count, output[channel].begin() + start);
    }
  }
  // RunRamp's variations are a local object, so the pointer must not outlive this run.
  m_record.variations = nullptr;
  return output;
}

Signal CEffectBench::RunRamp(const Signal& input, int index, double target)
{
  CFilterPropertiesVariations variations;
  variations.PrepareForFilter(m_filter, 2);
  // Both ends start from the current values, and only the end gets the target and a dirty flag, so
  // nothing else ramps.
  variations.GetStart().CopyFrom(m_properties);
  variations.GetEnd().CopyFrom(m_properties);
  variations.GetStart().ClearAllDirty();
  variations.GetEnd().ClearAllDirty();
  variations.GetEnd().GetInputParamsValues().SetValue(index, target);
  variations.GetEnd().GetFlags(kInputParamsGroup).GetItem(index).SetDirty();
  // Cutting the signal to one block at most makes Run call the filter once, with the whole ramp.
  const int count = std::min<int>(m_blockSize, static_cast<int>(input[0].size()));
  variations.ComputeVariations(count, nullptr, nullptr);
  Signal block(input.size());
  for (size_t channel = 0; channel < input.size(); ++channel)
    block[channel].assign(input[channel].begin(), input[channel].begin() + count);
  m_record.variations = &variations;
  Signal output = Run(block);
  // The filter got the target through the ramp; storing it here makes the next ramp start from it.
  m_properties.GetInputParamsValues().SetValue(index, target);
  return output;
}

Signal MakeSine(int channels, int samples, double frequency, double sampleRate, double amplitude)
{
  Signal signal(channels, std::vector<float>(samples));
  for (int index = 0; index < samples; ++index)
  {
    const float value =
        static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * index / sampleRate));
    for (auto& channel : signal)
      channel[index] = value;
  }
  return signal;
}

Signal MakeConstant(int channels, int samples, float value)
{
  return Signal(channels, std::vector<float>(samples, value));
}

Signal MakeImpulse(int channels, int samples, float value)
{
  Signal signal(channels, std::vector<float>(samples, 0.0f));
  for (auto& channel : signal)
    channel[0] = value;
  return signal;
}

// The range is from inclusive to exclusive, and a negative end means the whole rest. A NaN never
// replaces the peak, so AllFinite has to be checked separately.
float PeakOf(const std::vector<float>& samples, int from, int to)
{
  if (to < 0)
    to = static_cast<int>(samples.size());
  float peak = 0.0f;
  for (int index = from; index < to; ++index)
    peak = std::max(peak, std::fabs(samples[index]));
  return peak;
}

bool AllFinite(const Signal& signal)
{
  for (const auto& channel : signal)
    for (float value : channel)
      if (!std::isfinite(value))
        return false;
  return true;
}

} // namespace Korva::Audio::DSP::Filters::Testing

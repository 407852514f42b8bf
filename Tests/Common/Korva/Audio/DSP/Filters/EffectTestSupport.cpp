/*
 * Runs a filter on plain float vectors, so that tests can compare audio without handling streams
 * or process records. A test first initialises the filter, may then hand it parameters, and passes
 * blocks through it; the filter keeps its state between calls, so their order matters. Whole
 * blocks, cut blocks and ramps all go through one internal function that copies the input into
 * streams, processes once and copies the output back. The signal generators are deterministic,
 * which lets two runs be compared sample by sample.
 */
#include "EffectTestSupport.h"

#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/IO/CAudioDataPropertyValue.h"
#include "Korva/Core/Lifetime/RefCountItem.h"

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/FilterInitRecord.h"

#include <cmath>
#include <numbers>
#include <random>

namespace Korva::Audio::DSP::Filters::Testing {

void Prepare(IFilter& filter, double sampleRate, int inputs, int outputs, int maxBlock)
{
  FilterInitRecord record;
  record.applyDefaults = true;
  record.maxBlockSize = maxBlock;
  // Two sets, matching the start and end that a ramp prepares its variations for.
  record.variationReserve = 2;
  record.inputsCount = inputs;
  record.outputsCount = outputs;
  filter.Initialize(record, sampleRate);
}

void SetParams(IFilter& filter, const ParamValues& values)
{
  CFilterProperties properties;
  properties.InitFromFilter(filter);
  // Clears the flags left by the initialisation, so that only the values given here count as
  // changed.
  properties.ClearAllDirty();
  for (const auto& [index, value] : values)
  {
    properties.GetInputParamsValues().SetValue(index, value);
    properties.GetDirtyFlags(kInputParamsGroup).GetAt(index)->SetDirty();
  }
  filter.SetProperties(properties);
}

namespace {

// Channels without source data are zeroed, so an empty list gives silent streams. Each given
// channel must hold at least length samples, because that many are read from it.
void Fill(CDynamicAudioStreams& streams, const Channels& channels, int count, int length)
{
  streams.SetSize(count);
  for (int index = 0; index < count; ++index)
  {
    CDynamicAudioStream& stream = streams.GetItem(index);
    stream.SetSize(length);
    if (index < static_cast<int>(channels.size()))
      std::copy(channels[index].begin(), channels[index].begin() + length, stream.GetWriteData());
    else
      std::fill(stream.GetWriteData(), stream.GetWriteData() + length, 0.0f);
  }
}

// The length comes from the first channel, or is 0 without input. A null variations pointer means
// constant parameters. The result is a copy, so nothing refers to the local streams after the
// return.
Channels Run(IFilter& filter, const Channels& input, int outputs, const IConstFilterPropertiesVariations* variations)
{
  const int length = input.empty() ? 0 : static_cast<int>(input[0].size());
  if (outputs < 0)
    outputs = static_cast<int>(input.size());
  CDynamicAudioStreams in;
  CDynamicAudioStreams out;
  Fill(in, input, static_cast<int>(input.size()), length);
  Fill(out, {}, outputs, length);
  FilterProcessRecord record;
  record.inputs = &in;
  record.outputs = &out;
  record.samplesCount = length;
  record.variations = variations;
  filter.Process(record);
  Channels result(outputs);
  for (int index = 0; index < outputs; ++index)
  {
    const IAudioStream& stream = *out.GetAt(index);
    // The buffer of a silent stream is not read; zeros stand in for it.
    result[index] = stream.IsSilent() ? Channel(length, 0.0f)
                                      : Channel(stream.GetReadData(), stream.GetReadData() + length);
  }
  return result;
}

} // namespace

Channels Process(IFilter& filter, const Channels& input, int outputs)
{
  return Run(filter, input, outputs, nullptr);
}

// The block length must be positive, or the loop would never advance. The last piece takes the
// remainder: 1000 samples in blocks of 256 give 256, 256, 256 and 232.
Channels ProcessInBlocks(IFilter& filter, const Channels& input, int block, int outputs)
{
  const int length = input.empty() ? 0 : static_cast<int>(input[0].size());
  Channels result(outputs < 0 ? input.size() : static_cast<size_t>(outputs));
  for (int start = 0; start < length; start += block)
  {
    const int count = std::min(block, length - start);
    Channels piece(input.size());
    for (size_t index = 0; index < input.size(); ++index)
      piece[index].assign(input[index].begin() + start, input[index].begin() + start + count);
    const Channels out = Run(filter, piece, outputs, nullptr);
    for (size_t index = 0; index < result.size(); ++index)
      result[index].insert(result[index].end(), out[index].begin(), out[index].end());
  }
  return result;
}

// Start values are written to both sets and end values then overwrite the end set. With {6, -6} as
// start and {6, -9} as end, parameter 6 runs from -6 to -9; a parameter named only in the start
// set stays constant.
Channels ProcessRamp(IFilter& filter, const Channels& input, const ParamValues& startValues,
                     const ParamValues& endValues, int outputs)
{
  const int length = input.empty() ? 0 : static_cast<int>(input[0].size());
  CFilterPropertiesVariations variations;
  variations.PrepareForFilter(filter, 2);
  CFilterProperties current;
  current.InitFromFilter(filter);
  variations.GetStart().CopyFrom(current);
  variations.GetEnd().CopyFrom(current);
  variations.GetStart().ClearAllDirty();
  variations.GetEnd().ClearAllDirty();
  for (const auto& [index, value] : startValues)
  {
    variations.GetStart().GetInputParamsValues().SetValue(index, value);
    variations.GetEnd().GetInputParamsValues().SetValue(index, value);
    variations.GetStart().GetDirtyFlags(kInputParamsGroup).GetAt(index)->SetDirty();
  }
  for (const auto& [index, value] : endValues)
  {
    variations.GetEnd().GetInputParamsValues().SetValue(index, value);
    variations.GetEnd().GetDirtyFlags(kInputParamsGroup).GetAt(index)->SetDirty();
  }
  (void)variations.ComputeVariations(length, nullptr, nullptr);
  // The variations live on this stack frame, which is enough because the filter processes the
  // block before the call returns.
  return Run(filter, input, outputs, &variations);
}

Channel Sine(double frequency, double sampleRate, int count, double amplitude)
{
  Channel samples(count);
  // The phase is computed anew from the index, so no rounding error builds up. At 48000 Hz a 1000
  // Hz sine reaches its amplitude at sample 12.
  for (int index = 0; index < count; ++index)
    samples[index] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * index / sampleRate));
  return samples;
}

CustomPropertyItem* MakeAudioDataItem(const Channels& channels, double sampleRate)
{
  auto* data = new CAudioData();
  // Storage is sized by the first channel, so no other channel may be longer. A failed allocation
  // gives null.
  if (!data->AllocatePlanar(static_cast<int>(channels.size()), channels.empty() ? 0 : channels[0].size()))
    return nullptr;
  data->SetSampleRate(sampleRate);
  for (size_t c = 0; c < channels.size(); ++c)
    std::copy(channels[c].begin(), channels[c].end(), data->GetChannels()[static_cast<int>(c)].GetWriteData());
  return new Core::MTRefCountItem<DataModel::Objects::IDynamicPropertyValue*>(new CAudioDataPropertyValue(data, false));
}

Channel Impulse(int count)
{
  Channel samples(count, 0.0f);
  // A count of 0 gives an empty channel, which has no first sample to set.
  if (count > 0)
    samples[0] = 1.0f;
  return samples;
}

Channel Noise(int count, unsigned seed, double amplitude)
{
  // The engine is local and seeded per call, so equal arguments give equal noise within one build;
  // different seeds keep channels distinct.
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
  Channel samples(count);
  for (float& sample : samples)
    sample = static_cast<float>(uniform(engine));
  return samples;
}

} // namespace Korva::Audio::DSP::Filters::Testing

#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Core/Buffers/TDynamicVector.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Korva::Audio::DSP {

struct PerSampleIOConfig
{
  int inputsCount = 0;
  int outputsCount = 0;
  // Coefficients are recomputed every 2^k samples while parameters ramp.
  uint8_t updateIntervalExponent = 0;
};

// Where the next sample of one channel lies: position counts floats from data.
struct SampleCursor
{
  float* data = nullptr;
  int stride = 0;
  int position = 0;
};

// The parameter ramp of one block: the current values and, per order, the
// change per sample from the block's variation entries. Sized once by its
// effect, outside processing.
class CParamsRamp
{
public:
  // Room for count parameters and up to orders variation entries.
  void Prepare(int count, int orders)
  {
    m_count = std::max(count, 0);
    m_maxOrders = std::max(orders, 0);
    m_values.SetSize(m_count);
    m_increments.SetSize(m_count * m_maxOrders);
    m_orders = 0;
  }

  // Loads the start values and the entries of the input parameter group
  // whose value count is the parameter count; answers whether any moves.
  bool Begin(const IConstFilterPropertiesVariations& variations)
  {
    const Containers::IConstValueVector<double>& start = variations.GetStartProperties().GetInputParamsValues();
    for (int index = 0; index < m_count; ++index)
      m_values[index] = index < start.GetCount() ? start.GetValue(index) : 0.0;
    m_orders = 0;
    const IConstFilterPropertiesVariations::Variations& entries = variations.GetVariations(kInputParamsGroup);
    for (int entry = 0; entry < entries.GetCount() && m_orders < m_maxOrders; ++entry)
    {
      const Containers::IConstValueVector<double>& increments = *entries.GetAt(entry);
      if (increments.GetCount() != m_count)
        continue;
      for (int index = 0; index < m_count; ++index)
        m_increments[m_orders * m_count + index] = increments.GetValue(index);
      ++m_orders;
    }
    return m_orders > 0;
  }

  void Stop() { m_orders = 0; }
  bool IsActive() const { return m_orders > 0; }

  // One sample further: every entry is first advanced by the next (a
  // polynomial ramp), then the value by the first.
  void Advance()
  {
    for (int index = 0; index < m_count; ++index)
    {
      for (int order = 0; order + 1 < m_orders; ++order)
        m_increments[order * m_count + index] += m_increments[(order + 1) * m_count + index];
      if (m_orders > 0)
        m_values[index] += m_increments[index];
    }
  }

  int GetCount() const { return m_count; }
  double GetValue(int index) const { return m_values[index]; }
  const double* GetValues() const { return m_values.GetBuffer(); }

private:
  using Values = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  int m_count = 0;
  int m_maxOrders = 0;
  int m_orders = 0;
  Values m_values;
  // Order by order, m_count values each.
  Values m_increments;
};

namespace Detail {

// The double form writes a value whose single-precision exponent is 0 as 0;
// the float form writes values unchanged.
inline float ToStreamSample(double value)
{
  const float sample = static_cast<float>(value);
  uint32_t bits = 0;
  std::memcpy(&bits, &sample, sizeof(bits));
  return (bits & 0x7f800000u) == 0 ? 0.0f : sample;
}

inline float ToStreamSample(float value)
{
  return value;
}

} // namespace Detail

// The per-sample I/O of an effect that computes its output sample by sample:
// for every sample instant it gathers one value of each input channel into a
// frame, lets the effect transform the frame in place and scatters it to the
// outputs. Allocates only when sized; the block loop allocates nothing.
template <class T>
class CPerSampleIO
{
public:
  explicit CPerSampleIO(const PerSampleIOConfig& config)
      : m_updateMask(static_cast<uint32_t>((uint64_t{1} << (config.updateIntervalExponent % 32)) - 1))
  {
    SetChannels(config.inputsCount, config.outputsCount);
  }
  CPerSampleIO(const CPerSampleIO& source) = default;
  CPerSampleIO& operator=(const CPerSampleIO&) = delete;

  // From the effect's OnInitializeProcessing; existing frame values are kept,
  // new ones are 0, new cursors empty.
  void SetChannels(int inputsCount, int outputsCount)
  {
    inputsCount = std::max(inputsCount, 0);
    outputsCount = std::max(outputsCount, 0);
    m_frame.SetSizeAndFill(std::max(inputsCount, outputsCount), T(0), /*allowShrink=*/false);
    m_inputs.SetSizeAndFill(inputsCount, SampleCursor{}, false);
    m_outputs.SetSizeAndFill(outputsCount, SampleCursor{}, false);
  }

  // Binds the cursors to the block's streams and applies the start values;
  // false, touching nothing, when the block has fewer streams than cursors.
  bool BeginBlock(IFilter& filter, const FilterProcessRecord& record)
  {
    if (!HasStreams(record.inputs, m_inputs.GetCount()) || !HasStreams(record.outputs, m_outputs.GetCount()))
      return false;
    if (record.variations != nullptr)
      filter.SetProperties(record.variations->GetStartProperties());
    for (int index = 0; index < m_inputs.GetCount(); ++index)
    {
      const IAudioStream& stream = *static_cast<const IAudioStreams*>(record.inputs)->GetAt(index);
      m_inputs[index] = SampleCursor{const_cast<float*>(stream.GetReadData()), stream.GetStride(), 0};
    }
    for (int index = 0; index < m_outputs.GetCount(); ++index)
    {
      IAudioStream& stream = *record.outputs->GetAt(index);
      m_outputs[index] = SampleCursor{stream.GetWriteData(), stream.GetStride(), 0};
    }
    return true;
  }

  // The sample loop: transform(frame) per sample; while ramp is active it
  // advances after each sample and update(ramp) runs at every sample index
  // whose bits under the update mask are 0.
  template <class Transform, class Update>
  void ProcessBlock(int samplesCount, Transform&& transform, CParamsRamp* ramp, Update&& update)
  {
    const int inputsCount = m_inputs.GetCount();
    const int outputsCount = m_outputs.GetCount();
    T* frame = m_frame.GetBuffer();
    SampleCursor* inputs = m_inputs.GetBuffer();
    SampleCursor* outputs = m_outputs.GetBuffer();
    const bool ramping = ramp != nullptr && ramp->IsActive();
    // The cursors stay where they are during the loop: sample s of a channel
    // lies at position + s * stride, and the positions move once at the end.
    for (int sample = 0; sample < samplesCount; ++sample)
    {
      for (int index = 0; index < inputsCount; ++index)
      {
        const SampleCursor& cursor = inputs[index];
        frame[index] = static_cast<T>(cursor.data[cursor.position + sample * cursor.stride]);
      }
      for (int index = inputsCount; index < outputsCount; ++index)
        frame[index] = T(0);
      transform(frame);
      for (int index = 0; index < outputsCount; ++index)
      {
        const SampleCursor& cursor = outputs[index];
        cursor.data[cursor.position + sample * cursor.stride] = Detail::ToStreamSample(frame[index]);
      }
      if (ramping)
      {
        ramp->Advance();
        if ((static_cast<uint32_t>(sample) & m_updateMask) == 0)
          update(*ramp);
      }
    }
    for (int index = 0; index < inputsCount; ++index)
      inputs[index].position += samplesCount * inputs[index].stride;
    for (int index = 0; index < outputsCount; ++index)
      outputs[index].position += samplesCount * outputs[index].stride;
  }

  template <class Transform>
  void ProcessBlock(int samplesCount, Transform&& transform)
  {
    ProcessBlock(samplesCount, transform, nullptr, [](const CParamsRamp&) {});
  }

  // The loop without a ramp for channel counts known when compiling, so
  // that the frame lives in registers; other counts take the general loop.
  template <int Inputs, int Outputs, class Transform>
  void ProcessFixedBlock(int samplesCount, Transform&& transform)
  {
    constexpr int kFrame = Inputs > Outputs ? Inputs : Outputs;
    if (m_inputs.GetCount() != Inputs || m_outputs.GetCount() != Outputs)
    {
      ProcessBlock(samplesCount, transform);
      return;
    }
    const float* in[Inputs > 0 ? Inputs : 1] = {};
    int inStride[Inputs > 0 ? Inputs : 1] = {};
    float* out[Outputs > 0 ? Outputs : 1] = {};
    int outStride[Outputs > 0 ? Outputs : 1] = {};
    for (int index = 0; index < Inputs; ++index)
    {
      in[index] = m_inputs[index].data + m_inputs[index].position;
      inStride[index] = m_inputs[index].stride;
    }
    for (int index = 0; index < Outputs; ++index)
    {
      out[index] = m_outputs[index].data + m_outputs[index].position;
      outStride[index] = m_outputs[index].stride;
    }
    T frame[kFrame];
    for (int index = 0; index < kFrame; ++index)
      frame[index] = m_frame[index];
    for (int sample = 0; sample < samplesCount; ++sample)
    {
      for (int index = 0; index < Inputs; ++index)
        frame[index] = static_cast<T>(in[index][sample * inStride[index]]);
      for (int index = Inputs; index < Outputs; ++index)
        frame[index] = T(0);
      transform(frame);
      for (int index = 0; index < Outputs; ++index)
        out[index][sample * outStride[index]] = Detail::ToStreamSample(frame[index]);
    }
    for (int index = 0; index < kFrame; ++index)
      m_frame[index] = frame[index];
    for (int index = 0; index < Inputs; ++index)
      m_inputs[index].position += samplesCount * inStride[index];
    for (int index = 0; index < Outputs; ++index)
      m_outputs[index].position += samplesCount * outStride[index];
  }

  // Lands the parameters exactly on the block's end values.
  void EndBlock(IFilter& filter, const FilterProcessRecord& record)
  {
    if (record.variations != nullptr)
      filter.SetProperties(record.variations->GetEndProperties());
  }

  T* GetFrame() { return m_frame.GetBuffer(); }
  int GetFrameSize() const { return m_frame.GetCount(); }
  int GetInputsCount() const { return m_inputs.GetCount(); }
  int GetOutputsCount() const { return m_outputs.GetCount(); }
  uint32_t GetUpdateMask() const { return m_updateMask; }

private:
  template <class U>
  using TArray = Core::TDynamicVector<U, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

  static bool HasStreams(const IAudioStreams* streams, int needed)
  {
    return needed == 0 || (streams != nullptr && streams->GetCount() >= needed);
  }

  TArray<T> m_frame;
  TArray<SampleCursor> m_inputs;
  TArray<SampleCursor> m_outputs;
  uint32_t m_updateMask;
};

} // namespace Korva::Audio::DSP

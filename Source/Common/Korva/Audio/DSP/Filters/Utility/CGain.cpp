#include "Korva/Audio/DSP/Filters/Utility/CGain.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Korva::Audio::DSP::Filters {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;

const CBaseCoreDSPFilter::CCurveInfos& GetCurveInfos()
{
  static const CBaseCoreDSPFilter::CCurveInfos infos = [] {
    const CParamInfo frequency(DataModel::Objects::kReal, "Frequency", "Hz", "", nullptr, 20.0, 22000.0, 20.0);
    const CParamInfo gain(DataModel::Objects::kReal, "Gain", "dB", "", nullptr, Math::FunctionsLibrary::FromdB(-40.0),
                          Math::FunctionsLibrary::FromdB(40.0), Math::FunctionsLibrary::FromdB(0.0));
    const CParamInfo phase(DataModel::Objects::kReal, "Phase", "", "", nullptr, 0.0, 1.0, 0.0);
    CBaseCoreDSPFilter::CCurveInfos built;
    built.SetSize(2);
    built.GetItem(0) = CCurveInfo("Frequency Response (Gain)", "", frequency, gain);
    built.GetItem(1) = CCurveInfo("Frequency Response (Phase)", "", frequency, phase);
    return built;
  }();
  return infos;
}

// Zero and denormal products are written as 0: their exponent bits are all
// zero exactly when the magnitude is below the smallest normal number. The
// test on the bits keeps the vectorised loops to a multiply, a mask and a
// compare per lane.
inline float FlushTiny(float sample)
{
  uint32_t bits = 0;
  std::memcpy(&bits, &sample, sizeof(bits));
  const uint32_t keep = (bits & 0x7f800000u) != 0 ? 0xffffffffu : 0u;
  bits &= keep;
  std::memcpy(&sample, &bits, sizeof(sample));
  return sample;
}

constexpr int kLanes = 8;
// Four vectors of eight a step: the loop's own count and branch are paid once
// for 32 samples, and every lane still computes what the narrow loop does.
constexpr int kStepLanes = 4 * kLanes;

// Each lane reads and writes its own sample, so each group vectorises in
// place.
[[gnu::always_inline]] inline void ScaleLanesInPlace(float* data, float gain)
{
  for (int lane = 0; lane < kLanes; ++lane)
    data[lane] = FlushTiny(data[lane] * gain);
}

[[gnu::always_inline]] inline void ScaleInPlaceLoop(float* data, int n, float gain)
{
  int k = 0;
  for (; k + kStepLanes <= n; k += kStepLanes)
  {
    ScaleLanesInPlace(data + k, gain);
    ScaleLanesInPlace(data + k + kLanes, gain);
    ScaleLanesInPlace(data + k + 2 * kLanes, gain);
    ScaleLanesInPlace(data + k + 3 * kLanes, gain);
  }
  for (; k + kLanes <= n; k += kLanes)
    ScaleLanesInPlace(data + k, gain);
  for (; k < n; ++k)
    data[k] = FlushTiny(data[k] * gain);
}

// Input and output do not overlap.
[[gnu::always_inline]] inline void ScaleLanesDistinct(const float* __restrict input, float* __restrict output,
                                                      float gain)
{
  for (int lane = 0; lane < kLanes; ++lane)
    output[lane] = FlushTiny(input[lane] * gain);
}

[[gnu::always_inline]] inline void ScaleDistinctLoop(const float* __restrict input, float* __restrict output, int n,
                                                     float gain)
{
  int k = 0;
  for (; k + kStepLanes <= n; k += kStepLanes)
  {
    ScaleLanesDistinct(input + k, output + k, gain);
    ScaleLanesDistinct(input + k + kLanes, output + k + kLanes, gain);
    ScaleLanesDistinct(input + k + 2 * kLanes, output + k + 2 * kLanes, gain);
    ScaleLanesDistinct(input + k + 3 * kLanes, output + k + 3 * kLanes, gain);
  }
  for (; k + kLanes <= n; k += kLanes)
    ScaleLanesDistinct(input + k, output + k, gain);
  for (; k < n; ++k)
    output[k] = FlushTiny(input[k] * gain);
}

#if defined(__x86_64__)
// The same loops on eight lanes at once where the processor has them: every
// lane computes what the narrow loop computes, so the samples are the same.
// The check runs once, when the library loads.
const bool kHasWideVectors = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

[[gnu::target("avx2")]] void ScaleInPlaceWide(float* data, int n, float gain)
{
  ScaleInPlaceLoop(data, n, gain);
}

[[gnu::target("avx2")]] void ScaleDistinctWide(const float* input, float* output, int n, float gain)
{
  ScaleDistinctLoop(input, output, n, gain);
}
#else
constexpr bool kHasWideVectors = false;
void ScaleInPlaceWide(float* data, int n, float gain)
{
  ScaleInPlaceLoop(data, n, gain);
}
void ScaleDistinctWide(const float* input, float* output, int n, float gain)
{
  ScaleDistinctLoop(input, output, n, gain);
}
#endif

void ScaleInPlace(float* data, int n, float gain)
{
  if (kHasWideVectors)
    ScaleInPlaceWide(data, n, gain);
  else
    ScaleInPlaceLoop(data, n, gain);
}

void ScaleDistinct(const float* input, float* output, int n, float gain)
{
  if (kHasWideVectors)
    ScaleDistinctWide(input, output, n, gain);
  else
    ScaleDistinctLoop(input, output, n, gain);
}

// One channel at a constant gain.
void ScaleConstant(const float* input, int inputStride, float* output, int outputStride, int n, float gain)
{
  if (inputStride == 1 && outputStride == 1)
  {
    if (input == output)
      ScaleInPlace(output, n, gain);
    else if (input + n <= output || output + n <= input)
      ScaleDistinct(input, output, n, gain);
    else
      for (int k = 0; k < n; ++k)
        output[k] = FlushTiny(input[k] * gain);
    return;
  }
  for (int k = 0; k < n; ++k)
    output[k * outputStride] = FlushTiny(input[k * inputStride] * gain);
}

// One channel of a block in place, read when it is in use (else cleared).
// TStream is the interface or, where the set's type is known, the stream
// class itself, whose calls then inline.
template <class TStream>
[[gnu::always_inline]] inline void ScaleStreamInPlace(TStream& stream, bool read, int n, float gain)
{
  const AudioStreamView view = read ? stream.GetReadView() : AudioStreamView{};
  if (view.silent || view.data == nullptr)
  {
    ClearStream(stream, n);
    return;
  }
  float* data = stream.GetWriteData();
  if (view.stride == 1 && data == view.data)
    ScaleInPlace(data, n, gain);
  else
    ScaleConstant(view.data, view.stride, data, view.stride, n, gain);
}

// One channel along the ramp; every channel walks the same gain sequence.
double ScaleRamp(const float* input, int inputStride, float* output, int outputStride, int n, double gain,
                 double multiplier)
{
  for (int k = 0; k < n; ++k)
  {
    output[k * outputStride] = FlushTiny(input[k * inputStride] * static_cast<float>(gain));
    gain *= multiplier;
  }
  return gain;
}

} // namespace

CGain::CGain(const Create& create)
    : m_channelsCount(std::max(create.channelsCount, 0)),
      m_processInfo(create.mainConfigurationOnly ? CProcessInfo(m_channelsCount, m_channelsCount, nullptr, nullptr)
                                                 : CProcessInfo(m_channelsCount))
{
  InstallInfos(create);
  BindCurves();
}

CGain::CGain(const CGain& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_channelsCount(source.m_channelsCount),
      m_linearGain(source.m_linearGain), m_gainCurve(source.m_gainCurve.GetValue()), m_processInfo(source.m_processInfo)
{
  BindCurves();
}

void CGain::InstallInfos(const Create& create)
{
  const double minimum = create.minimumGain;
  const double maximum = create.maximumGain;
  const double defaultGain = std::min(maximum, std::max(minimum, 0.0));
  const char* format = create.displayFormat != nullptr ? create.displayFormat : "%+.2f";
  CParamInfos params;
  params.SetSize(1);
  params.GetItem(0) = CParamInfo(DataModel::Objects::kReal, "Gain", "dB", "",
                                 new CParamValueToText(format, false, "{value}"), minimum, maximum, defaultGain);
  SetInputParamsInfo(params);
  SetOutputCurvesInfo(GetCurveInfos());
}

void CGain::BindCurves()
{
  m_curves.GetPointers().SetSize(2);
  m_curves.GetPointers()[0] = &m_gainCurve;
  m_curves.GetPointers()[1] = &m_phaseCurve;
  m_curvesDirty.SetSize(2);
}

const IConstFilterProductInfo& CGain::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Gain", "2.0", "(c) Vantrel Audio", "");
  return info;
}

bool CGain::UpdateOutputData()
{
  m_phaseCurve.SetValue(0.0);
  if (m_gainCurve.GetValue() == static_cast<double>(m_linearGain))
    return false;
  m_gainCurve.SetValue(m_linearGain);
  m_curvesDirty.GetItem(0).SetDirty();
  return true;
}

void CGain::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0 || values.GetCount() != 1)
    return;
  // A stored value or a host may hand over anything; a gain that is not a
  // number would poison every later sample, so the previous gain stays.
  const double decibels = values.GetValue(0);
  if (!std::isfinite(decibels))
    return;
  const float linear = static_cast<float>(Math::FunctionsLibrary::FromdB(decibels));
  if (std::isfinite(linear))
    m_linearGain = linear;
}

bool CGain::ReadRamp(const IConstFilterPropertiesVariations& variations, double& multiplier) const
{
  const IConstFilterPropertiesVariations::Variations& entries = variations.GetVariations(kInputParamsGroup);
  if (entries.GetCount() == 0 || entries.GetAt(0)->GetCount() != 1)
    return false;
  const double increment = entries.GetAt(0)->GetValue(0);
  if (!std::isfinite(increment))
    return false;
  multiplier = Math::FunctionsLibrary::FromdB(increment);
  return std::isfinite(multiplier);
}

bool CGain::HasStreamsForChannels(const FilterProcessRecord& record) const
{
  const bool hasInputs = m_inputsInUse == 0 || (record.inputs != nullptr && record.inputs->GetCount() >= m_inputsInUse);
  const bool hasOutputs =
      m_outputsInUse == 0 || (record.outputs != nullptr && record.outputs->GetCount() >= m_outputsInUse);
  return hasInputs && hasOutputs;
}

void CGain::ScaleChannels(const FilterProcessRecord& record, float gain) const
{
  const int n = record.samplesCount;
  for (int channel = 0; channel < m_outputsInUse; ++channel)
  {
    IAudioStream& output = *record.outputs->GetAt(channel);
    const IAudioStream* input = channel < m_inputsInUse ? record.inputs->GetAt(channel) : nullptr;
    // One call for data, stride and silence: this runs for every channel of
    // every block.
    const AudioStreamView view = input != nullptr ? input->GetReadView() : AudioStreamView{};
    if (view.silent || view.data == nullptr)
    {
      ClearStream(output, n);
      continue;
    }
    // In place the view's stride is the output's too.
    const int outputStride = input == &output ? view.stride : output.GetStride();
    ScaleConstant(view.data, view.stride, output.GetWriteData(), outputStride, n, gain);
  }
}

// The grid's cells and most hosts hand one set as input and output. Part of
// DoProcess, which every block of every cell runs: a call of its own would
// save and restore its registers a second time. A dynamic set (the grid's
// rows) is walked as its own class, whose stream calls inline; any other
// set through the interface, with the same samples.
[[gnu::always_inline]] inline void CGain::ScaleChannelsInPlace(IAudioStreams& streams, int n, float gain) const
{
  const int inUse = std::max(m_inputsInUse, m_outputsInUse);
  if (CDynamicAudioStreams* dynamic = CDynamicAudioStreams::Find(streams))
  {
    if (dynamic->GetItems().GetCount() < inUse)
      return;
    for (int channel = 0; channel < m_outputsInUse; ++channel)
      ScaleStreamInPlace(dynamic->GetItem(channel), channel < m_inputsInUse, n, gain);
    return;
  }
  if (streams.GetCount() < inUse)
    return;
  for (int channel = 0; channel < m_outputsInUse; ++channel)
    ScaleStreamInPlace(*streams.GetAt(channel), channel < m_inputsInUse, n, gain);
}

double CGain::ApplyRamp(const FilterProcessRecord& record, double gain, double multiplier) const
{
  const int n = record.samplesCount;
  double reached = gain;
  for (int channel = 0; channel < m_outputsInUse; ++channel)
  {
    IAudioStream& output = *record.outputs->GetAt(channel);
    const IAudioStream* input = channel < m_inputsInUse ? record.inputs->GetAt(channel) : nullptr;
    const AudioStreamView view = input != nullptr ? input->GetReadView() : AudioStreamView{};
    if (view.silent || view.data == nullptr)
    {
      ClearStream(output, n);
      continue;
    }
    float* destination = output.GetWriteData();
    reached = ScaleRamp(view.data, view.stride, destination, output.GetStride(), n, gain, multiplier);
  }
  if (m_outputsInUse == 0)
    reached = gain * std::pow(multiplier, n);
  return reached;
}

// The usual block: a gain that holds still, in place. True when the block
// was that one and is done.
inline bool CGain::ScaleIfStillInPlace(const FilterProcessRecord& record)
{
  if (record.variations != nullptr || m_linearGain == 1.0f || record.inputs != record.outputs ||
      record.outputs == nullptr)
    return false;
  ScaleChannelsInPlace(*record.outputs, record.samplesCount, m_linearGain);
  return true;
}

void CGain::Process(const FilterProcessRecord& record)
{
  MarkProcessed(record.samplesCount);
  // The usual block without a second frame: every cell of a grid runs it
  // every block.
  if (!ScaleIfStillInPlace(record))
    DoProcess(record);
}

void CGain::DoProcess(const FilterProcessRecord& record)
{
  if (ScaleIfStillInPlace(record))
    return;
  const int n = record.samplesCount;
  if (record.variations == nullptr)
  {
    // The gain holds still.
    if (m_linearGain != 1.0f)
    {
      if (HasStreamsForChannels(record))
        ScaleChannels(record, m_linearGain);
      return;
    }
    if (record.outputs == nullptr)
      return;
    if (record.inputs != nullptr)
      CopyStreams(*record.inputs, *record.outputs, n);
    else
      ClearStreams(*record.outputs, n);
    return;
  }
  if (!HasStreamsForChannels(record))
    return;
  SetProperties(record.variations->GetStartProperties());
  double multiplier = 1.0;
  if (!ReadRamp(*record.variations, multiplier) || multiplier == 1.0)
  {
    ScaleChannels(record, m_linearGain);
    // A block that holds the gain still ends on the end set's value.
    const float before = m_linearGain;
    OnInputParamsChanged(record.variations->GetEndProperties().GetInputParamsValues());
    if (!std::isfinite(m_linearGain))
      m_linearGain = before;
    return;
  }
  const double reached = ApplyRamp(record, m_linearGain, multiplier);
  // The ramp lands on the block's end value itself, not on the product of
  // its steps (which drifts with rounding), and whether or not the end set
  // marks the gain as changed.
  const IConstFilterProperties& end = record.variations->GetEndProperties();
  const float before = m_linearGain;
  if (std::isfinite(reached))
    m_linearGain = static_cast<float>(reached);
  OnInputParamsChanged(end.GetInputParamsValues());
  if (!std::isfinite(m_linearGain))
    m_linearGain = before;
}

} // namespace Korva::Audio::DSP::Filters

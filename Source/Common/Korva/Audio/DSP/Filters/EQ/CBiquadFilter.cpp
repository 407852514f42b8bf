/*
 * Runs one second-order section over blocks of audio, with shared coefficients and a separate
 * history per channel. Parameter changes and ramp steps both go through Redesign, which takes the
 * coefficients and output gain from the derived class and marks the curves stale. DoProcess works
 * frame by frame while parameters ramp or when streams overlap, and channel by channel otherwise.
 * The response curves are refreshed later, in UpdateOutputData, so processing only has to set a
 * flag. OnInitializeProcessing supplies the sample period and sizes the states that both loops
 * rely on.
 */
#include "Korva/Audio/DSP/Filters/EQ/CBiquadFilter.h"

#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Korva::Audio::DSP::Filters {

namespace {

// A NaN is unequal to itself, so a NaN coefficient counts as changed each time; +0 and -0 count as
// equal.
bool Differs(double a, double b)
{
  return !(a == b);
}

// The result tells the caller whether to mark curves dirty: a redesign that lands on the same five
// coefficients leaves the function untouched and returns false.
bool CopyIfChanged(const CBiquadFilter::Coefficients& c, Functions::CBiquadFrequencyResponse& function)
{
  if (!Differs(c.b0, function.GetInputCoeff0()) && !Differs(c.b1, function.GetInputCoeff1()) &&
      !Differs(c.b2, function.GetInputCoeff2()) && !Differs(c.a1, function.GetOutputCoeff1()) &&
      !Differs(c.a2, function.GetOutputCoeff2()))
    return false;
  function.SetCoefficients(c.b0, c.b1, c.b2, c.a1, c.a2);
  return true;
}

} // namespace

CBiquadFilter::CBiquadFilter(const Create& create)
    : m_io(PerSampleIOConfig{create.channelsCount, create.channelsCount, 0}), m_processInfo(create.channelsCount)
{
  m_states.SetSize(std::max(create.channelsCount, 0));
  for (auto& state : m_states)
    state = {};
  m_curvesDirty.SetSize(3);
  SetOutputCurvesInfo(GetFrequencyResponseCurveInfos(true));
  BindOutputCurves();
}

// m_curves points at functions inside the object itself, so the copy binds its own instead of
// taking over the source's pointers. The channel histories are copied, so a clone carries on from
// the same past samples.
CBiquadFilter::CBiquadFilter(const CBiquadFilter& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_io(source.m_io), m_processInfo(source.m_processInfo),
      m_coefficients(source.m_coefficients), m_states(source.m_states), m_samplePeriod(source.m_samplePeriod),
      m_outputGain(source.m_outputGain), m_ramp(source.m_ramp), m_gainFunction(source.m_gainFunction),
      m_phaseFunction(source.m_phaseFunction)
{
  m_curvesDirty.SetSize(3);
  BindOutputCurves();
}

void CBiquadFilter::BindOutputCurves()
{
  m_curves.GetPointers().SetSize(3);
  BindMagnitudeCurves(m_curves, m_gainDBFunction, m_gainFunction);
  m_curves.GetPointers()[2] = &m_phaseFunction;
  for (int index = 0; index < 3; ++index)
    m_curvesDirty.GetItem(index).SetDirty();
}

// At 44.1 kHz, 30 kHz would give 1.36 pi and is cut to 0.999 pi, while 22 kHz passes unchanged.
// There is no lower limit here.
double CBiquadFilter::AngularFrequency(double frequency, double samplePeriod)
{
  const double w0 = frequency * 2.0 * std::numbers::pi * samplePeriod;
  return std::min(w0, kMaxW0);
}

void CBiquadFilter::Redesign(const double* values)
{
  m_outputGain = Design(values, m_coefficients);
  m_curvesChanged = true;
}

void CBiquadFilter::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0)
    return;
  // Slots without a supplied value stay 0, so a design may read all kMaxParams entries; values
  // beyond that count are ignored.
  double design[kMaxParams] = {};
  const int count = std::min(values.GetCount(), kMaxParams);
  for (int index = 0; index < count; ++index)
    design[index] = values.GetValue(index);
  Redesign(design);
}

// After a gap the stored samples no longer precede the next input, so the history is dropped. A
// count of zero or less keeps it.
void CBiquadFilter::OnSkipSamples(int count)
{
  if (count > 0)
    OnReset();
}

void CBiquadFilter::OnReset()
{
  for (auto& state : m_states)
    state = {};
}

void CBiquadFilter::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_samplePeriod = m_sampleRate != 0.0 ? 1.0 / m_sampleRate : 0.0;
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  // Only channels with both an input and an output get a state. Going from 2 to 6 channels keeps
  // the history of the first two and zeroes the four new ones.
  const int statesCount = std::max(std::min(m_inputsInUse, m_outputsInUse), 0);
  const int kept = std::min(statesCount, m_states.GetSize());
  m_states.SetSize(statesCount);
  for (int index = kept; index < statesCount; ++index)
    m_states[index] = {};
  m_ramp.Prepare(m_inputParams.GetCount(), 2);
}

template <bool Ramping>
void CBiquadFilter::ProcessSamples(int samplesCount)
{
  Algorithm::BiquadSectionState<double>* states = m_states.GetData();
  const int statesCount = m_states.GetSize();
  if constexpr (Ramping)
  {
    m_io.ProcessBlock(
        samplesCount,
        [&](double* frame) {
          // Read again for each frame, because the ramp callback below replaces m_coefficients and
          // m_outputGain within the block.
          const Coefficients c = m_coefficients;
          const double gain = m_outputGain;
          for (int j = 0; j < statesCount; ++j)
          {
            Algorithm::BiquadSectionState<double>& s = states[j];
            const double y = FlushState(c.b0 * frame[j] + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2);
            // The older slot is filled before the newer one is overwritten, and frame[j] is saved
            // as input before the output replaces it.
            s.x2 = s.x1;
            s.x1 = frame[j];
            s.y2 = s.y1;
            s.y1 = y;
            // The gain is applied after y has been stored, so it stays out of the feedback and a
            // gain ramp does not disturb the recursion.
            frame[j] = y * gain;
          }
        },
        &m_ramp, [&](const CParamsRamp& ramp) { Redesign(ramp.GetValues()); });
  }
  else
  {
    // The coefficients stay put for the block: locals the compiler can keep
    // in registers.
    const Coefficients c = m_coefficients;
    const double gain = m_outputGain;
    m_io.ProcessBlock(samplesCount, [&](double* frame) {
      for (int j = 0; j < statesCount; ++j)
      {
        Algorithm::BiquadSectionState<double>& s = states[j];
        const double x = frame[j];
        const double y = FlushState(c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2);
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        frame[j] = y * gain;
      }
    });
  }
}

namespace {

// Compares whole address ranges, stride gaps included. Two interleaved stereo channels with 4
// samples and stride 2 span floats 0 to 7 and 1 to 8, so they count as overlapping although they
// share no sample. An empty block never overlaps.
bool Overlap(const IAudioStream& a, const IAudioStream& b, int samplesCount)
{
  const float* first = a.GetReadData();
  const float* second = b.GetReadData();
  const long long lengthA = static_cast<long long>(samplesCount) * a.GetStride();
  const long long lengthB = static_cast<long long>(samplesCount) * b.GetStride();
  return first < second + lengthB && second < first + lengthA;
}

} // namespace

bool CBiquadFilter::ProcessChannelsInTurn(const FilterProcessRecord& record)
{
  // Channel after channel gives the same samples as the per-sample loop
  // unless an output would overwrite another channel's input first.
  const int inputs = m_io.GetInputsCount();
  const int outputs = m_io.GetOutputsCount();
  const int n = record.samplesCount;
  // A channel may share its buffer with its own input, since each sample is read before it is
  // written. The check finishes before any state or sample changes, so the caller can still run
  // the whole block through the other loop.
  for (int output = 0; output < outputs; ++output)
    for (int input = 0; input < inputs; ++input)
      if (input != output && Overlap(*record.outputs->GetAt(output), *record.inputs->GetAt(input), n))
        return false;
  const Coefficients c = m_coefficients;
  const double gain = m_outputGain;
  const int statesCount = m_states.GetSize();
  for (int channel = 0; channel < statesCount; ++channel)
  {
    const IAudioStream& inputStream = *record.inputs->GetAt(channel);
    IAudioStream& outputStream = *record.outputs->GetAt(channel);
    const float* in = inputStream.GetReadData();
    float* out = outputStream.GetWriteData();
    const long long inStride = inputStream.GetStride();
    const long long outStride = outputStream.GetStride();
    Algorithm::BiquadSectionState<double> s = m_states[channel];
    for (int index = 0; index < n; ++index)
    {
      const double x = in[index * inStride];
      const double y = FlushState(c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2);
      s.x2 = s.x1;
      s.x1 = x;
      s.y2 = s.y1;
      s.y1 = y;
      // A float with a zero exponent field is written as +0, compared in
      // the float domain rather than through its bits.
      const float sample = static_cast<float>(y * gain);
      // Both 1e-39 and -0.0 are stored as +0, while a NaN fails the comparison and is written as
      // it is.
      out[index * outStride] = std::fabs(sample) < std::numeric_limits<float>::min() ? 0.0f : sample;
    }
    m_states[channel] = s;
  }
  // Outputs without a matching input have no state and are filled with silence.
  for (int channel = statesCount; channel < outputs; ++channel)
  {
    IAudioStream& outputStream = *record.outputs->GetAt(channel);
    float* out = outputStream.GetWriteData();
    for (int index = 0; index < n; ++index)
      out[static_cast<long long>(index) * outputStream.GetStride()] = 0.0f;
  }
  return true;
}

void CBiquadFilter::DoProcess(const FilterProcessRecord& record)
{
  const CDenormalsGuard denormals;
  if (!m_io.BeginBlock(*this, record))
  {
    ClearBlockOutputs(record);
    return;
  }
  // Begin has to accept the variations before the ramping loop is used; otherwise the block runs
  // with fixed coefficients.
  if (record.variations != nullptr && m_ramp.Begin(*record.variations))
    ProcessSamples<true>(record.samplesCount);
  else if (!ProcessChannelsInTurn(record))
    ProcessSamples<false>(record.samplesCount);
  m_ramp.Stop();
  m_io.EndBlock(*this, record);
}

bool CBiquadFilter::UpdateOutputData()
{
  if (!m_curvesChanged)
    return false;
  m_curvesChanged = false;
  m_gainFunction.SetInvSampleRate(m_samplePeriod);
  m_phaseFunction.SetInvSampleRate(m_samplePeriod);
  if (CopyIfChanged(m_coefficients, m_gainFunction))
  {
    // The linear and dB curves both rest on m_gainFunction, so they become dirty together. The
    // return value reports that a redesign took place, even if no curve changed.
    m_curvesDirty.GetItem(0).SetDirty();
    m_curvesDirty.GetItem(1).SetDirty();
  }
  if (CopyIfChanged(m_coefficients, m_phaseFunction))
    m_curvesDirty.GetItem(2).SetDirty();
  return true;
}

} // namespace Korva::Audio::DSP::Filters

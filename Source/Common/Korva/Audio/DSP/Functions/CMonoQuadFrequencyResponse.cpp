/*
 * Evaluates the gain and the phase lag of a first-order section at a frequency in Hz, from the
 * coefficients and inverse sample rate in a common base. CFilterCascadeGainResponse uses the gain
 * form as its odd stage and as the holder of its sample rate.
 */
#include "Korva/Audio/DSP/Functions/CMonoQuadFrequencyResponse.h"

#include "Korva/Audio/DSP/Functions/ResponseAngles.h"
#include "Korva/Audio/DSP/Functions/ResponseFields.h"
#include "Korva/Runtime/TObjectFactory.h"

namespace Korva::Audio::DSP::Functions {

bool CMonoQuadFrequencyResponse::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return ResponseFields::WriteDoubles(stream, {{"inputCoeff0", m_inputCoeff0},
                                               {"inputCoeff1", m_inputCoeff1},
                                               {"outputCoeff1", m_outputCoeff1},
                                               {"invSampleRate", m_invSampleRate}});
}

bool CMonoQuadFrequencyResponse::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // The defaults are all 0, b0 included, so unlike the biquad an unset section has gain 0 rather
  // than 1.
  const bool all = ResponseFields::ReadDoubles(stream, {{"inputCoeff0", &m_inputCoeff0, 0},
                                                        {"inputCoeff1", &m_inputCoeff1, 0},
                                                        {"outputCoeff1", &m_outputCoeff1, 0},
                                                        {"invSampleRate", &m_invSampleRate, 0}});
  return all || stream.IsIncremental();
}

bool CMonoQuadFrequencyResponse::operator==(const CMonoQuadFrequencyResponse& other) const
{
  // The rate takes part, so equal coefficients at different rates are different responses.
  return m_inputCoeff0 == other.m_inputCoeff0 && m_inputCoeff1 == other.m_inputCoeff1 &&
         m_outputCoeff1 == other.m_outputCoeff1 && m_invSampleRate == other.m_invSampleRate;
}

double CMonoQuadGain::Evaluate(double frequency) const
{
  const double w = NyquistLimitedOmega(frequency, m_invSampleRate);
  const double c = std::cos(w), s = std::sin(w);
  // Real and imaginary part of b0 + b1·e^-jw, the sign of the latter dropped because hypot ignores
  // it. With b0 = b1 = 0.5 and a1 = 0 the gain is 1 at w = 0, 0.707 at pi / 2 and 0 at pi.
  const double numerator = std::hypot(m_inputCoeff0 + m_inputCoeff1 * c, m_inputCoeff1 * s);
  const double denominator = std::hypot(1 - m_outputCoeff1 * c, m_outputCoeff1 * s);
  return numerator / denominator;
}

double CMonoQuadPhaseShift::Evaluate(double frequency) const
{
  const double x = frequency * m_invSampleRate;
  if (x > 0.5)
    return 0;
  const double w = 2 * std::numbers::pi * x;
  const double c = std::cos(w), s = std::sin(w);
  // The lag of the numerator minus that of the denominator, hence the signs of the second
  // arguments. With b0 = b1 = 0.5 and a1 = 0, x = 0.25 gives equal parts of 0.5, an eighth of a
  // turn.
  return AngleInTurns(m_inputCoeff0 + m_inputCoeff1 * c, m_inputCoeff1 * s) -
         AngleInTurns(1 - m_outputCoeff1 * c, -m_outputCoeff1 * s);
}

namespace {
[[maybe_unused]] const bool s_gainRegistered = Runtime::RegisterStaticObjectFactory<CMonoQuadGain, Math::IFunction>();
[[maybe_unused]] const bool s_phaseRegistered =
    Runtime::RegisterStaticObjectFactory<CMonoQuadPhaseShift, Math::IFunction>();
} // namespace

} // namespace Korva::Audio::DSP::Functions

/*
 * Evaluates the gain and the phase lag of a second-order section at a frequency in Hz, straight
 * from its coefficients on the unit circle. Both evaluators read the coefficients and the inverse
 * sample rate held by their common base, which also stores, loads and compares them. The
 * coefficients and the rate are set separately, and both must be in place before a result means
 * anything. Both classes are registered as functions during static initialisation.
 */
#include "Korva/Audio/DSP/Functions/CBiquadFrequencyResponse.h"

#include "Korva/Audio/DSP/Functions/ResponseAngles.h"
#include "Korva/Audio/DSP/Functions/ResponseFields.h"
#include "Korva/Runtime/TObjectFactory.h"

namespace Korva::Audio::DSP::Functions {

bool CBiquadFrequencyResponse::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return ResponseFields::WriteDoubles(stream, {{"inputCoeff0", m_inputCoeff0},
                                               {"inputCoeff1", m_inputCoeff1},
                                               {"inputCoeff2", m_inputCoeff2},
                                               {"outputCoeff1", m_outputCoeff1},
                                               {"outputCoeff2", m_outputCoeff2},
                                               {"invSampleRate", m_invSampleRate}});
}

bool CBiquadFrequencyResponse::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // The last entry of a row is its default. These repeat the member initialisers in the header,
  // with 1 for b0 alone, so the two lists must change together.
  const bool all = ResponseFields::ReadDoubles(stream, {{"inputCoeff0", &m_inputCoeff0, 1},
                                                        {"inputCoeff1", &m_inputCoeff1, 0},
                                                        {"inputCoeff2", &m_inputCoeff2, 0},
                                                        {"outputCoeff1", &m_outputCoeff1, 0},
                                                        {"outputCoeff2", &m_outputCoeff2, 0},
                                                        {"invSampleRate", &m_invSampleRate, 0}});
  return all || stream.IsIncremental();
}

bool CBiquadFrequencyResponse::operator==(const CBiquadFrequencyResponse& other) const
{
  // Exact comparison, rate included. CFilterCascadeGainResponse::Assign relies on it to report
  // changes, so a NaN coefficient would count as a change each time.
  return m_inputCoeff0 == other.m_inputCoeff0 && m_inputCoeff1 == other.m_inputCoeff1 &&
         m_inputCoeff2 == other.m_inputCoeff2 && m_outputCoeff1 == other.m_outputCoeff1 &&
         m_outputCoeff2 == other.m_outputCoeff2 && m_invSampleRate == other.m_invSampleRate;
}

double CBiquadGain::Evaluate(double frequency) const
{
  const double w = NyquistLimitedOmega(frequency, m_invSampleRate);
  const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
  // The imaginary parts carry the opposite sign in the numerator, which hypot ignores. With b = 1,
  // 2, 1 the numerator is 4 at w = 0 and 0 at w = pi.
  const double numerator =
      std::hypot(m_inputCoeff0 + m_inputCoeff1 * c1 + m_inputCoeff2 * c2, m_inputCoeff1 * s1 + m_inputCoeff2 * s2);
  const double denominator =
      std::hypot(1 - m_outputCoeff1 * c1 - m_outputCoeff2 * c2, m_outputCoeff1 * s1 + m_outputCoeff2 * s2);
  return numerator / denominator;
}

double CBiquadPhaseShift::Evaluate(double frequency) const
{
  const double x = frequency * m_invSampleRate;
  // Exactly Nyquist is still evaluated: at 48 kHz, 24000 Hz gives x = 0.5 and passes.
  if (x > 0.5)
    return 0;
  const double w = 2 * std::numbers::pi * x;
  const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2 * w), s2 = std::sin(2 * w);
  // Here the signs matter: each imaginary part is negated to turn an angle into a lag, and the
  // denominator's lag is subtracted. A pure one-sample delay (b1 = 1, the rest 0) at x = 0.25
  // gives a quarter turn.
  return AngleInTurns(m_inputCoeff0 + m_inputCoeff1 * c1 + m_inputCoeff2 * c2,
                      m_inputCoeff1 * s1 + m_inputCoeff2 * s2) -
         AngleInTurns(1 - m_outputCoeff1 * c1 - m_outputCoeff2 * c2, -(m_outputCoeff1 * s1 + m_outputCoeff2 * s2));
}

namespace {
[[maybe_unused]] const bool s_gainRegistered = Runtime::RegisterStaticObjectFactory<CBiquadGain, Math::IFunction>();
[[maybe_unused]] const bool s_phaseRegistered =
    Runtime::RegisterStaticObjectFactory<CBiquadPhaseShift, Math::IFunction>();
} // namespace

} // namespace Korva::Audio::DSP::Functions

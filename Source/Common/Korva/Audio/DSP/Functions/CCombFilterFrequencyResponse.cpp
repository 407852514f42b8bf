/*
 * Computes the magnitude responses of a feed-forward and a feedback comb filter in closed form,
 * without running any samples. Each evaluator turns frequency, inverse sample rate and delay into
 * one angle and combines the dry and delayed paths at that angle. The levels and the rate have
 * separate setters; while the inverse rate is 0 the angle stays 0, so each frequency gives the
 * response at 0 Hz.
 */
#include "Korva/Audio/DSP/Functions/CCombFilterFrequencyResponse.h"

#include "Korva/Audio/DSP/Functions/ResponseFields.h"
#include "Korva/Runtime/TObjectFactory.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace Korva::Audio::DSP::Functions {

bool CCombFilterFrequencyResponse::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return ResponseFields::WriteDoubles(
      stream, {{"dry", m_dry}, {"wet", m_wet}, {"delay", m_delay}, {"invSampleRate", m_invSampleRate}});
}

bool CCombFilterFrequencyResponse::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return ResponseFields::ReadDoubles(
      stream, {{"dry", &m_dry, 1}, {"wet", &m_wet, 0}, {"delay", &m_delay, 0}, {"invSampleRate", &m_invSampleRate, 0}});
}

double CCombFilterGain::Evaluate(double frequency) const
{
  const double theta = 2 * std::numbers::pi * frequency * m_invSampleRate * m_delay;
  // The squared magnitude of dry + wet·e^-jθ, multiplied out. With dry = wet = 1, a delay of 48
  // samples and a rate of 48 kHz, 500 Hz gives θ = π and a notch (1 + 1 - 2 = 0), while 1000 Hz
  // gives 4, a gain of 2.
  const double squared = m_dry * m_dry + m_wet * m_wet + 2 * m_dry * m_wet * std::cos(theta);
  // Rounding may leave a tiny negative value at a notch.
  return std::sqrt(std::max(squared, 0.0));
}

bool CCombFilterIIRFrequencyResponse::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return ResponseFields::WriteDoubles(stream, {{"dry", m_dry},
                                               {"wet", m_wet},
                                               {"feedback", m_feedback},
                                               {"delay", m_delay},
                                               {"invSampleRate", m_invSampleRate}});
}

bool CCombFilterIIRFrequencyResponse::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  return ResponseFields::ReadDoubles(stream, {{"dry", &m_dry, 1},
                                              {"wet", &m_wet, 0},
                                              {"feedback", &m_feedback, 0},
                                              {"delay", &m_delay, 0},
                                              {"invSampleRate", &m_invSampleRate, 0}});
}

double CCombFilterIIRGain::Evaluate(double frequency) const
{
  const double theta = 2 * std::numbers::pi * frequency * m_invSampleRate * m_delay;
  const std::complex<double> delayed = m_feedback * std::polar(1.0, -theta);
  // The quotient is the sum of the endless series of echoes, which converges only for a feedback
  // magnitude below 1. With dry = wet = 1 and feedback 0.5, θ = 0 gives 1 + 0.5 / 0.5 = 2 and θ =
  // π gives 1 - 0.5 / 1.5 = 0.67.
  return std::abs(m_dry + m_wet * delayed / (1.0 - delayed));
}

namespace {
[[maybe_unused]] const bool s_combRegistered = Runtime::RegisterStaticObjectFactory<CCombFilterGain, Math::IFunction>();
[[maybe_unused]] const bool s_combIIRRegistered =
    Runtime::RegisterStaticObjectFactory<CCombFilterIIRGain, Math::IFunction>();
} // namespace

} // namespace Korva::Audio::DSP::Functions

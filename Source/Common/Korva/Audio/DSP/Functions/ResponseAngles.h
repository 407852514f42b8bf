#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Functions {

// The angle of re + i·im in turns, in [0, 1); 0 for a zero value.
inline double AngleInTurns(double re, double im)
{
  const double magnitude = std::hypot(re, im);
  if (magnitude == 0)
    return 0;
  const double turns = std::acos(std::clamp(re / magnitude, -1.0, 1.0)) / (2 * std::numbers::pi);
  return im < 0 ? 1 - turns : turns;
}

// The angular frequency of a frequency in Hz, frequencies above Nyquist
// evaluated as Nyquist.
inline double NyquistLimitedOmega(double frequency, double invSampleRate)
{
  return 2 * std::numbers::pi * std::min(frequency * invSampleRate, 0.5);
}

} // namespace Korva::Audio::DSP::Functions

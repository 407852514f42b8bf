/*
 * Evaluates both rotor waveforms as one sine of a remapped cycle position, with no state.
 */
#include "Korva/Audio/DSP/Filters/Modulation/RotorShapes.h"

#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Filters {

double RotorCosine(double x)
{
  return std::sin(-2.0 * std::numbers::pi * x + std::numbers::pi / 2.0);
}

double RotorPulse(double x)
{
  // At x = 0.25, y is -0.5 and its fourth power 0.0625, giving about -0.98.
  const double y = 2.0 * x - 1.0;
  const double y2 = y * y;
  return std::sin(-std::numbers::pi * y2 * y2 - std::numbers::pi / 2.0);
}

} // namespace Korva::Audio::DSP::Filters

/*
 * Prepares parameter values for a plug-in.
 */
#include "Korva/Audio/VSTHost/VSTParameterValue.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::VSTHost {

std::optional<float> VSTParameterValue(double value)
{
  // Tested first, because std::clamp must not be given a NaN.
  if (std::isnan(value))
    return std::nullopt;
  return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

} // namespace Korva::Audio::VSTHost

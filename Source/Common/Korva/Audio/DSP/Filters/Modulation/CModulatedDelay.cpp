/*
 * Sizes and silences the delay lines and derives the glide's step from the sample rate.
 */
#include "Korva/Audio/DSP/Filters/Modulation/CModulatedDelay.h"

#include <cmath>
#include <cstring>

namespace Korva::Audio::DSP::Filters {

void CModulatedDelay::Prepare(int channels, int samples, double sampleRate)
{
  m_lines.resize(static_cast<size_t>(std::max(channels, 0)));
  // The extra entry is for Read, which interpolates with the sample one older than the whole
  // delay.
  for (auto& line : m_lines)
    line.SetSize(std::max(samples, 1) + 1);
  // ln 10 as the single-precision constant the glide has always used.
  m_glide = sampleRate > 0.0 ? 1.0 - std::exp(-2.3025851249694824 / (0.05 * sampleRate)) : 1.0;
}

void CModulatedDelay::Clear()
{
  for (auto& line : m_lines)
  {
    // A line without storage has nothing to zero.
    if (line.GetData() != nullptr)
      std::memset(line.GetData(), 0, sizeof(double) * static_cast<size_t>(line.GetSize()));
    line.SetPosition(0);
  }
}

} // namespace Korva::Audio::DSP::Filters

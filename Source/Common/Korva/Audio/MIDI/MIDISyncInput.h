#pragma once

#include <cmath>

namespace Korva::Audio::MIDI {

// What the clock and time code generators accept of a host's block: a
// value that is not finite stands for its fallback, and no audio runs below
// kLowestSyncSampleRate (a block would hold more clock or quarter-frame
// messages than a receiver can take).
constexpr double kLowestSyncSampleRate = 1000.0;

inline double FiniteOr(double value, double fallback)
{
  return std::isfinite(value) ? value : fallback;
}

inline bool IsSyncSampleRate(double sampleRate)
{
  return sampleRate >= kLowestSyncSampleRate && std::isfinite(sampleRate);
}

} // namespace Korva::Audio::MIDI

#include "Korva/Audio/Plugin/CProcessingLoadMeter.h"

#include <cfloat>
#include <cmath>

namespace Korva::Audio::Plugin {
namespace {
// ln(10) / 1.5: the average closes 90 % of its distance to the load in 1.5 s.
constexpr double kAverageRate = 1.5350567286626973;
constexpr double kLn10 = 2.302585092994046;
constexpr double kPeakHoldSeconds = 2.0;
// The peak falls by a factor 10 over this many seconds of blocks.
constexpr double kPeakDecaySeconds = 6.0;
} // namespace

void CProcessingLoadMeter::AddBlock(double elapsedNanoseconds, int samples, double sampleRate)
{
  if (samples <= 0 || !(sampleRate > 0.0))
    return;
  const double blockSeconds = samples / sampleRate;
  const double load = elapsedNanoseconds / (1e9 * blockSeconds);
  m_average = load + (m_average - load) * std::exp(-kAverageRate * blockSeconds);
  UpdatePeak(load, blockSeconds);
  m_overloaded = m_overloaded || std::fabs(load) > 1.0;
}

void CProcessingLoadMeter::UpdatePeak(double load, double blockSeconds)
{
  const double magnitude = std::fabs(load);
  if (magnitude > m_peak)
  {
    m_peak = magnitude;
    m_holdBlocks = 0;
    return;
  }
  if (m_holdBlocks < static_cast<int>(kPeakHoldSeconds / blockSeconds))
  {
    ++m_holdBlocks;
    return;
  }
  // A factor 10 over the decay time is 10^(-1/N) per block, N the decay
  // time in blocks. (10^-N per block would drop the peak to the load at
  // once: it underflows to 0 at every real block size.)
  const int decayBlocks = static_cast<int>(kPeakDecaySeconds / blockSeconds);
  const double perBlock = decayBlocks == 0 ? 1.0 : std::exp(-kLn10 / decayBlocks);
  m_peak = perBlock * (m_peak - magnitude) + magnitude;
  if (std::fabs(m_peak) < DBL_MIN)
    m_peak = 0.0;
}

void CProcessingLoadMeter::Reset()
{
  *this = CProcessingLoadMeter();
}
} // namespace Korva::Audio::Plugin

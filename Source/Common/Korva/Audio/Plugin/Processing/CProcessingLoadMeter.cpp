#include "Korva/Audio/Plugin/Processing/CProcessingLoadMeter.h"

#include <cfloat>
#include <cmath>

namespace Korva::Audio::Plugin {
namespace {
// ln(10) / 1.5: the average closes 90 % of its distance to the load in 1.5 s.
constexpr double kAverageRate = 1.5350567286626973;
constexpr double kLn10 = 2.302585092994046;
constexpr double kPeakHoldSeconds = 2.0;
// The number of blocks in this time sets how fast the peak follows the load.
constexpr double kPeakDecaySeconds = 6.0;
} // namespace

void CProcessingLoadMeter::AddBlock(double elapsedNanoseconds, int samples, double sampleRate)
{
  if (samples <= 0 || !(sampleRate > 0.0))
    return;
  const double blockSeconds = samples / sampleRate;
  const double load = elapsedNanoseconds / (1e9 * blockSeconds);
  const double average = m_average.load(std::memory_order_relaxed);
  m_average.store(load + (average - load) * std::exp(-kAverageRate * blockSeconds), std::memory_order_relaxed);
  UpdatePeak(load, blockSeconds);
  if (std::fabs(load) > 1.0)
    m_overloaded.store(true, std::memory_order_relaxed);
}

void CProcessingLoadMeter::UpdatePeak(double load, double blockSeconds)
{
  const double magnitude = std::fabs(load);
  const double peak = m_peak.load(std::memory_order_relaxed);
  if (magnitude > peak)
  {
    m_peak.store(magnitude, std::memory_order_relaxed);
    m_holdBlocks = 0;
    return;
  }
  if (m_holdBlocks < static_cast<int>(kPeakHoldSeconds / blockSeconds))
  {
    ++m_holdBlocks;
    return;
  }
  // After the hold the peak moves by 10^-N towards the load, N the number
  // of blocks in six seconds: at any block shorter than six seconds that
  // factor is 0 and the peak reads the load itself.
  const int decayBlocks = static_cast<int>(kPeakDecaySeconds / blockSeconds);
  const double perBlock = decayBlocks == 0 ? 1.0 : std::exp(decayBlocks * -kLn10);
  double decayed = perBlock * (peak - magnitude) + magnitude;
  if (std::fabs(decayed) < DBL_MIN)
    decayed = 0.0;
  m_peak.store(decayed, std::memory_order_relaxed);
}

void CProcessingLoadMeter::Reset()
{
  m_average.store(0.0, std::memory_order_relaxed);
  m_peak.store(0.0, std::memory_order_relaxed);
  m_holdBlocks = 0;
  m_overloaded.store(false, std::memory_order_relaxed);
}
} // namespace Korva::Audio::Plugin

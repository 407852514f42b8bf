#include "Korva/Audio/DSP/Algorithm/CPitchAnalysis.h"

#include "Korva/Audio/DSP/Streams/FlushTiny.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Algorithm {

namespace {

// The smoothing that leaves 10^-0.5 of a contribution after samples.
double SmoothingOver(double samples)
{
  return std::exp(-std::numbers::ln10 / (2.0 * samples));
}

void Zero(Core::Array<double>& values)
{
  std::fill(values.begin(), values.end(), 0.0);
}

} // namespace

void CPitchAnalysis::Size(int lags)
{
  lags = std::max(lags, 2);
  m_smoothing.SetSize(lags);
  m_smoothing.SetCapacity(lags);
  std::fill(m_smoothing.begin(), m_smoothing.end(), SmoothingOver(lags));
  m_maxLag = std::min(m_maxLag, lags);
}

void CPitchAnalysis::SetRange(int maxLag)
{
  m_minLag = 1;
  // The sums and the normalised values exist for the sized lags only.
  m_maxLag = std::clamp(maxLag, 0, m_smoothing.GetSize());
  m_threshold = 0.9;
  const double smoothing = SmoothingOver(0.9 + 0.1 * m_maxLag);
  for (int lag = 0; lag < m_maxLag; ++lag)
    m_smoothing[lag] = smoothing;
}

void CPitchAnalysis::ChannelState::Size(int lags)
{
  lags = std::max(lags, 2);
  int size = 2;
  while (size < lags + 1)
    size *= 2;
  ring.SetSize(size);
  ring.SetCapacity(size);
  mask = size - 1;
  normalised.SetSize(lags);
  normalised.SetCapacity(lags);
  accumulators.SetSize(lags);
  accumulators.SetCapacity(lags);
  writeIndex = 0;
  Zero(ring);
  Zero(normalised);
  Zero(accumulators);
}

void CPitchAnalysis::ChannelState::Add(double x, const CPitchAnalysis& analysis)
{
  writeIndex = (writeIndex + 1) & mask;
  double* samples = ring.GetData();
  double* sums = accumulators.GetData();
  const double* smoothing = analysis.m_smoothing.GetData();
  samples[writeIndex] = x;
  const double power = x * x;
  sums[0] = FlushTiny((sums[0] - power) * smoothing[0] + power);
  for (int lag = analysis.m_minLag; lag < analysis.m_maxLag; ++lag)
  {
    const double product = x * samples[(writeIndex - lag) & mask];
    sums[lag] = FlushTiny((sums[lag] - product) * smoothing[lag] + product);
  }
}

double CPitchAnalysis::ChannelState::EstimatePeriod(int minLag, int maxLag, double threshold)
{
  const double* sums = accumulators.GetData();
  double* values = normalised.GetData();
  maxLag = std::min(maxLag, normalised.GetSize());
  if (sums[0] == 0.0)
    return 0.0;
  // Past the lobe around lag 0 and the trough after it.
  int lag = std::max(minLag, 0);
  while (lag < maxLag && sums[lag] > 0.0)
    values[lag++] = 0.0;
  while (lag < maxLag && sums[lag] <= 0.0)
    values[lag++] = 0.0;
  if (lag >= maxLag)
    return 0.0;
  const int first = lag;
  for (int k = first; k < maxLag; ++k)
    values[k] = sums[k] > 0.0 ? sums[k] / sums[0] : 0.0;
  // The highest point of the first region above the threshold, or of the
  // whole range when nothing rises above it.
  double best = 0.0;
  int peak = 0;
  bool above = false;
  for (int k = first; k < maxLag; ++k)
  {
    if (above && values[k] <= threshold)
      break;
    if (values[k] > threshold)
      above = true;
    if (values[k] > best)
    {
      best = values[k];
      peak = k;
    }
  }
  if (peak <= 0)
    return 0.0;
  // A peak at the end of the range has no right neighbour of this search:
  // what lies beyond is left from a wider range and would throw the vertex
  // anywhere. The whole lag is the estimate.
  if (peak + 1 >= maxLag)
    return peak;
  // Within the range the peak is a local maximum, so the vertex of the
  // parabola lies within half a lag of it.
  const double y1 = values[peak - 1];
  const double y2 = values[peak];
  const double y3 = values[peak + 1];
  const double d = 2.0 * y2 - (y1 + y3);
  if (d == 0.0)
    return 0.0;
  return peak + (y3 - y1) / (2.0 * d);
}

double CPitchAnalysis::ChannelState::ClarityAt(double lag) const
{
  if (!(lag >= 0.0))
    return 0.0;
  const int size = normalised.GetSize();
  if (lag >= size)
    return 0.0;
  const int t = static_cast<int>(lag);
  if (t < size - 1)
    return normalised[t] + (normalised[t + 1] - normalised[t]) * (lag - t);
  return normalised[t];
}

} // namespace Korva::Audio::DSP::Algorithm

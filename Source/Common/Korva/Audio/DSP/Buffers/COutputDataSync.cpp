/*
 * Paces output refreshes by counting samples: Prepare turns the two rates into a period and makes
 * the first refresh due, and ClearOutputDue begins the next count.
 */
#include "Korva/Audio/DSP/Buffers/COutputDataSync.h"

#include "Korva/Core/RandomGenerator.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korva::Audio::DSP {

void COutputDataSync::ClearOutputDue(bool restart)
{
  // Keeps the overshoot: with period 100 and counter 130, 30 samples stay counted and the next
  // refresh is due after 70 more. The zero test also guards the modulo.
  if (!restart && m_period != 0)
    m_counter %= m_period;
  else
    m_counter = 0;
}

void COutputDataSync::SetRefreshRate(double rate)
{
  m_refreshRate = std::isfinite(rate) && rate > 0.0 ? rate : 0.0;
  UpdatePeriod();
}

void COutputDataSync::UpdatePeriod()
{
  if (m_refreshRate == 0.0)
  {
    m_period = 0;
    return;
  }
  const double period = std::trunc(m_sampleRate / m_refreshRate);
  // Negated so that a NaN quotient also ends as 0, which means no pacing.
  if (!(period > 0.0))
    m_period = 0;
  else if (period >= static_cast<double>(INT_MAX))
    m_period = INT_MAX;
  else
    m_period = static_cast<int>(period);
}

void COutputDataSync::Prepare(bool randomize, double sampleRate)
{
  m_sampleRate = sampleRate;
  if (m_refreshRate == 0.0)
  {
    m_counter = 0;
    m_period = 0;
    return;
  }
  UpdatePeriod();
  m_counter = m_period;
  if (randomize && m_period > 1)
  {
    // 0 .. period - 2; counter + offset stays below 2 * period - 1.
    const int offset = Core::RandomInt(Core::GetThreadRandomGenerator(), 0, m_period - 1);
    m_counter = static_cast<int>(std::min<long long>(static_cast<long long>(m_counter) + offset, INT_MAX));
  }
}

} // namespace Korva::Audio::DSP

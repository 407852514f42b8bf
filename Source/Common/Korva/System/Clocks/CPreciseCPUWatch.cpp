#include "Korva/System/Clocks/CPreciseCPUWatch.h"

#include <ctime>
#include <limits>

namespace Korva::System {

CPreciseCPUWatch::CPreciseCPUWatch() : m_numerator(1), m_denominator(1) {}

uint64_t CPreciseCPUWatch::GetCurrentTime()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

void CPreciseCPUWatch::StartAt(uint64_t now)
{
  m_startTime = now;
  m_running = true;
}

void CPreciseCPUWatch::StopAt(uint64_t now)
{
  m_stopTime = now;
  m_running = false;
}

uint64_t CPreciseCPUWatch::GetElapsedTicks() const
{
  const uint64_t end = m_running ? GetCurrentTime() : m_stopTime;
  return end > m_startTime ? end - m_startTime : 0;
}

double CPreciseCPUWatch::GetElapsedMs() const
{
  return TicksToMs(GetElapsedTicks());
}

double CPreciseCPUWatch::TicksToMs(uint64_t ticks) const
{
  return static_cast<double>(ticks) * m_numerator / (static_cast<double>(m_denominator) * 1000000.0);
}

uint64_t CPreciseCPUWatch::MsToTicks(double ms) const
{
  if (ms <= 0.0)
    return 0;
  // A period from a broken calculation (a buffer of n frames at a sample rate
  // of 0 gives an infinite one, 0 / 0 gives NaN) must not wrap around to a
  // period of 0, which would make a timer run on every pass of its loop.
  // Such periods become the longest one a loop can still count with start
  // times added to it.
  constexpr uint64_t kLongestTicks = static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / 2);
  const double ticks = static_cast<double>(m_denominator) * 1000000.0 * ms / m_numerator;
  if (!(ticks < static_cast<double>(kLongestTicks)))
    return kLongestTicks;
  return static_cast<uint64_t>(ticks);
}

} // namespace Korva::System

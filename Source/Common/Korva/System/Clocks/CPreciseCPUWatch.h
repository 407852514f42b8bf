#pragma once

#include <cstdint>

namespace Korva::System {
// Stopwatch on the system's monotonic clock. Times are ticks; the time base
// (numerator / denominator) converts ticks to nanoseconds. On Linux a tick is
// one nanosecond of CLOCK_MONOTONIC, so the time base is 1 / 1, but callers
// convert through it so that the arithmetic holds for any clock.
class CPreciseCPUWatch
{
public:
  // Stopped, both times 0: the elapsed time reads 0 until Start.
  CPreciseCPUWatch();
  virtual ~CPreciseCPUWatch() = default;

  // The current time of the clock, in ticks.
  static uint64_t GetCurrentTime();

  void Start() { StartAt(GetCurrentTime()); }
  void Stop() { StopAt(GetCurrentTime()); }
  void StartAt(uint64_t now);
  void StopAt(uint64_t now);

  bool IsRunning() const { return m_running; }
  uint64_t GetStartTime() const { return m_startTime; }
  uint64_t GetStopTime() const { return m_stopTime; }
  uint32_t GetTimebaseNumerator() const { return m_numerator; }
  uint32_t GetTimebaseDenominator() const { return m_denominator; }

  // Up to now while running, up to the stop time otherwise.
  uint64_t GetElapsedTicks() const;
  double GetElapsedMs() const;

  double TicksToMs(uint64_t ticks) const;
  // 0 for a period that is not positive; a period too long to count
  // (infinite or NaN included) gives the longest countable one.
  uint64_t MsToTicks(double ms) const;

private:
  uint64_t m_startTime = 0;
  uint64_t m_stopTime = 0;
  bool m_running = false;
  uint32_t m_numerator;
  uint32_t m_denominator;
};
} // namespace Korva::System

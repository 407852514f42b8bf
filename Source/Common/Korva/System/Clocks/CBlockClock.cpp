#include "Korva/System/Clocks/CBlockClock.h"

#include <algorithm>
#include <ctime>

namespace Korva::System {
namespace {
int64_t Nanoseconds(const timespec& time)
{
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

int64_t ReadClock(clockid_t clock)
{
  timespec now{};
  clock_gettime(clock, &now);
  return Nanoseconds(now);
}
} // namespace

CBlockClock::CBlockClock()
{
  timespec resolution{};
  // Without a coarse clock every block reads the precise one.
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) == 0)
    m_coarseStep = Nanoseconds(resolution);
  else
    m_coarseStep = -1;
  m_coarseAllowance = m_coarseStep + kSlackNanoseconds;
}

// The coarse clock shows the last tick, so the true time lies at or after
// it, by its step on an idle machine (a late tick lags more). An estimate
// behind it (a pause between blocks) is replaced by a precise read; one
// ahead of it by more than a step (blocks faster than real time, as in an
// offline render) is held at the latest time the coarse clock allows, or at
// the block before when that was later.
int64_t CBlockClock::CheckedBlockStart(int frames, double sampleRate)
{
  m_heldAt = kNotHeld;
  int64_t start = m_next;
  bool precise = start >= m_resyncAt;
  if (!precise)
  {
    const int64_t coarse = m_coarse.Read();
    const int64_t latest = coarse + m_coarseAllowance;
    precise = start < coarse - kSlackNanoseconds;
    if (start > latest)
      start = std::max(latest, m_previousStart);
  }
  if (precise)
  {
    // An estimate may run ahead of the clock by a block (blocks called in
    // a burst): the read never puts a block before the one that came
    // before it.
    const int64_t now = ReadClock(CLOCK_MONOTONIC);
    m_resyncAt = now + kResyncNanoseconds;
    start = std::max(now, m_previousStart);
  }
  m_previousStart = start;
  const bool rated = sampleRate > 1.0 && frames > 0;
  if (!rated || m_coarseStep < 0)
    StopEstimating();
  if (rated && (frames != m_frames || sampleRate != m_sampleRate))
  {
    m_frames = frames;
    m_sampleRate = sampleRate;
    m_blockLength = static_cast<int64_t>(frames * 1e9 / sampleRate);
  }
  if (rated)
    m_next = start + m_blockLength;
  return start;
}
} // namespace Korva::System

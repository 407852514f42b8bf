#pragma once

#include "Korva/System/Clocks/CCoarseClock.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Korva::System {
// The system time of consecutive audio blocks, in nanoseconds of
// CLOCK_MONOTONIC, for plug-ins that are handed one every block.
//
// A precise read of the clock costs about 30 ns on a virtual machine, a
// tenth of a cheap plug-in's 64-frame block. So the clock is read precisely
// at most every kResyncNanoseconds of audio; in between, a block starts
// where the previous one ended by its frame count. The coarse clock (about
// 5 ns, steps of a few milliseconds, the same time line) checks each
// estimate: one behind it by more than kSlackNanoseconds (a pause between
// blocks) is replaced by a precise read; one ahead of it by more than its
// step and the slack (blocks faster than real time) is held there. A
// block's time is therefore as near the precise time as the coarse clock
// (its step, more while a loaded machine's tick is late) plus the slack,
// and never goes back.
//
// Called by one thread at a time (the block's).
class CBlockClock
{
public:
  static constexpr int64_t kResyncNanoseconds = 20'000'000;
  static constexpr int64_t kSlackNanoseconds = 1'000'000;

  CBlockClock();

  // The time of a block of frames at sampleRate that starts now. The usual
  // block, as long as the one before, at real time or in a burst, takes the
  // inline road: one coarse read and a few comparisons.
  int64_t BlockStart(int frames, double sampleRate)
  {
    if (!IsPlainEstimate(frames, sampleRate))
      return CheckedBlockStart(frames, sampleRate);
    const int64_t coarse = m_coarse.Read();
    // The last block was held at this same coarse time: so is this one, at
    // the same time, and nothing changes (its estimate is the same).
    if (coarse == m_heldAt)
      return m_previousStart;
    int64_t start = m_next;
    // Behind the coarse clock: a pause, answered by a precise read. The
    // block's length is the last one's, which the call reads again rather
    // than keeping the arguments across the read.
    if (start < coarse - kSlackNanoseconds)
      return CheckedBlockStart(m_frames, m_sampleRate);
    const int64_t latest = coarse + m_coarseAllowance;
    m_heldAt = kNotHeld;
    if (start > latest)
    {
      start = std::max(latest, m_previousStart);
      m_heldAt = coarse;
    }
    m_previousStart = start;
    m_next = start + m_blockLength;
    return start;
  }
  // Forgets the estimate: the next block reads the clock precisely.
  void Reset() { StopEstimating(); }

  // The coarse clock's step, -1 without one.
  int64_t GetCoarseStep() const { return m_coarseStep; }
  // The coarse clock the blocks check their estimates by.
  const CCoarseClock& GetCoarseClock() const { return m_coarse; }

private:
  // Estimating blocks of the last block's length, within the resync
  // interval (which is over at once while there is no estimate).
  bool IsPlainEstimate(int frames, double sampleRate) const
  {
    return m_next < m_resyncAt && frames == m_frames && sampleRate == m_sampleRate;
  }
  void StopEstimating() { m_resyncAt = kNoEstimate; }
  // Every other block: the first, a pause, a resync or a new block length.
  int64_t CheckedBlockStart(int frames, double sampleRate);

  CCoarseClock m_coarse;
  int64_t m_coarseStep = 0;
  // How far past the coarse clock an estimate may lie: its step and the slack.
  int64_t m_coarseAllowance = 0;
  // Where the next block starts if it follows without a gap, and where the
  // resync interval since the last precise read ends. Estimates are made
  // only where there is a coarse clock to check them.
  static constexpr int64_t kNoEstimate = std::numeric_limits<int64_t>::min();
  int64_t m_next = 0;
  int64_t m_resyncAt = kNoEstimate;
  int64_t m_previousStart = 0;
  // The coarse time the last block was held at; no coarse read is this
  // (CLOCK_MONOTONIC never goes below 0).
  static constexpr int64_t kNotHeld = -1;
  int64_t m_heldAt = kNotHeld;
  // The last block's length in nanoseconds, kept with what gave it.
  int m_frames = 0;
  double m_sampleRate = 0.0;
  int64_t m_blockLength = 0;
};
} // namespace Korva::System

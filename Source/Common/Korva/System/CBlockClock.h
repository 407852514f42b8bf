#pragma once

#include "Korva/System/CCoarseClock.h"

#include <algorithm>
#include <cstdint>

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
    int64_t start = m_next;
    // Behind the coarse clock: a pause, answered by a precise read.
    if (start < coarse - kSlackNanoseconds)
      return CheckedBlockStart(frames, sampleRate);
    const int64_t latest = coarse + m_coarseAllowance;
    if (start > latest)
      start = std::max(latest, m_previousStart);
    m_previousStart = start;
    m_next = start + m_blockLength;
    return start;
  }
  // Forgets the estimate: the next block reads the clock precisely.
  void Reset() { m_estimating = false; }

  // The coarse clock's step, -1 without one.
  int64_t GetCoarseStep() const { return m_coarseStep; }
  // The coarse clock the blocks check their estimates by.
  const CCoarseClock& GetCoarseClock() const { return m_coarse; }

private:
  // Estimating blocks of the last block's length, within the resync interval.
  bool IsPlainEstimate(int frames, double sampleRate) const
  {
    return m_estimating && frames == m_frames && sampleRate == m_sampleRate && m_next < m_resyncAt;
  }
  // Every other block: the first, a pause, a resync or a new block length.
  int64_t CheckedBlockStart(int frames, double sampleRate);

  CCoarseClock m_coarse;
  int64_t m_coarseStep = 0;
  // How far past the coarse clock an estimate may lie: its step and the slack.
  int64_t m_coarseAllowance = 0;
  // Estimates are made only where there is a coarse clock to check them.
  bool m_estimating = false;
  // Where the next block starts if it follows without a gap, and where the
  // resync interval since the last precise read ends.
  int64_t m_next = 0;
  int64_t m_resyncAt = 0;
  int64_t m_previousStart = 0;
  // The last block's length in nanoseconds, kept with what gave it.
  int m_frames = 0;
  double m_sampleRate = 0.0;
  int64_t m_blockLength = 0;
};
} // namespace Korva::System

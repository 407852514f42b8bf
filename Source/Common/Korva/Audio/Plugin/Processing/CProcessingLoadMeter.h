#pragma once

#include <atomic>
#include <cstdint>

namespace Korva::Audio::Plugin {
// The CPU load of a plug-in's blocks: the share of a block's real time that
// processing it took (1.0 = the whole block). The average moves towards each
// block's load by a factor 10 every 1.5 s; the peak takes any higher load at
// once, holds it for two seconds of blocks, then follows the load (moving
// by 10^-N towards it, N the blocks in 6 s: at once for any real block). Written by the audio thread only; readers on other
// threads may see the previous block's figures (relaxed atomics, no lock).
class CProcessingLoadMeter
{
public:
  // One measured block. Blocks of no samples or at a zero sample rate
  // measure nothing.
  void AddBlock(double elapsedNanoseconds, int samples, double sampleRate);
  void Reset();

  double GetLoad() const { return m_average.load(std::memory_order_relaxed); }
  double GetMaxLoad() const { return m_peak.load(std::memory_order_relaxed); }
  // Set once a block took longer than its own duration; stays set.
  bool HasOverloaded() const { return m_overloaded.load(std::memory_order_relaxed); }

private:
  void UpdatePeak(double load, double blockSeconds);

  std::atomic<double> m_average{0.0};
  std::atomic<double> m_peak{0.0};
  int m_holdBlocks = 0; // audio thread only
  std::atomic<bool> m_overloaded{false};
};
} // namespace Korva::Audio::Plugin

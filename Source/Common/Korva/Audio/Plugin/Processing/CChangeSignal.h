#pragma once

#include <atomic>
#include <cstdint>

namespace Korva::Audio::Plugin {
// One word that every writer of a state a steady block skips also bumps, so
// the audio thread learns with one read, on a line it reads anyway, that
// nothing of that kind changed since it last looked at each flag. Each
// writer keeps its own flag, which the full road reads as before.
//
// Ordering: a writer sets its own flag, then raises the signal with release;
// the audio thread reads the signal with acquire, then the flags. A reader
// that sees a count sees every flag set before it; a change that lands
// after the read shows in a later count, so the next block looks again (as
// a change landing during a block always waited for the next one).
class CChangeSignal
{
public:
  // Any thread, after setting its own flag.
  void Raise() { m_count.fetch_add(1, std::memory_order_release); }
  // The audio thread, before it reads the flags.
  uint32_t Read() const { return m_count.load(std::memory_order_acquire); }

private:
  std::atomic<uint32_t> m_count{0};
};
} // namespace Korva::Audio::Plugin

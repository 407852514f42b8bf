#include "Korva/System/CBlockGate.h"

#include <chrono>
#include <thread>

namespace Korva::System {
// Another thread marked the gate wanted (or holds it) while holding the
// mutex: waiting for the mutex waits for that thread's Unlock, which frees
// the gate before it lets the mutex go. Holding the mutex, no other thread
// can mark the gate again, so the exchange succeeds; the loop only covers a
// thread that took the mutex between the Unlock and this block. A thread
// that holds the gate itself gets the mutex again at once and runs its
// block under its own hold.
void CBlockGate::EnterBlockAfterOthers() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  for (;;)
  {
    m_others.LockInRealtimeScope();
    uint32_t expected = kFree;
    const bool entered = m_depth > 0 || m_state.compare_exchange_strong(expected, kInBlock, std::memory_order_acquire,
                                                                        std::memory_order_relaxed);
    m_others.Unlock();
    if (entered)
      return;
  }
}

// Marked wanted, no block enters any more; the running one, if any, ends
// within its block's time (the audio thread never waits here). A long
// block is waited for in short sleeps rather than by spinning.
void CBlockGate::Lock() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  constexpr int kSpins = 64;
  m_others.Lock();
  if (m_depth++ > 0)
    return;
  m_state.fetch_or(kWanted, std::memory_order_acq_rel);
  for (int spin = 0; (m_state.load(std::memory_order_acquire) & kInBlock) != 0; ++spin)
    if (spin < kSpins)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(50));
}

bool CBlockGate::TryLock() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  if (!m_others.TryLock())
    return false;
  uint32_t expected = kFree;
  if (m_depth > 0 ||
      m_state.compare_exchange_strong(expected, kWanted, std::memory_order_acquire, std::memory_order_relaxed))
  {
    ++m_depth;
    return true;
  }
  m_others.Unlock();
  return false;
}

void CBlockGate::Unlock() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  if (--m_depth == 0)
    m_state.store(kFree, std::memory_order_release);
  m_others.Unlock();
}
} // namespace Korva::System

#include "Korva/System/Locks/CBlockGate.h"

#include <chrono>
#include <thread>

namespace Korva::System {
// Another thread marked the gate wanted (or holds it) while holding the
// mutex: waiting for the mutex waits for that thread's Unlock, which clears
// its mark before it lets the mutex go. Holding the mutex, no other thread
// can mark the gate wanted, and the mark set here happens before the next
// holder's look at it (through the mutex), so only another block running
// can make the exchange fail, which the loop waits out. A thread that holds
// the gate itself gets the mutex again at once and runs its block under its
// own hold.
void CBlockGate::EnterBlockAfterOthers() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  for (;;)
  {
    m_others.LockInRealtimeScope();
    uint32_t expected = 0;
    const bool entered = m_depth > 0 || m_inBlock.compare_exchange_strong(expected, 1, std::memory_order_seq_cst,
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
  // Marked first, then the block's mark read, both in the one order a
  // block's own mark and read take part in (see the class comment).
  m_wanted.store(1, std::memory_order_seq_cst);
  for (int spin = 0; m_inBlock.load(std::memory_order_seq_cst) != 0; ++spin)
    if (spin < kSpins)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(50));
}

bool CBlockGate::TryLock() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  if (!m_others.TryLock())
    return false;
  if (m_depth == 0)
  {
    m_wanted.store(1, std::memory_order_seq_cst);
    if (m_inBlock.load(std::memory_order_seq_cst) != 0)
    {
      m_wanted.store(0, std::memory_order_release);
      m_others.Unlock();
      return false;
    }
  }
  ++m_depth;
  return true;
}

void CBlockGate::Unlock() KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  if (--m_depth == 0)
    m_wanted.store(0, std::memory_order_release);
  m_others.Unlock();
}
} // namespace Korva::System

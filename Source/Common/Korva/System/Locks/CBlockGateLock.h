#pragma once

#include "Korva/Core/Locks/ILock.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CBlockGate.h"

namespace Korva::System {
// A block gate that other threads take as the framework's lock does: scoped
// locks, and the objects that lock their owner's lock around each access,
// take it through Core::ILock, recursively for the holder as
// CCriticalSection is. The thread that must never wait only tries it as a
// block (TryEnterBlock: one compare-exchange in, one atomic and out, no
// mutex), where a critical section's try and release are two locked
// exchanges and the mutex's bookkeeping.
//
// Audio thread: TryEnterBlock and LeaveBlock (TryLock and Unlock when the
// caller may hold the lock itself). Any other thread: Lock, TryLock and
// Unlock.
class KORVA_CAPABILITY("mutex") CBlockGateLock final : public Core::ILock
{
public:
  CBlockGateLock() = default;
  CBlockGateLock(const CBlockGateLock&) = delete;
  CBlockGateLock& operator=(const CBlockGateLock&) = delete;

  // The gate is this lock's only state, so holding one is holding the other.
  void Lock() override KORVA_ACQUIRE() KORVA_NO_THREAD_SAFETY_ANALYSIS { m_gate.Lock(); }
  void Unlock() override KORVA_RELEASE() KORVA_NO_THREAD_SAFETY_ANALYSIS { m_gate.Unlock(); }
  bool TryLock() KORVA_TRY_ACQUIRE(true) KORVA_NO_THREAD_SAFETY_ANALYSIS { return m_gate.TryLock(); }
  bool TryEnterBlock() KORVA_TRY_ACQUIRE(true) KORVA_NO_THREAD_SAFETY_ANALYSIS { return m_gate.TryEnterBlock(); }
  void LeaveBlock() KORVA_RELEASE() KORVA_NO_THREAD_SAFETY_ANALYSIS { m_gate.LeaveBlock(); }

private:
  CBlockGate m_gate;
};
} // namespace Korva::System

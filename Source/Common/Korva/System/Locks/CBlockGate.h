#pragma once

#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace Korva::System {
// The processing lock of a plug-in whose blocks take it far more often than
// any other thread: a block enters with one compare-exchange on its own
// word and a read of the other threads' word, leaves with a plain release
// store, and takes no mutex while nobody else wants the gate. Each side
// marks its word first and reads the other's after it, in one sequentially
// consistent order: of a block entering and a thread wanting the gate at
// once, at least one sees the other (the block steps back, or the thread
// waits for it to leave). Another thread (a preparation, the idle timer) takes the
// priority-inheriting mutex first, then marks the gate wanted and waits for
// the running block to end; a block that finds it wanted or held waits on
// that mutex, so the holder runs at the audio thread's priority meanwhile.
// Recursive for the holder, as the framework's lock is: a thread that holds
// the gate may lock or try it again, and a block it runs meanwhile enters
// at once (it already holds what the block needs).
//
// Audio thread: EnterBlock (or TryEnterBlock) and LeaveBlock. Any other
// thread: Lock, TryLock and Unlock.
class KORVA_CAPABILITY("mutex") CBlockGate
{
public:
  explicit CBlockGate(bool value = false) : Value(value) {}
  CBlockGate(const CBlockGate&) = delete;
  CBlockGate& operator=(const CBlockGate&) = delete;

  // Never waits while no other thread wants the gate; else waits for it to
  // be let go, inside the realtime scope's contract (a plug-in's processing
  // lock, held only by its preparation and idle steps).
  void EnterBlock() KORVA_ACQUIRE() KORVA_NO_THREAD_SAFETY_ANALYSIS
  {
    if (!TryEnterBlock())
      EnterBlockAfterOthers();
  }
  // The form of EnterBlock for work that may be left for a later block:
  // false, having changed nothing, while another thread holds or wants the
  // gate or another block runs (also when the caller holds the gate: its
  // TryLock answers for it). One compare-exchange, never the mutex.
  bool TryEnterBlock() KORVA_TRY_ACQUIRE(true)
  {
    uint32_t expected = 0;
    if (!m_inBlock.compare_exchange_strong(expected, 1, std::memory_order_seq_cst, std::memory_order_relaxed))
      return false;
    if (m_wanted.load(std::memory_order_seq_cst) == 0)
      return true;
    // Another thread wants the gate: it may be waiting for this mark.
    m_inBlock.store(0, std::memory_order_release);
    return false;
  }
  // Only the audio thread writes its mark while it is set, so a plain store
  // lets it go; a block its holder ran entered without marking the gate,
  // and clears nothing the holder set.
  void LeaveBlock() KORVA_RELEASE() { m_inBlock.store(0, std::memory_order_release); }

  // Waits for the running block to end; not on the audio thread.
  void Lock() KORVA_ACQUIRE();
  // False while a block runs or another thread holds the gate. Never waits.
  bool TryLock() KORVA_TRY_ACQUIRE(true);
  void Unlock() KORVA_RELEASE();

  // Whoever holds the gate reads and writes it.
  bool Value KORVA_GUARDED_BY(this);

private:
  void EnterBlockAfterOthers();

  // 1 while a block runs (the audio thread's mark).
  std::atomic<uint32_t> m_inBlock{0};
  // 1 while another thread, holding the mutex, wants the gate or holds it:
  // blocks wait for that thread's Unlock.
  std::atomic<uint32_t> m_wanted{0};
  // Held by the thread that wants or holds the gate; a block waits on it.
  CCriticalSection m_others;
  // How often the holder took the gate (0: nobody holds it).
  int m_depth KORVA_GUARDED_BY(m_others) = 0;
};

// A block's hold of a gate for the life of the scope (audio thread): every
// road out of the block, a return or an exception a hosted plug-in threw,
// lets the gate go, so the next block and the other threads never wait for
// a block that is over.
class KORVA_SCOPED_CAPABILITY CBlockGateScope
{
public:
  explicit CBlockGateScope(CBlockGate& gate) KORVA_ACQUIRE(gate) : m_gate(gate) { gate.EnterBlock(); }
  ~CBlockGateScope() KORVA_RELEASE() { m_gate.LeaveBlock(); }
  CBlockGateScope(const CBlockGateScope&) = delete;
  CBlockGateScope& operator=(const CBlockGateScope&) = delete;

private:
  CBlockGate& m_gate;
};
} // namespace Korva::System

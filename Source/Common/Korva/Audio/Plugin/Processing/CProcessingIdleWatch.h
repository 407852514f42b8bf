#pragma once

#include "Korva/Core/Events/ICommand.h"

#include <atomic>

namespace Korva::System {
class CBlockGate;
class CCriticalSection;
} // namespace Korva::System

namespace Korva::Audio::Plugin {
// Keeps a plug-in alive when its host stops calling process: the processing
// entry points note activity, and a 50 ms timer ticks this watch. Once 1500 ms
// passed without activity while blocks were arriving, every tick runs the
// idle step (pending changes, DSP state, outputs) for 50 ms of samples, until
// the next block arrives. The timer drives Tick, so tests tick it themselves
// in place of waiting for a clock.
class CProcessingIdleWatch
{
public:
  static constexpr int kTickMs = 50;
  static constexpr int kTakeoverMs = 1500;

  // Audio side, no lock: a processing entry point ran.
  void NoteActivity() { m_activity.store(true, std::memory_order_relaxed); }
  // Audio side: blocks are arriving (set under the processing lock).
  void NoteHostProcessing() { m_hostProcessing.store(true, std::memory_order_relaxed); }
  bool IsHostProcessing() const { return m_hostProcessing.load(std::memory_order_relaxed); }

  // One timer tick. The processing lock is only ever tried: a tick that finds
  // it busy does nothing. idleStep gets int(sampleRate x 0.05) samples.
  // Returns whether the idle step ran.
  bool Tick(System::CBlockGate& processingLock, Core::TIArgCommand<int>& idleStep, double sampleRate);
  bool Tick(System::CCriticalSection& processingLock, Core::TIArgCommand<int>& idleStep, double sampleRate);

  // Ticks counted without activity while the host processed.
  int GetIdleTicks() const { return m_idleTicks; }

private:
  // Either kind of processing lock: only TryLock and Unlock are used.
  template <class TLock>
  bool TickWith(TLock& processingLock, Core::TIArgCommand<int>& idleStep, double sampleRate);
  template <class TLock>
  void CountIdleTick(TLock& processingLock);

  std::atomic<bool> m_activity{false};
  std::atomic<bool> m_hostProcessing{false};
  int m_idleTicks = 0; // timer thread only
};
} // namespace Korva::Audio::Plugin

#pragma once

#include <unordered_map>

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/TArgCommandWrapper.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Locks/CPostGate.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::System {
// Takes timer ticks from a clock thread and runs the timer commands on a
// target thread, never letting runs pile up: while a posted run has not
// started on the target, up to 16 further ticks are skipped, and the 17th
// posts again so that a target that lost a post recovers.
//
// AddTimer, RemoveTimer and the synced runs belong to the target thread (the
// adapters map has no lock); only the adapters' ticks run on the clock thread.
// Runs still queued on the target when the synchroniser is destroyed do
// nothing.
class CTimerWithThreadSynchronization : public virtual ITimerProvider
{
public:
  // The clock's timer command for one user command.
  class CThreadSyncCommandAdapter : public virtual Core::ICommand
  {
  public:
    CThreadSyncCommandAdapter(Core::ICommand* command, CTimerWithThreadSynchronization* owner);
    // The clock's tick.
    void Execute() override;
    // The posted run has reached the target.
    void SetReady();

  private:
    Core::ICommand* m_command;
    CTimerWithThreadSynchronization* m_owner;
    bool m_ready = true;
    CCriticalSection m_lock;
    int m_skipped = 0;
  };

  static constexpr int kMaxSkippedTicks = 16;

  CTimerWithThreadSynchronization(ITimerProvider* clock, IThreadInvoker* target);
  // Takes every adapter off the clock (which then calls them no more) and
  // frees it.
  ~CTimerWithThreadSynchronization() override;

  CTimerWithThreadSynchronization(const CTimerWithThreadSynchronization&) = delete;
  CTimerWithThreadSynchronization& operator=(const CTimerWithThreadSynchronization&) = delete;

  void AddTimer(int periodMs, Core::ICommand* command) override;
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override;

  // Run on the target thread for a tick of command's timer.
  void OnSyncedTimer(Core::ICommand* command);

private:
  using CSyncedRunCommand = Core::TArgCommand<CTimerWithThreadSynchronization, Core::ICommand*>;
  using CSyncedRun = Core::TArgCommandWrapper<CSyncedRunCommand>;

  void Post(Core::ICommand* command);

  ITimerProvider* m_clock;
  IThreadInvoker* m_target;
  std::unordered_map<Core::ICommand*, CThreadSyncCommandAdapter*> m_adapters;
  // Shared with the posted runs, so that a run queued on the target after the
  // synchroniser is gone does nothing.
  CPostGate m_gate;
};
} // namespace Korva::System

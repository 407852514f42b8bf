#pragma once

#include <atomic>
#include <list>
#include <memory>

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Locks/CPostGate.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::System {
// Batches asynchronous commands from any thread and delivers them in order on
// its target thread: every refresh period when a timer provider drives it,
// otherwise by posting one flush to the target per batch. It starts inactive:
// commands queue up, and run only after Start.
//
// A flush it has posted to the target goes through a post gate, closed at
// destruction, so a flush still queued on the target after Stop or after
// destruction does nothing.
class CThreadInvokerSerializer : public virtual IThreadInvoker,
                                 public virtual Core::ICommand,
                                 public virtual Core::IRefreshTime
{
public:
  CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider, int refreshTimeMs);
  // Stops it when the owner has not, then deletes the queued commands it owns
  // without running them.
  ~CThreadInvokerSerializer() override;

  CThreadInvokerSerializer(const CThreadInvokerSerializer&) = delete;
  CThreadInvokerSerializer& operator=(const CThreadInvokerSerializer&) = delete;

  // Straight to the target; false without one.
  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override;
  // Queues the command; false (and the command deleted when deleteAfter) while
  // not accepting.
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override;
  bool IsCurrentThread() override;

  // The timer's tick: Flush.
  void Execute() override { Flush(); }
  // Runs the queued commands in order, those queued meanwhile included; does
  // nothing while inactive.
  void Flush();

  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return m_refreshTime.load(); }

  void Start();
  void Stop();
  bool IsActive() const { return m_active.load(); }

  // Refusing new commands does not stop the delivery of those queued.
  void SetAccepting(bool accepting);
  bool IsAccepting() const;

  // Deletes every queued command it owns without running it.
  void Clear();
  void CancelAll() { Clear(); }
  // Runs what is queued (when active) with new commands refused, then clears.
  void FlushAndClear();

  int GetQueuedCount() const;

private:
  bool HasTimer() const { return m_refreshTime != 0 && m_timerProvider != nullptr; }
  void Register();
  void PostFlush();

  std::list<std::unique_ptr<Core::TOwnership<Core::ICommand>>> m_queue;
  ITimerProvider* m_timerProvider;
  IThreadInvoker* m_target;
  mutable CCriticalSection m_queueLock;
  // Held by a flush, and by what changes whether flushes run; taken before
  // the queue lock.
  CCriticalSection m_flushLock;
  Core::TCommand<CThreadInvokerSerializer> m_flushCommand{this, &CThreadInvokerSerializer::Flush};
  // Between the serializer and the flushes posted to the target; closed
  // first at destruction, which waits for a posted flush that is running.
  CPostGate m_postGate;
  std::atomic<int> m_refreshTime;
  std::atomic<bool> m_active{false};
  bool m_accepting = true;
};
} // namespace Korva::System

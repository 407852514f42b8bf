#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/System/Threads/CCommandThread.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Locks/CWaitableEvent.h"
#include "Korva/System/Threads/CWorkGroupRef.h"
#include "Korva/System/Threads/IWorkerTask.h"

#include <atomic>

namespace Korva::System {

// One dedicated thread that runs its command once each time it is woken.
// Wakes that arrive while the command runs are merged into one more run.
class CWorkerThread : public virtual IWorkerTask
{
public:
  CWorkerThread(bool start, float priority);
  ~CWorkerThread() override;

  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  void Wake() override;
  // Replaces the command; an owned previous command is deleted. Only while
  // the thread is stopped: the running thread reads the command unguarded.
  virtual void SetCommand(Core::ICommand* command, bool owned);

  void Start();
  // Lets a running command finish, then ends and joins the thread.
  void Stop();
  bool IsRunning() const { return m_running.load(std::memory_order_acquire); }

  // The thread joins this group before its next run.
  void SetWorkGroup(const CWorkGroupRef& group);

private:
  void Body();
  void FollowDesiredWorkGroup(bool mayBlock);

  Core::TCommand<CWorkerThread> m_bodyCommand;
  CCommandThread m_thread;
  std::atomic<bool> m_running{false};
  float m_priority;
  Core::TOwnership<Core::ICommand> m_command;
  CWaitableEvent m_wakeEvent;
  CCriticalSection m_workGroupLock;
  CWorkGroupRef m_desiredWorkGroup KORVA_GUARDED_BY(m_workGroupLock);
  CWorkGroupJoin m_joinedWorkGroup;
};

} // namespace Korva::System

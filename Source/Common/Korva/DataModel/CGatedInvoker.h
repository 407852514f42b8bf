#pragma once

#include <atomic>
#include <memory>

#include "Korva/Core/ICommand.h"
#include "Korva/System/CCriticalSection.h"
#include "Korva/System/IThreadInvoker.h"

namespace Korva::DataModel {
// Posts an object's member commands to another thread when the object may be
// gone before they run. Each post is a small record, owned by the target
// invoker, that shares one gate with this invoker; Close shuts the gate, and
// a record that reaches the target afterwards does nothing. A record holds
// the gate's lock while its command runs, so Close called on another thread
// waits for a run in progress: after Close returns no posted command runs.
//
// Posting never takes the gate's lock (only reads an atomic flag): a thread
// notifying a source must not wait for the thread running a delivery, which
// may itself be waiting for the notifying thread.
class CGatedInvoker
{
public:
  explicit CGatedInvoker(System::IThreadInvoker* target);
  ~CGatedInvoker();
  CGatedInvoker(const CGatedInvoker&) = delete;
  CGatedInvoker& operator=(const CGatedInvoker&) = delete;

  // Queues command (not owned; it must live until Close) for the target
  // thread. False without a target, after Close, or when the target refuses.
  bool Post(Core::ICommand& command);
  // Idempotent. Must not be called from the source of a delivery that the
  // target is running and that waits for the caller.
  void Close();
  bool IsOpen() const;

  // True on the target's thread; false without a target.
  bool IsTargetThread() const;
  System::IThreadInvoker* GetTarget() const { return m_target; }

private:
  struct CGate
  {
    System::CCriticalSection lock;
    std::atomic<bool> open{true};
  };
  class CGatedRun;

  System::IThreadInvoker* m_target;
  std::shared_ptr<CGate> m_gate;
};
} // namespace Korva::DataModel

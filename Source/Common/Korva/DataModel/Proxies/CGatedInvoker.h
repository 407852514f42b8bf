#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/System/Locks/CPostGate.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <atomic>

namespace Korva::DataModel {
// Posts an object's member commands to another thread when the object may be
// gone before they run: a target thread and the gate (System::CPostGate)
// that the posted runs share. After Close returns no posted command runs;
// posting never takes the gate's lock, so a thread notifying a source does
// not wait for the thread running a delivery, which may itself be waiting
// for the notifying thread.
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
  // A request queued once until it runs (System::CPostGate::PostRequest):
  // the caller exchanges pending to true and posts only when it was false;
  // command clears it first thing when it runs, and a post refused or
  // dropped by the target clears it here. False as Post.
  bool PostRequest(Core::ICommand& command, std::atomic<bool>& pending);
  // Idempotent. Must not be called from the source of a delivery that the
  // target is running and that waits for the caller.
  void Close();
  bool IsOpen() const;

  // True on the target's thread; false without a target.
  bool IsTargetThread() const;
  System::IThreadInvoker* GetTarget() const { return m_target; }

private:
  System::IThreadInvoker* m_target;
  System::CPostGate m_gate;
};
} // namespace Korva::DataModel

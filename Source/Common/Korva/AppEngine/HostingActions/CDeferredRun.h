#pragma once

#include "Korva/Core/Events/ICommand.h"

#include <atomic>
#include <memory>

namespace Korva::System {
class CCancellableThreadInvoker;
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::AppEngine::HostingActions {

// Runs a command of its owner on the model's thread once per burst of
// notifications that may come from any thread: the first notification since
// the last run posts it, later ones only find it pending. The posts go
// through a cancellable invoker that Stop destroys, so a post still queued
// when its owner disconnects or dies runs nothing.
//
// Start and Stop on the model's thread; Notify on any thread.
class CDeferredRun
{
public:
  // command is the owner's and outlives the run's posts while started.
  explicit CDeferredRun(Core::ICommand& command);
  CDeferredRun(const CDeferredRun&) = delete;
  CDeferredRun& operator=(const CDeferredRun&) = delete;
  ~CDeferredRun();

  // Without an invoker Notify does nothing.
  void Start(System::IThreadInvoker* invoker);
  void Stop();
  void Notify();
  // The owner's run clears the flag first, so a notification during the
  // run queues one more.
  void Clear() { m_pending.store(false); }

private:
  Core::ICommand& m_command;
  std::unique_ptr<System::CCancellableThreadInvoker> m_posts;
  std::atomic<bool> m_pending{false};
};

} // namespace Korva::AppEngine::HostingActions

#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Korva::System {
class IThreadInvoker;

// The gate between an object and the commands it posts to another thread,
// for an object that may be gone before they run. Each post is a small
// record, owned by the target invoker, that shares the gate; Close shuts
// it, and a record that reaches the target afterwards does nothing. A record
// holds the gate's lock while its command runs, so Close called on another
// thread waits for a run in progress: once Close returns no posted command
// runs.
//
// Posting never takes the gate's lock (it only reads an atomic flag): a
// thread that posts must not wait for the thread running a delivery, which
// may itself be waiting for the posting thread.
class CPostGate
{
public:
  CPostGate();
  // Closes the gate.
  ~CPostGate();
  CPostGate(const CPostGate&) = delete;
  CPostGate& operator=(const CPostGate&) = delete;

  // Queues command for the target's thread, to run there while the gate is
  // open; it must live until Close. False after Close or when the target
  // refuses.
  bool Post(IThreadInvoker& target, Core::ICommand& command);
  // The same for a command of the post's own, deleted with its record (also
  // when the post is refused).
  bool Post(IThreadInvoker& target, std::unique_ptr<Core::ICommand> command);
  // A request that is queued once until it runs: command clears pending
  // when it runs; a post the target drops without running it (a queue
  // cancelled with its view) clears it too, while the gate is open, so
  // that the next request is posted instead of waiting for a run that
  // never comes. The caller sets pending before posting.
  bool PostRequest(IThreadInvoker& target, Core::ICommand& command, std::atomic<bool>& pending);
  // Idempotent. Must not be called from a command the gate runs, nor from
  // the source of a delivery that the target is running and that waits for
  // the caller.
  void Close();
  bool IsOpen() const;

private:
  struct SState
  {
    CCriticalSection lock;
    // Shut under the lock, read without it by posts.
    std::atomic<bool> open{true};
  };
  class CGatedRun;

  // ownership: a mode of Core::TOwnership.
  bool PostRun(IThreadInvoker& target, Core::ICommand* command, int32_t ownership,
               std::atomic<bool>* pending = nullptr);

  std::shared_ptr<SState> m_state;
};

} // namespace Korva::System

#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Lifetime/IDestroy.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Values/TIValueFactory.h"
#include "Korva/DataModel/Proxies/CGatedInvoker.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::DataModel::Objects {

class IDynamicPropertyValue;

// Watches a custom-property value whose content is still loading (a plug-in
// instantiated asynchronously) and, once the loaded value is delivered,
// sets it on the target (which keeps its own copy) and fires the loaded
// event. The delivery may come on any thread; it is handled on the thread
// of the invoker given (posted there when it comes on another), or, without
// an invoker, at once on the delivering thread.
//
// Watching, disconnecting and the set-up run on the owner's thread. A
// delivery posted to the invoker's thread that arrives after the handler
// is gone does nothing. Each watch is a generation of its own: a value that
// delivers for an earlier watch (it raced its cancellation, or its posted
// completion ran after the owner watched a newer value) is dropped, so a
// stale load never replaces a newer one.
class CCustomPropertyDelayLoadHandler : public Core::TIArgCommand<IDynamicPropertyValue*>
{
public:
  using Target = Core::TIValueFactory<IDynamicPropertyValue*, const IDynamicPropertyValue&>;

  explicit CCustomPropertyDelayLoadHandler(Target* target = nullptr, System::IThreadInvoker* invoker = nullptr);
  CCustomPropertyDelayLoadHandler(const CCustomPropertyDelayLoadHandler&) = delete;
  CCustomPropertyDelayLoadHandler& operator=(const CCustomPropertyDelayLoadHandler&) = delete;
  ~CCustomPropertyDelayLoadHandler() override;

  // Drop the connection first: a delivery already posted with the old
  // invoker is not handled any more.
  void SetTarget(Target* target) { m_target = target; }
  void SetThreadInvoker(System::IThreadInvoker* invoker);

  // Drops the current connection, then, when value offers a pending load,
  // watches it. True when watching.
  bool WatchDelayedLoad(IDynamicPropertyValue* value);
  // Cancels the load watched, if any. A delivery already posted still
  // arrives.
  void Disconnect();
  bool IsWatching() const;
  // Whether the last delivery carried a value.
  bool HasLoadedValue() const { return m_delivered.load(std::memory_order_acquire); }
  Core::IEventProvider& GetLoadedEvent() { return m_loadedEvent; }

  // The delivery for the current watch: value (owned from now on, may be
  // null) is the loaded one.
  void Execute(IDynamicPropertyValue* value) override;

private:
  // The completion command one watch hands its value: it delivers for its
  // own generation only. Kept until the handler goes (a few bytes a watch),
  // since a value may still be calling it while its request is cancelled.
  class CCompletion : public Core::TIArgCommand<IDynamicPropertyValue*>
  {
  public:
    CCompletion(CCustomPropertyDelayLoadHandler& handler, unsigned watch) : m_handler(handler), m_watch(watch) {}
    void Execute(IDynamicPropertyValue* value) override { m_handler.Deliver(value, m_watch); }

  private:
    CCustomPropertyDelayLoadHandler& m_handler;
    const unsigned m_watch;
  };

  void Deliver(IDynamicPropertyValue* value, unsigned watch);
  void Complete();
  unsigned CurrentWatch() const;

  Target* m_target;
  // Guards m_invoker, which the owner replaces while a value may be
  // delivered on any thread, and the post of a delivery. Taken before
  // m_pendingLock, never while the completion runs.
  std::mutex m_invokerLock;
  std::unique_ptr<CGatedInvoker> m_invoker; // null without an invoker
  System::CMTEventProvider m_loadedEvent;
  // Guards the delivered value and the watch it answers: the delivering
  // thread puts them here, the completion (on the invoker's thread) takes
  // them.
  std::mutex m_pendingLock;
  IDynamicPropertyValue* m_pending = nullptr;
  unsigned m_pendingWatch = 0;
  std::atomic<bool> m_delivered{false};
  // Guards the fields below: the owner watches and disconnects on its
  // thread while the completion runs on the invoker's. Requests are
  // destroyed after it is let go.
  mutable std::mutex m_connectionLock;
  // The request of the watched value.
  std::unique_ptr<Core::IDestroy> m_connection;
  // Set while StartDelayedLoad runs, so a delivery made from inside it does
  // not leave the answered request behind.
  bool m_starting = false;
  bool m_completedWhileStarting = false;
  // Counts the watches (each Disconnect ends one).
  unsigned m_watch = 0;
  std::vector<std::unique_ptr<CCompletion>> m_completions;
  Core::TCommand<CCustomPropertyDelayLoadHandler> m_complete{this, &CCustomPropertyDelayLoadHandler::Complete};
};

} // namespace Korva::DataModel::Objects

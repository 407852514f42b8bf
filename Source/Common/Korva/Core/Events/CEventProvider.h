#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/Locks/ILock.h"
#include "Korva/Core/Events/TListenerList.h"

namespace Korva::Core {

// The system's change notification: a list of listener commands, run in
// insertion order on the notifying thread. Listeners are never owned; only
// the deleting RemoveListener deletes one. The same listener may be added
// more than once, each addition being its own entry.
//
// A listener may add, remove (itself included) and notify on the same
// provider while it runs. A listener is never re-entered from inside itself;
// a nested notification runs every entry not running at that moment and ends
// the outer one, so the entries after the running one still run exactly once.
//
// With a lock (given to the constructor, not owned, and recursive, like
// Korva::System::CCriticalSection) every operation is serialised, and Notify
// keeps the lock for the whole run of the listeners so that no listener runs
// after its removal has returned on another thread. The rule that follows for
// listeners of a locked provider: never block on another thread (waiting
// invokes, joins, waits on events) from inside a listener, because that
// thread may be waiting for this provider's lock; post the work with an
// asynchronous invoke instead.
class CEventProvider : public virtual IEventProvider, public virtual INotify
{
public:
  explicit CEventProvider(ILock* lock = nullptr);
  CEventProvider(const CEventProvider&) = delete;
  CEventProvider& operator=(const CEventProvider&) = delete;

  // Null listeners are ignored: there would be nothing to run.
  void AddListener(ICommand* listener) override;
  void AddListener(ICommand& listener) override;
  // When deleteIt is true the listener is deleted and listener set to null,
  // also when it was not registered. A deleted listener has all of its
  // entries removed, as none of them may be run again.
  void RemoveListener(ICommand*& listener, bool deleteIt) override;
  void RemoveListener(ICommand* listener) override;
  // Frees the entries only, never the listeners. A locked provider's lock
  // must still exist here; no other thread may use the provider any more.
  ~CEventProvider() override;

  void Notify() override;

  // While off, Notify does nothing (nothing is queued for later).
  void EnableNotifications(bool enable);
  // Whether any listener is registered.
  bool HasListeners() const;

private:
  // In the order Notify reads them: with the list's inline entry, a provider
  // of one listener is notified from one or two cache lines.
  ILock* m_lock;
  bool m_enabled = true;
  Detail::TListenerList<ICommand> m_listeners;
};

} // namespace Korva::Core

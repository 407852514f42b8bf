/*
 * Runs registered listener commands on the thread that calls Notify, under an optional lock shared
 * by all operations. Notify holds that lock for the whole walk, so a removal on another thread
 * waits until the walk has ended. A listener that calls back into the provider locks again on the
 * same thread, so the lock must be recursive.
 */
#include "Korva/Core/CEventProvider.h"

namespace Korva::Core {

// Releases the lock also when a listener throws.
class CEventProvider::CLockScope
{
public:
  explicit CLockScope(ILock* lock) : m_lock(lock)
  {
    if (m_lock != nullptr)
      m_lock->Lock();
  }
  CLockScope(const CLockScope&) = delete;
  CLockScope& operator=(const CLockScope&) = delete;
  ~CLockScope()
  {
    if (m_lock != nullptr)
      m_lock->Unlock();
  }

private:
  ILock* m_lock;
};

CEventProvider::CEventProvider(ILock* lock) : m_lock(lock) {}

CEventProvider::~CEventProvider()
{
  // Waits for a notification still running on another thread; using the
  // provider after this point is the owner's error.
  CLockScope scope(m_lock);
}

void CEventProvider::AddListener(ICommand* listener)
{
  if (listener == nullptr)
    return;
  CLockScope scope(m_lock);
  m_listeners.Append(listener);
}

void CEventProvider::AddListener(ICommand& listener)
{
  AddListener(&listener);
}

void CEventProvider::RemoveListener(ICommand*& listener, bool deleteIt)
{
  if (listener == nullptr)
    return;
  CLockScope scope(m_lock);
  if (!deleteIt)
  {
    m_listeners.RemoveFirst(listener);
    return;
  }
  // Every entry goes before the delete; one left behind would make a later Notify run a freed
  // listener.
  m_listeners.RemoveAll(listener);
  delete listener;
  listener = nullptr;
}

void CEventProvider::RemoveListener(ICommand* listener)
{
  // Binds to this by-value parameter, so the caller's own pointer is never changed.
  RemoveListener(listener, false);
}

void CEventProvider::Notify()
{
  CLockScope scope(m_lock);
  if (!m_enabled)
    return;
  m_listeners.Walk(true, [](ICommand* listener) { listener->Execute(); });
}

void CEventProvider::EnableNotifications(bool enable)
{
  CLockScope scope(m_lock);
  m_enabled = enable;
}

} // namespace Korva::Core

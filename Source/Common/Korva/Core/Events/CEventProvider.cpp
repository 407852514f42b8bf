#include "Korva/Core/Events/CEventProvider.h"

#include "Korva/Core/Locks/CScopedLock.h"

namespace Korva::Core {

CEventProvider::CEventProvider(ILock* lock) : m_lock(lock) {}

CEventProvider::~CEventProvider()
{
  // Waits for a notification still running on another thread; using the
  // provider after this point is the owner's error.
  CScopedLock scope(m_lock);
}

void CEventProvider::AddListener(ICommand* listener)
{
  if (listener == nullptr)
    return;
  CScopedLock scope(m_lock);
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
  CScopedLock scope(m_lock);
  m_listeners.Remove(listener, deleteIt);
}

void CEventProvider::RemoveListener(ICommand* listener)
{
  RemoveListener(listener, false);
}

void CEventProvider::Notify()
{
  CScopedLock scope(m_lock);
  // A walk of no listener would still note itself in the list and leave
  // again, a store to the owner's memory for each of the many events nobody
  // hears (a widget's invalidation in a frame of hundreds); with nothing
  // listed, no walk runs that it could end.
  if (!m_enabled || m_listeners.IsEmpty())
    return;
  m_listeners.Walk(true, [](ICommand* listener) { listener->Execute(); });
}

void CEventProvider::EnableNotifications(bool enable)
{
  CScopedLock scope(m_lock);
  m_enabled = enable;
}

bool CEventProvider::HasListeners() const
{
  CScopedLock scope(m_lock);
  return !m_listeners.IsEmpty();
}

} // namespace Korva::Core

/*
 * Relays a source's notifications to the wrapper's own listeners by registering m_forwarder, a
 * command that calls Notify on the wrapper, with that source. SetSource moves the registration
 * under the wrapper's lock.
 */
#include "Korva/Core/CEventProviderWrapper.h"

namespace Korva::Core {

namespace {
// Holds the wrapper's lock, when it has one, for one operation.
class CSourceLock
{
public:
  explicit CSourceLock(ILock* lock) : m_lock(lock)
  {
    if (m_lock != nullptr)
      m_lock->Lock();
  }
  CSourceLock(const CSourceLock&) = delete;
  CSourceLock& operator=(const CSourceLock&) = delete;
  ~CSourceLock()
  {
    if (m_lock != nullptr)
      m_lock->Unlock();
  }

private:
  ILock* m_lock;
};
} // namespace

CEventProviderWrapper::CEventProviderWrapper(ILock* lock)
    : CEventProvider(lock), m_lock(lock), m_forwarder(this, &CEventProviderWrapper::Notify)
{}

CEventProviderWrapper::~CEventProviderWrapper()
{
  // Has to run here, while m_forwarder still exists; the source would otherwise keep a pointer to
  // a destroyed command.
  SetSource(nullptr);
}

void CEventProviderWrapper::SetSource(IEventProvider* source)
{
  CSourceLock scope(m_lock);
  if (source == m_source)
    return;
  if (m_source != nullptr)
    m_source->RemoveListener(&m_forwarder);
  m_source = source;
  if (m_source != nullptr)
    m_source->AddListener(m_forwarder);
}

} // namespace Korva::Core

/*
 * Passes the notifications of one source at a time on to the wrapper's listeners, through a
 * command registered with that source.
 */
#include "Korva/Core/Events/CEventProviderWrapper.h"

#include "Korva/Core/Locks/CScopedLock.h"

namespace Korva::Core {

CEventProviderWrapper::CEventProviderWrapper(ILock* lock)
    : CEventProvider(lock), m_lock(lock), m_forwarder(this, &CEventProviderWrapper::Notify)
{}

CEventProviderWrapper::~CEventProviderWrapper()
{
  SetSource(nullptr);
}

void CEventProviderWrapper::SetSource(IEventProvider* source)
{
  CScopedLock scope(m_lock);
  // Without this exit, setting the same CEventProvider again would move the forwarder behind its
  // other listeners.
  if (source == m_source)
    return;
  if (m_source != nullptr)
    m_source->RemoveListener(&m_forwarder);
  m_source = source;
  if (m_source != nullptr)
    m_source->AddListener(m_forwarder);
}

} // namespace Korva::Core

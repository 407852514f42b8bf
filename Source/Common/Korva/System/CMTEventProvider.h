#pragma once

#include "Korva/Core/CEventProvider.h"
#include "Korva/System/CCriticalSection.h"

namespace Korva::System {

namespace Detail {

// Holds the lock in a base of its own, so that it is built before the event
// provider that uses it and destroyed after it.
class CCriticalSectionHolder
{
protected:
  CCriticalSection m_heldLock;
};

} // namespace Detail

// An event provider that owns its lock: listeners may be added, removed and
// notified from any thread, every operation serialised by the lock. As with
// every locked provider, a listener must not block on another thread while
// it runs.
class CMTEventProvider : private Detail::CCriticalSectionHolder, public Core::CEventProvider
{
public:
  CMTEventProvider() : Core::CEventProvider(&m_heldLock) {}
};

} // namespace Korva::System

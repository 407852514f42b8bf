#pragma once

#include "Korva/Core/CEventProvider.h"
#include "Korva/Core/THolder.h"
#include "Korva/System/CCriticalSection.h"

namespace Korva::System {

// An event provider that owns its lock: listeners may be added, removed and
// notified from any thread, every operation serialised by the lock. The lock
// is held in the first base, so it is built before the provider that uses it
// and destroyed after it. As with every locked provider, a listener must not
// block on another thread while it runs.
class CMTEventProvider : private Core::THolder<CCriticalSection, 0>, public Core::CEventProvider
{
public:
  CMTEventProvider() : Core::CEventProvider(&m_held) {}
};

} // namespace Korva::System

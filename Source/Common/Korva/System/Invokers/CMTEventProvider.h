#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Lifetime/THolder.h"
#include "Korva/System/Locks/CCriticalSection.h"

namespace Korva::System {

// The lock of a multi-thread event provider, waited for also inside the
// realtime scope: the plug-in framework still raises value events inside
// blocks (its output parameter copies, parameters that MIDI moves), and
// each notification takes the provider's lock. Once those
// events are held back to the timer, as the state events are, the debug
// check of the realtime scope can cover these locks too and this goes.
class CEventProviderLock : public CCriticalSection
{
public:
  void Lock() override KORVA_ACQUIRE() { LockInRealtimeScope(); }
};

// An event provider that owns its lock: listeners may be added, removed and
// notified from any thread, every operation serialised by the lock. The lock
// is held in the first base, so it is built before the provider that uses it
// and destroyed after it. As with every locked provider, a listener must not
// block on another thread while it runs.
class CMTEventProvider : private Core::THolder<CEventProviderLock, 0>, public Core::CEventProvider
{
public:
  CMTEventProvider() : Core::CEventProvider(&m_held) {}
};

} // namespace Korva::System

#pragma once

#include "Korva/Core/Locks/ILock.h"

namespace Korva::Core {

// A lock that can also be tried without waiting; realtime code uses TryLock
// and skips the guarded work when the lock is busy.
class KORVA_CAPABILITY("mutex") ITryLock : public virtual ILock
{
public:
  // True when the lock was taken; never waits.
  virtual bool TryLock() KORVA_TRY_ACQUIRE(true) = 0;
};

} // namespace Korva::Core

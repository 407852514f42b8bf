#pragma once

#include "Korva/Core/ILock.h"

namespace Korva::Core {

// A lock that can also be tried without waiting; realtime code uses TryLock
// and skips the guarded work when the lock is busy.
class ITryLock : public virtual ILock
{
public:
  // True when the lock was taken; never waits.
  virtual bool TryLock() = 0;
};

} // namespace Korva::Core

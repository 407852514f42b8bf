#pragma once

#include "Korva/Core/Locks/ThreadAnnotations.h"

namespace Korva::Core {

// A lock that callers take and release in pairs. Implementations decide
// whether the same thread may take it again while holding it. A capability
// for clang's thread-safety analysis: fields may name it in
// KORVA_GUARDED_BY.
class KORVA_CAPABILITY("mutex") ILock
{
public:
  virtual void Lock() KORVA_ACQUIRE() = 0;
  virtual void Unlock() KORVA_RELEASE() = 0;
  virtual ~ILock() = default;
};

} // namespace Korva::Core

#pragma once

namespace Korva::Core {

// A lock that callers take and release in pairs. Implementations decide
// whether the same thread may take it again while holding it.
class ILock
{
public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual ~ILock() = default;
};

} // namespace Korva::Core

#pragma once

namespace Korva::Runtime {
// Creates objects of one or more classes by class id and interface id (both
// GUID texts in braces). The result is the new object seen through the
// interface whose id was asked for, or null; the caller owns it.
class IObjectFactory
{
public:
  virtual void* CreateObject(const char* classId, const char* interfaceId) = 0;
  virtual ~IObjectFactory() = default;
};
} // namespace Korva::Runtime

#pragma once

namespace Korva::Runtime {
// An object whose interfaces are found at run time by interface id. The
// result is the object seen through the interface asked for, or null; callers
// that know the type pass TTypeInfo<T>::GetInstance().GetTypeId().
class IDynamicObject
{
public:
  static const char* GetInterfaceId() { return "{D8677D56-C42F-4831-BB39-F0F1036244A9}"; }
  static const char* GetInterfaceName() { return "Runtime::IDynamicObject"; }

  virtual const void* GetInterface(const char* interfaceId) const = 0;
  virtual void* GetInterface(const char* interfaceId) = 0;
  virtual ~IDynamicObject() = default;
};
} // namespace Korva::Runtime

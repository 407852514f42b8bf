#pragma once

#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Runtime/IObjectFactory.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <cstring>

namespace Korva::Runtime {
// The factory of one class T seen through one interface I. It is stateless:
// the ids come from the traits, so one static instance serves the process.
// A class exposed through two interfaces has two factories.
template <class T, class I>
class TObjectFactory : public virtual IObjectFactory
{
public:
  static const char* GetClassIdText() { return TClassTraits<T>::GetClassId(); }
  static const char* GetInterfaceIdText() { return TInterfaceTraits<I>::GetInterfaceId(); }

  // A new default-constructed T (a zero value for the primitive types) when
  // both ids are exactly this factory's, otherwise null. Creation is a
  // boundary: a constructor that throws (out of memory included) gives null.
  void* CreateObject(const char* classId, const char* interfaceId) override
  {
    if (!SameText(classId, GetClassIdText()) || !SameText(interfaceId, GetInterfaceIdText()))
      return nullptr;
    try
    {
      I* object = new T();
      return object;
    }
    catch (...)
    {
      return nullptr;
    }
  }

  ~TObjectFactory() override = default;

  // Deletes an object made by this factory, seen through I. A foreign
  // interface id deletes nothing and returns false.
  virtual bool DestroyObject(const char* interfaceId, void* object)
  {
    if (!SameText(interfaceId, GetInterfaceIdText()))
      return false;
    delete static_cast<I*>(object);
    return true;
  }

private:
  static bool SameText(const char* left, const char* right)
  {
    return left != nullptr && right != nullptr && std::strcmp(left, right) == 0;
  }
};

// Registers the one static factory of T seen through I, the way classes are
// registered at load time:
//     static const bool s_registered = RegisterStaticObjectFactory<CClass, IInterface>();
// True when the pair was free; a class seen through two interfaces registers
// twice, once per interface.
template <class T, class I>
bool RegisterStaticObjectFactory()
{
  static TObjectFactory<T, I> factory;
  return RegisterObjectFactory(factory.GetClassIdText(), factory.GetInterfaceIdText(), &factory);
}
} // namespace Korva::Runtime

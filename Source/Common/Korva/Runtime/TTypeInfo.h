#pragma once

#include "Korva/Runtime/IRTTypeInfo.h"
#include "Korva/Runtime/TInterfaceTraits.h"

namespace Korva::Runtime {
// The type record of interface T, so that callers can ask a dynamic object for
// T without spelling its id. One stateless instance per T, made on first use.
template <class T>
class TTypeInfo : public virtual IRTTypeInfo
{
public:
  const char* GetTypeName() const override { return TInterfaceTraits<T>::GetInterfaceName(); }
  const char* GetTypeId() const override { return TInterfaceTraits<T>::GetInterfaceId(); }

  static const TTypeInfo& GetInstance()
  {
    static const TTypeInfo instance;
    return instance;
  }
};
} // namespace Korva::Runtime

#pragma once

#include "Korva/DataModel/DataModelIds.h"
#include "Korva/Runtime/IDynamicObject.h"
#include "Korva/Serialization/Serializers/ITypeSerializable.h"

namespace Korva::DataModel::Objects {
// The value of a custom property: an object of any kind (a hosted plug-in, an
// audio file, a DSP state) that answers its facets by interface id, copies and
// compares itself, and is saved in the typed-object form under its class id.
class IDynamicPropertyValue : public virtual Runtime::IDynamicObject, public virtual Serialization::ITypeSerializable
{
public:
  // Defined beside the registration of the empty value, so that every program
  // that loads a value by this id links that registration.
  static const char* GetInterfaceId();
  static const char* GetInterfaceName() { return "IDynamicPropertyValue"; }

  const void* GetInterface(const char* interfaceId) const override = 0;
  void* GetInterface(const char* interfaceId) override = 0;
  // A new equal value owned by the caller.
  virtual IDynamicPropertyValue* Clone() const = 0;
  virtual bool IsEqual(const IDynamicPropertyValue& other) const = 0;
  const char* GetTypeId() const override = 0;
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override = 0;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override = 0;
};
} // namespace Korva::DataModel::Objects

#pragma once

#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

namespace Korva::DataModel::Objects {
// The value that holds nothing: the default of a custom property until a real
// one is set. It is created by class id, so saved data naming it reads back.
class CEmptyDynamicPropertyValue : public virtual IDynamicPropertyValue
{
public:
  static const char* GetClassId() { return Ids::kCEmptyDynamicPropertyValue; }

  // This object when asked for its own class id, else null.
  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  IDynamicPropertyValue* Clone() const override { return new CEmptyDynamicPropertyValue(); }
  // True when the other is an empty value too.
  bool IsEqual(const IDynamicPropertyValue& other) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};
} // namespace Korva::DataModel::Objects

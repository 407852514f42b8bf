#pragma once

#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"

#include <memory>

namespace Korva::Serialization {
class CXmlDataObject;
} // namespace Korva::Serialization

namespace Korva::Audio::Plugin {
// A snapshot of a DSP core's internal state, held as an XML data object so
// that it can be copied, compared, saved and set back like any custom
// property value. Its facets are the data object itself: as a write stream
// (the snapshot is taken into it) and as a read stream (the core is restored
// from it).
class CDSPStatePropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                               public virtual Serialization::IDeSerialize
{
public:
  static const char* GetClassId() { return "{05F50BE1-02C8-48A6-9340-CF3D48BBF570}"; }
  static constexpr const char* kWriteStreamId = "{CD005E7F-EAE4-446C-9C58-0792258FEE3A}";
  static constexpr const char* kReadStreamId = "{1DADCCFF-B8D2-4C7D-9AAD-952FAAA2269E}";

  CDSPStatePropertyValue();
  CDSPStatePropertyValue(const CDSPStatePropertyValue& other);
  CDSPStatePropertyValue& operator=(const CDSPStatePropertyValue&) = delete;
  ~CDSPStatePropertyValue() override;

  // The data object as an IWriteDataStream for kWriteStreamId, else null.
  const void* GetInterface(const char* interfaceId) const override;
  // The data object as an IReadDataStream for kReadStreamId, else null.
  void* GetInterface(const char* interfaceId) override;
  IDynamicPropertyValue* Clone() const override { return new CDSPStatePropertyValue(*this); }
  // Never equal: every set of a snapshot is a change.
  bool IsEqual(const IDynamicPropertyValue&) const override { return false; }
  const char* GetTypeId() const override { return GetClassId(); }
  // One key, "data": the snapshot's XML text ("" when it cannot be printed).
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // A "data" text that is not a document fails and keeps the snapshot.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  Serialization::CXmlDataObject& GetData() { return *m_data; }

private:
  std::unique_ptr<Serialization::CXmlDataObject> m_data;
};
} // namespace Korva::Audio::Plugin

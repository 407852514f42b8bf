#pragma once

#include "Korva/AppEngine/ModelActions/PCA/CPCAInterpolationMap.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCAModel.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

namespace Korva::AppEngine::ModelActions {
// The custom property value that carries one principal component analysis:
// the table of items by variables, its decomposition and the 2-D
// interpolation map over its first two components. Only the table is saved;
// the decomposition and the map are rebuilt whenever a value is copied or
// read.
//
// Saved form: "variables_count" and "values_count" (64-bit integers: the
// columns and the rows) and "binary_data", the cells as little-endian IEEE
// doubles column by column (every item's variable 0 first). A read checks
// the counts against the caps of CPCAModel and the block against the counts,
// and takes only finite cells; a stream that fails the check leaves the
// value as it was and reads false.
//
// Used by one thread at a time.
class CPCADataPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  static const char* GetClassId() { return "{8A0BC79F-ADAB-4435-9537-FBEF9CBB138C}"; }

  CPCADataPropertyValue();
  CPCADataPropertyValue(const CPCADataPropertyValue& other);
  CPCADataPropertyValue& operator=(const CPCADataPropertyValue&) = delete;
  ~CPCADataPropertyValue() override = default;

  // This value for its own class id, else null.
  const void* GetInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  IDynamicPropertyValue* Clone() const override { return new CPCADataPropertyValue(*this); }
  // Equal tables (sizes and cells; NaN equals nothing); the decomposition
  // does not count.
  bool IsEqual(const IDynamicPropertyValue& other) const override;
  const char* GetTypeId() const override { return GetClassId(); }
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  CPCAModel& GetModel() { return m_model; }
  const CPCAModel& GetModel() const { return m_model; }
  const CPCAInterpolationMap& GetMap() const { return m_map; }
  // Decomposes the model when needed and rebuilds the map.
  void Update();

private:
  CPCAModel m_model;
  CPCAInterpolationMap m_map{m_model};
};
} // namespace Korva::AppEngine::ModelActions

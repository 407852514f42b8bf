#pragma once

#include "Korva/DataModel/IDataModelPersistencyPolicy.h"
#include "Korva/DataModel/IObjectsGroup.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

namespace Korva::DataModel {
// The value writer of an objects group: one object holding each member's
// value under its alias, as the persistency policy (may be null) lets it.
class CObjectsGroupContentValueSerializer : public virtual Serialization::IValueSerialize
{
public:
  CObjectsGroupContentValueSerializer(const IConstObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
      : m_group(group), m_policy(policy)
  {}
  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override;

private:
  const IConstObjectsGroup& m_group;
  const IDataModelPersistencyPolicy* m_policy;
};

// The value reader and writer of a writable objects group. A stream without
// the group's object still reads every member, from an empty level, so each
// member applies its own rule for a missing value (its default in a complete
// stream, unchanged in an incremental one).
class CObjectsGroupContentValueDeSerializer : public CObjectsGroupContentValueSerializer,
                                              public virtual Serialization::IValueSerializable
{
public:
  CObjectsGroupContentValueDeSerializer(IObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
      : CObjectsGroupContentValueSerializer(group, policy), m_group(group), m_policy(policy)
  {}
  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override;

private:
  IObjectsGroup& m_group;
  const IDataModelPersistencyPolicy* m_policy;
};
} // namespace Korva::DataModel

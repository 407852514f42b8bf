#include "Korva/DataModel/Exposure/CObjectsGroupContentValueSerializer.h"

#include "Korva/DataModel/CObjectsGroup.h"
#include "Korva/DataModel/Exposure/MissingValueRule.h"
#include "Korva/Serialization/DataObjects/CEmptyDataObject.h"

namespace Korva::DataModel {
bool CObjectsGroupContentValueSerializer::SerializeValue(Serialization::IWriteDataHolder& holder) const
{
  return holder.WriteObject(CObjectsGroupContentSerializer(m_group, m_policy));
}

bool CObjectsGroupContentValueDeSerializer::DeSerializeValue(const Serialization::IReadDataHolder& holder)
{
  CObjectsGroupContentDeSerializer content(m_group, m_policy);
  const bool read = holder.ReadObject(content);
  if (content.WasCalled())
    return read;
  const Serialization::CEmptyDataObject empty(holder.IsIncremental(), holder.GetContext());
  (void)content.DeSerializeFrom(empty);
  return MissingValueReadResult(holder, m_group.GetInfo());
}
} // namespace Korva::DataModel

#include "Korva/DataModel/Exposure/MissingValueRule.h"

#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"

namespace Korva::DataModel {
bool MissingValueReadResult(const Serialization::IReadDataHolder& holder, const IConstObjectInfo& info)
{
  if (holder.IsIncremental())
    return true;
  const auto* context = static_cast<const Containers::IConstNamedAttributes*>(holder.GetContext());
  bool skipWhenDefault = false;
  return CDataModelPersistencyPolicy::GetInstance().CanSaveObject(context, &info, &skipWhenDefault) &&
         skipWhenDefault;
}
} // namespace Korva::DataModel

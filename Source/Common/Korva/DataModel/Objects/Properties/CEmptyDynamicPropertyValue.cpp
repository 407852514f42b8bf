/*
 * Identifies the empty value by its class id alone, makes it creatable through the object factory
 * during static initialization, and supplies the interface id that the dynamic values share.
 */
#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"

#include "Korva/Runtime/TObjectFactory.h"

#include <cstring>

namespace Korva::DataModel::Objects {
namespace {
bool IsOwnClassId(const char* interfaceId)
{
  return interfaceId != nullptr && std::strcmp(interfaceId, CEmptyDynamicPropertyValue::GetClassId()) == 0;
}

[[maybe_unused]] const bool s_registered =
    Runtime::RegisterStaticObjectFactory<CEmptyDynamicPropertyValue, IDynamicPropertyValue>();
} // namespace

const char* IDynamicPropertyValue::GetInterfaceId()
{
  return Ids::kIDynamicPropertyValue;
}

const void* CEmptyDynamicPropertyValue::GetInterface(const char* interfaceId) const
{
  return IsOwnClassId(interfaceId) ? this : nullptr;
}

void* CEmptyDynamicPropertyValue::GetInterface(const char* interfaceId)
{
  return IsOwnClassId(interfaceId) ? this : nullptr;
}

bool CEmptyDynamicPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
  // Asks the other value for this class id instead of casting; the answer is only tested against
  // null.
  return other.GetInterface(GetClassId()) != nullptr;
}
} // namespace Korva::DataModel::Objects

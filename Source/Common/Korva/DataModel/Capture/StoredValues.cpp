/*
 * Lets a custom property be read by reference even when no value is held.
 */
#include "Korva/DataModel/Capture/StoredValues.h"

#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"

namespace Korva::DataModel {
const Objects::IDynamicPropertyValue& TStoredValue<Objects::IConstCustomPropertyInfo>::Get() const
{
  // Shared by all instances and built on first use.
  static const Objects::CEmptyDynamicPropertyValue s_empty;
  if (m_value != nullptr)
    return *m_value;
  return s_empty;
}
} // namespace Korva::DataModel

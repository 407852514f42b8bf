#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

namespace Korva::DataModel::Objects {
// True when the property holds its info's default value, by the value type's
// own comparison.
inline bool IsDefaultValue(const IConstCaptureCustomProperty& property)
{
  return property.GetValue().IsEqual(property.GetInfo().GetDefaultValue());
}
} // namespace Korva::DataModel::Objects

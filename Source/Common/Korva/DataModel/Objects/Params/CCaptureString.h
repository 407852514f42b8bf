#pragma once

#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/DataModel/Capture/TCaptureObject.h"

namespace Korva::DataModel::Objects {
// The stored text: an owned copy, compared by bytes. Built with null it holds
// "", while a later SetValue with null stores null.
class CCaptureString : public TCaptureObject<IConstStringInfo, CStringInfo>
{
public:
  explicit CCaptureString(const char* text = nullptr) { SetValueUnclamped(text != nullptr ? text : ""); }
};
} // namespace Korva::DataModel::Objects

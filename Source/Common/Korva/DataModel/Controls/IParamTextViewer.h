#pragma once

#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

namespace Korva::DataModel::Controls {
// A parameter shown as text; the value changed event tells that the text
// changed.
class IParamTextViewer : public virtual Core::TIConstValue<const char*>, public virtual Core::IDisconnect
{
public:
  virtual IConstCaptureParam* GetParam() const = 0;
};

// A parameter shown as text that the user can type into.
class IParamTextControl : public virtual IParamTextViewer, public virtual TICaptureValue<const char*>
{};
} // namespace Korva::DataModel::Controls

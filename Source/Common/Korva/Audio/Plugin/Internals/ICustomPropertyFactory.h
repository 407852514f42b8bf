#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"

namespace Korva::Audio::Plugin {

// Makes the custom property that exposes a plug-in's DSP state; the caller
// owns the new object.
class ICustomPropertyFactory
{
public:
  virtual DataModel::ICaptureCustomProperty* CreateCustomProperty() = 0;
  virtual ~ICustomPropertyFactory() = default;
};

} // namespace Korva::Audio::Plugin

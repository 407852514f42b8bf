#pragma once

#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

namespace Korva::DataModel::Objects {
// Writes a custom property value to a file; found by the file's extension.
class IDynamicPropertyValueSaver
{
public:
  static const char* GetInterfaceId() { return "{07868611-591A-4A07-8231-FCC096AFD03C}"; }
  static const char* GetInterfaceName() { return "IDynamicPropertyValueSaver"; }

  // True when the file was written.
  virtual bool Save(const IDynamicPropertyValue& value, const char* path) = 0;
  virtual ~IDynamicPropertyValueSaver() = default;
};
} // namespace Korva::DataModel::Objects

#pragma once

#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::DataModel::Objects {
// Makes a custom property value from a file (an audio file, for instance).
// The custom-property file loader finds one by the file's extension.
class IDynamicPropertyValueLoader
{
public:
  static const char* GetInterfaceId() { return "{B65A11D7-5588-436B-9418-4E0C965068B1}"; }
  static const char* GetInterfaceName() { return "IDynamicPropertyValueLoader"; }

  // A new value owned by the caller, or null when the file gives none.
  virtual IDynamicPropertyValue* Load(const char* path) = 0;
  // Where Load writes why a file gave no value (a plug-in module that did
  // not load, say), besides what it shows the user; null for nowhere. The
  // log must outlive the loads. A loader with nothing to say ignores it.
  virtual void SetMessageLog(Core::IMessageLog* log) { (void)log; }
  virtual ~IDynamicPropertyValueLoader() = default;
};
} // namespace Korva::DataModel::Objects

#pragma once

#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
// The dictionary in which a model's objects are found by identifier: skins,
// scripts, actions and the state persistence look their objects up here.
class IConstAppObjectsDictionary : public virtual Runtime::IConstDynamicObjectsDictionary
{
public:
  // Where duplicate identifiers are reported; null when nothing is.
  virtual Core::IMessageLog* GetMessageLog() const = 0;
};

class IAppObjectsDictionary : public virtual IConstAppObjectsDictionary,
                              public virtual Runtime::IDynamicObjectsDictionary
{
public:
  // Answers the previous log; null stops the reports.
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  // Takes the entry out without destroying its object; owned receives 1
  // when the dictionary owned it (the caller now does), 0 otherwise. Null for
  // a null or unknown identifier.
  virtual Runtime::IDynamicObject* DetachObject(const char* id, int* owned) = 0;
};
} // namespace Korva::AppEngine

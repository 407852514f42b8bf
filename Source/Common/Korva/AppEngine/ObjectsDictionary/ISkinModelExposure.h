#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::AppEngine {
// Which identifiers a skin model publishes: the objects its skin and scripts
// refer to and those declared exposed or persistent. Adders of model objects
// take it as a filter (null passes everything).
class ISkinModelExposure
{
public:
  // An identifier or a pattern.
  virtual void Add(const char* id) = 0;
  virtual bool IsExposed(const char* id) const = 0;
  // Hands every stored identifier and pattern to the callback. A text that
  // begins with from and "." is handed on with that prefix replaced by to
  // (with to null, by nothing); a null or empty from hands everything on as
  // stored.
  virtual void ForEach(Core::TIArgCommand<const char*>& callback, const char* from, const char* to) const = 0;
  virtual ~ISkinModelExposure() = default;
};
} // namespace Korva::AppEngine

#pragma once

#include "Korva/Containers/IConstNamedAttributes.h"

namespace Korva::Containers {
class INamedAttributes : public virtual IConstNamedAttributes
{
public:
  // A null or empty name does nothing; the value is copied (null stays null).
  virtual void SetValue(const char* name, const char* value) = 0;
  virtual void RemoveValue(const char* name) = 0;
  virtual void Clear() = 0;
};
} // namespace Korva::Containers

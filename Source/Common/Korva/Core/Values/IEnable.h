/*
 * Splits an on/off switch into an observable read-only interface and one adding the setter, so
 * observers can be given only the first.
 */
#pragma once

#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Core {

class IConstEnable
{
public:
  virtual bool IsEnabled() const = 0;
  virtual IEventProvider& GetEnabledChangedEvent() = 0;
  virtual ~IConstEnable() = default;
};

class IEnable : public virtual IConstEnable
{
public:
  virtual void SetEnabled(bool enabled) = 0;
};

} // namespace Korva::Core

#pragma once

#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Core {

// A read-only observable value: its changed event fires when the value changes.
template <typename T>
class TIConstValue : public virtual IValueChangedEventProvider
{
public:
  IEventProvider& GetValueChangedEvent() override = 0;
  ~TIConstValue() override = default;
  virtual T GetValue() const = 0;
};

template <typename T>
class TIValue : public virtual TIConstValue<T>
{
public:
  virtual void SetValue(T value) = 0;
};

} // namespace Korva::Core

#pragma once

#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Core {

// A value that is never lent out: a reader gets a fresh copy. Created is
// what CreateValue hands out (the caller owns it), Argument what SetValue
// takes.
template <class Created>
class TIConstValueFactory : public virtual IValueChangedEventProvider
{
public:
  ~TIConstValueFactory() override = default;
  virtual Created CreateValue() const = 0;
};

template <class Created, class Argument>
class TIValueFactory : public virtual TIConstValueFactory<Created>
{
public:
  virtual void SetValue(Argument value) = 0;
};

} // namespace Korva::Core

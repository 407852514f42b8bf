/*
 * Adds a writable GetCurrent; the using declaration keeps the const overload visible beside it.
 */
#pragma once

#include "Korva/Containers/IConstIterator.h"

namespace Korva::Containers {

template <class I>
class IIterator : public virtual IConstIterator<I>
{
public:
  ~IIterator() override = default;
  using IConstIterator<I>::GetCurrent;
  virtual I* GetCurrent() = 0;
};

} // namespace Korva::Containers

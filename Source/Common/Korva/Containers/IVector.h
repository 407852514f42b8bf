/*
 * Adds a writable GetAt; the using declaration keeps the const overload visible beside it.
 */
#pragma once

#include "Korva/Containers/IConstVector.h"

namespace Korva::Containers {

template <class I>
class IVector : public virtual IConstVector<I>
{
public:
  ~IVector() override = default;
  using IConstVector<I>::GetAt;
  virtual I* GetAt(int index) = 0;
};

} // namespace Korva::Containers

#pragma once

#include "Korva/Containers/IIterator.h"

namespace Korva::Containers {

// An iterator that can also walk backwards: Last positions on the last
// element (done when there is none); Previous from the first element makes
// the iterator done.
template <class I>
class I2WaysIterator : public virtual IIterator<I>
{
public:
  ~I2WaysIterator() override = default;
  virtual void Last() = 0;
  virtual void Previous() = 0;
};

} // namespace Korva::Containers

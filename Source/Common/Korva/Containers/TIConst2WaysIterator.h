#pragma once

#include "Korva/Containers/IConstIterator.h"

namespace Korva::Containers {

// The read-only form of I2WaysIterator.
template <class I>
class TIConst2WaysIterator : public virtual IConstIterator<I>
{
public:
  ~TIConst2WaysIterator() override = default;
  virtual void Last() = 0;
  virtual void Previous() = 0;
};

} // namespace Korva::Containers

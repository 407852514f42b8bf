#pragma once

#include "Korva/Containers/IConstCount.h"

namespace Korva::Containers {

// Indexed read access to objects seen through their interface I. Indices are
// not tested: callers pass 0 to GetCount() - 1.
template <class I>
class IConstVector : public virtual IConstCount
{
public:
  ~IConstVector() override = default;
  virtual const I* GetAt(int index) const = 0;
};

} // namespace Korva::Containers

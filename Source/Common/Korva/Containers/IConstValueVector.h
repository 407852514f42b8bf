#pragma once

#include "Korva/Containers/IConstCount.h"

namespace Korva::Containers {

// Indexed read access to values of type V (numbers, texts, references).
// Indices are not tested.
template <class V>
class IConstValueVector : public virtual IConstCount
{
public:
  ~IConstValueVector() override = default;
  virtual V GetValue(int index) const = 0;
};

} // namespace Korva::Containers

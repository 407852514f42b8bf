/*
 * Adds resizing through SetCount to the read-only count interface.
 */
#pragma once

#include "Korva/Containers/IConstCount.h"

namespace Korva::Containers {

class ICount : public virtual IConstCount
{
public:
  ~ICount() override = default;
  virtual void SetCount(int count) = 0;
};

} // namespace Korva::Containers

/*
 * Joins indexed reading with SetValue and SetCount; virtual inheritance leaves both bases sharing
 * one IConstCount.
 */
#pragma once

#include "Korva/Containers/ICount.h"
#include "Korva/Containers/IConstValueVector.h"

namespace Korva::Containers {

template <class V>
class IValueVector : public virtual IConstValueVector<V>, public virtual ICount
{
public:
  ~IValueVector() override = default;
  virtual void SetValue(int index, V value) = 0;
};

} // namespace Korva::Containers

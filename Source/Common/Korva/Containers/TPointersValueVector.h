#pragma once

#include "Korva/Containers/IConstValueVector.h"
#include "Korva/Core/Buffers/TDynamicVector.h"

namespace Korva::Containers {

// A read-only value vector over pointers that its owner writes: value i is
// the object the i-th pointer points to, read as Ref. The objects are not
// owned. The pointer vector grows by one and keeps its contents.
template <class T, class Ref = const T&>
class TPointersValueVector : public virtual IConstValueVector<Ref>
{
public:
  using Pointers = Core::TDynamicVector<T*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  ~TPointersValueVector() override = default;

  int GetCount() const override { return m_pointers.GetCount(); }
  Ref GetValue(int index) const override { return *m_pointers[index]; }

  Pointers& GetPointers() { return m_pointers; }
  const Pointers& GetPointers() const { return m_pointers; }

private:
  Pointers m_pointers;
};

} // namespace Korva::Containers

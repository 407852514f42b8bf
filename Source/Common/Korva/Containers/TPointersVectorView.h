#pragma once

#include "Korva/Containers/IVector.h"

#include <memory>
#include <vector>

namespace Korva::Containers {

// A std::vector of pointers, plain or owning (std::unique_ptr,
// std::shared_ptr), seen as a read-only vector interface of I. Built
// without a vector the view holds its own (items); built with one it looks
// at that one, which must outlive it. Null elements stay null; no bounds
// are tested.
template <class I, class Pointer>
class TConstPointersVectorView : public virtual IConstVector<I>
{
public:
  TConstPointersVectorView() = default;
  explicit TConstPointersVectorView(std::vector<Pointer>& source) : m_source(&source) {}
  TConstPointersVectorView(const TConstPointersVectorView&) = delete;
  TConstPointersVectorView& operator=(const TConstPointersVectorView&) = delete;
  ~TConstPointersVectorView() override = default;

  int GetCount() const override { return static_cast<int>(m_source->size()); }
  const I* GetAt(int index) const override { return std::to_address((*m_source)[static_cast<size_t>(index)]); }

  // The view's own vector, unused when it looks at another.
  std::vector<Pointer> items;

protected:
  std::vector<Pointer>* m_source = &items;
};

// The same view, writable: elements are handed out as I*.
template <class I, class Pointer>
class TPointersVectorView : public TConstPointersVectorView<I, Pointer>, public virtual IVector<I>
{
public:
  using TConstPointersVectorView<I, Pointer>::TConstPointersVectorView;
  using TConstPointersVectorView<I, Pointer>::GetAt;
  I* GetAt(int index) override { return std::to_address((*this->m_source)[static_cast<size_t>(index)]); }
};

} // namespace Korva::Containers

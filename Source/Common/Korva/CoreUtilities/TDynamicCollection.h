#pragma once

#include "Korva/Containers/IConstVector.h"
#include "Korva/Containers/IVector.h"
#include "Korva/Core/Buffers/TDynamicVector.h"

#include <type_traits>

namespace Korva::CoreUtilities {

// A vector of Item objects held by value and exposed through the vector
// interface VectorI (IVector<I> or IConstVector<I>): element i is item i seen
// as I. The owner adds and removes items through the vector (SetSize, then
// fill in the new items); destroying the collection destroys the items. The
// collection copies when its vector does (TDynamicVector copies every item,
// TNCDynamicVector cannot be copied). Indices are not tested.
template <class Item, class I, class VectorI = Containers::IVector<I>,
          class Vector = Core::TDynamicVector<Item, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
class TDynamicCollection : public virtual VectorI
{
public:
  TDynamicCollection() = default;
  ~TDynamicCollection() override = default;

  int GetCount() const override { return m_items.GetCount(); }
  const I* GetAt(int index) const override { return &m_items[index]; }

  // Only the writable vector interface declares this one; for the read-only
  // interface it is an ordinary member, so it cannot be marked override.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  I* GetAt(int index) { return &m_items[index]; }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

  Vector& GetItems() { return m_items; }
  const Vector& GetItems() const { return m_items; }
  Item& GetItem(int index) { return m_items[index]; }
  const Item& GetItem(int index) const { return m_items[index]; }
  void SetSize(int count, bool allowShrink = true) { m_items.SetSize(count, allowShrink); }

protected:
  Vector m_items;
};

} // namespace Korva::CoreUtilities

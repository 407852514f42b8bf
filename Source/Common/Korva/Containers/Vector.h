#pragma once

#include "Korva/Containers/ICount.h"
#include "Korva/Containers/IVector.h"
#include "Korva/Containers/TClearNewSlots.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/Core/Values/TIdentityConverter.h"

namespace Korva::Containers {

// A resizable vector of Item objects (or of pointers to objects, which it
// does not own) exposed as their interface I. SetCount keeps the first items;
// a change of capacity (either way, step 1) reallocates and assigns the kept
// items into default-constructed storage.
template <class I, class Item>
class Vector : public virtual IVector<I>, public virtual ICount
{
public:
  using Items = Core::TDynamicVector<Item, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  Vector() = default;
  Vector(const Vector&) = default;
  Vector& operator=(const Vector&) = default;
  ~Vector() override = default;

  int GetCount() const override { return m_items.GetCount(); }
  void SetCount(int count) override { Detail::SetCountClearingNewSlots(m_items, count); }
  const I* GetAt(int index) const override { return Core::TIdentityConverter<I, Item>::Convert(m_items[index]); }
  I* GetAt(int index) override { return Core::TIdentityConverter<I, Item>::Convert(m_items[index]); }

  Item& operator[](int index) { return m_items[index]; }
  const Item& operator[](int index) const { return m_items[index]; }

  Items& GetItems() { return m_items; }
  const Items& GetItems() const { return m_items; }

private:
  Items m_items;
};

} // namespace Korva::Containers

#pragma once

#include <algorithm>
#include <type_traits>

namespace Korva::Containers::Detail {

// Resizes a dynamic vector and, when that gave it new storage, empties the
// slots past the kept items: the vector leaves plain slots (numbers,
// pointers) uninitialised, while the collections promise empty new slots
// (zero, null). Growth within the capacity keeps what the slots held.
template <class Items>
void SetCountClearingNewSlots(Items& items, int count)
{
  using Item = typename Items::ElementType;
  const int oldCount = items.GetCount();
  const int oldCapacity = items.GetCapacity();
  items.SetSize(count, true);
  if constexpr (std::is_trivially_default_constructible_v<Item>)
  {
    if (items.GetCapacity() != oldCapacity)
      for (int index = std::min(oldCount, items.GetCount()); index < items.GetCapacity(); ++index)
        items[index] = Item();
  }
}

} // namespace Korva::Containers::Detail

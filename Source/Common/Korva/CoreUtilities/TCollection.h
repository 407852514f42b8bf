#pragma once

#include "Korva/Containers/IConstVector.h"
#include "Korva/Containers/IVector.h"

#include <algorithm>

namespace Korva::CoreUtilities {

// An owning array of Item pointers exposed through the vector interface
// VectorI (IVector<I> or IConstVector<I>). Slots may be empty (null); every
// item still held is deleted with the collection, through its virtual
// destructor. Indices are not tested.
template <class Item, class I, class VectorI = Containers::IConstVector<I>>
class TCollection : public virtual VectorI
{
public:
  TCollection() = default;
  explicit TCollection(int count) { SetCount(count); }
  // count items: copies of source[0 .. count), or default items without a
  // source. A count of 0 allocates nothing.
  TCollection(int count, const Item* source)
  {
    SetCount(count);
    for (int index = 0; index < m_count; ++index)
      m_items[index] = source != nullptr ? new Item(source[index]) : new Item();
  }
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  ~TCollection() override
  {
    DeleteItems(0, m_count);
    delete[] m_items;
  }

  int GetCount() const override { return m_count; }
  const I* GetAt(int index) const override { return m_items[index]; }
  I* GetAt(int index) { return m_items[index]; }

  // Existing items up to the new count are kept, new slots are empty and
  // items beyond it are deleted.
  void SetCount(int count)
  {
    count = std::max(count, 0);
    if (count == m_count)
      return;
    Item** items = count > 0 ? new Item*[count]() : nullptr;
    const int kept = std::min(count, m_count);
    for (int index = 0; index < kept; ++index)
      items[index] = m_items[index];
    DeleteItems(kept, m_count);
    delete[] m_items;
    m_items = items;
    m_count = count;
  }

  // Takes ownership of item (may be null); the item held before is deleted.
  void SetItem(int index, Item* item)
  {
    if (m_items[index] != item)
      delete m_items[index];
    m_items[index] = item;
  }
  Item* GetItem(int index) const { return m_items[index]; }

private:
  void DeleteItems(int first, int last)
  {
    for (int index = first; index < last; ++index)
      delete m_items[index];
  }

  Item** m_items = nullptr;
  int m_count = 0;
};

} // namespace Korva::CoreUtilities

/*
 * A fixed circular buffer that owns one reference per held item until the ring accepts it or the
 * destructor releases it.
 */
#include "Products/Trellion/CHeldBackValues.h"

#include "Products/Trellion/CRetiredValues.h"

#include <algorithm>

namespace PluginsFilters {

CHeldBackValues::CHeldBackValues(int capacity)
    : m_capacity(std::max(capacity, 1)), m_items(new Item*[static_cast<size_t>(m_capacity)]())
{}

CHeldBackValues::~CHeldBackValues()
{
  for (int index = 0; index < m_count; ++index)
    m_items[(m_first + index) % m_capacity]->Release();
}

bool CHeldBackValues::Hold(Item* item)
{
  if (item == nullptr)
    return true;
  if (IsFull())
    return false;
  // Wraps around: with capacity 4, first 3 and count 2, the item lands in place 1.
  m_items[(m_first + m_count) % m_capacity] = item;
  ++m_count;
  return true;
}

bool CHeldBackValues::PassInto(CRetiredValues& ring)
{
  bool moved = false;
  // A refused Push leaves the oldest item here, still owned, so order survives.
  while (m_count > 0 && ring.Push(m_items[m_first]))
  {
    m_items[m_first] = nullptr;
    m_first = (m_first + 1) % m_capacity;
    --m_count;
    moved = true;
  }
  return moved;
}

} // namespace PluginsFilters

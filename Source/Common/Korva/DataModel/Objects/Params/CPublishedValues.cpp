/*
 * Allocates the block once and fills it before the object can be shared, so relaxed stores
 * suffice; a negative count gives an empty block.
 */
#include "Korva/DataModel/Objects/Params/CPublishedValues.h"

#include <algorithm>

namespace Korva::DataModel::Objects {

CPublishedValues::CPublishedValues(int count, double initial)
    : m_count(std::max(count, 0)), m_values(std::make_unique<std::atomic<double>[]>(static_cast<std::size_t>(m_count)))
{
  for (int index = 0; index < m_count; ++index)
    m_values[static_cast<std::size_t>(index)].store(initial, std::memory_order_relaxed);
}

} // namespace Korva::DataModel::Objects

#include <Korva/Serialization/Xml/CXmlNameTable.h>

#include <utility>

namespace Korva::Serialization {
namespace {

constexpr size_t kFirstSize = 32;

} // namespace

void CXmlNameTable::Grow()
{
  std::vector<SSlot> old = std::move(m_slots);
  // Four times the size: a level of a few hundred values rehashes twice,
  // not five times.
  m_slots.assign(old.empty() ? kFirstSize : 4 * old.size(), SSlot());
  m_mask = m_slots.size() - 1;
  for (const SSlot& entry : old)
  {
    if (entry.node == kNone)
      continue;
    size_t slot = entry.hash & m_mask;
    while (m_slots[slot].node != kNone)
      slot = (slot + 1) & m_mask;
    m_slots[slot] = entry;
  }
}

void CXmlNameTable::Insert(uint32_t hash, int32_t node)
{
  // At most half full, so that probes stay short and every search ends.
  if (2 * static_cast<size_t>(m_count + 1) > m_slots.size())
    Grow();
  size_t slot = hash & m_mask;
  while (m_slots[slot].node != kNone)
    slot = (slot + 1) & m_mask;
  m_slots[slot] = {hash, node};
  ++m_count;
}

void CXmlNameTable::Erase(uint32_t hash, int32_t node)
{
  if (m_slots.empty())
    return;
  size_t slot = hash & m_mask;
  while (m_slots[slot].node != node)
  {
    if (m_slots[slot].node == kNone)
      return;
    slot = (slot + 1) & m_mask;
  }
  // Backward shift: each later entry of the run moves into the hole when
  // its home slot does not lie between the hole and itself, so no search
  // stops early at the hole.
  size_t hole = slot;
  for (size_t next = (hole + 1) & m_mask; m_slots[next].node != kNone; next = (next + 1) & m_mask)
  {
    const size_t home = m_slots[next].hash & m_mask;
    const bool homeBetween = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (homeBetween)
      continue;
    m_slots[hole] = m_slots[next];
    hole = next;
  }
  m_slots[hole] = SSlot();
  --m_count;
}

void CXmlNameTable::Clear()
{
  m_slots.clear();
  m_mask = 0;
  m_count = 0;
}

} // namespace Korva::Serialization

#include <Korva/Serialization/CXmlWriteAhead.h>

#include <Korva/Serialization/CXmlPrinter.h>

#include <algorithm>

namespace Korva::Serialization {
namespace {

// A level reused for a child keeps its table unless it grew past this: a
// huge level once written does not make every later child clear it.
constexpr size_t kKeptSlots = 1024;

} // namespace

bool CXmlWriteAhead::CHashSet::Insert(uint32_t hash)
{
  hash = hash != 0 ? hash : 1;
  if (2 * (m_count + 1) > m_slots.size())
    Grow();
  const size_t mask = m_slots.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask)
  {
    if (m_slots[slot] == hash)
      return false;
    if (m_slots[slot] == 0)
    {
      m_slots[slot] = hash;
      ++m_count;
      return true;
    }
  }
}

void CXmlWriteAhead::CHashSet::Grow()
{
  std::vector<uint32_t> slots(std::max<size_t>(64, 2 * m_slots.size()), 0);
  const size_t mask = slots.size() - 1;
  for (const uint32_t hash : m_slots)
  {
    if (hash == 0)
      continue;
    size_t slot = hash & mask;
    while (slots[slot] != 0)
      slot = (slot + 1) & mask;
    slots[slot] = hash;
  }
  m_slots = std::move(slots);
}

void CXmlWriteAhead::CHashSet::Clear()
{
  if (m_slots.size() > kKeptSlots)
    m_slots = std::vector<uint32_t>();
  else
    std::fill(m_slots.begin(), m_slots.end(), 0);
  m_count = 0;
}

void CXmlWriteAhead::Start(NodeId root)
{
  Stop();
  Push(root);
}

void CXmlWriteAhead::Stop()
{
  for (size_t level = 0; level < m_depth; ++level)
    m_names[level].Clear();
  m_depth = 0;
}

void CXmlWriteAhead::Push(NodeId element)
{
  if (m_levels.size() == m_depth)
  {
    m_levels.emplace_back();
    m_names.emplace_back();
  }
  SLevel& level = m_levels[m_depth];
  level.element = element;
  level.attributes.clear();
  level.children.clear();
  level.attributeCount = 0;
  ++m_depth;
}

const CXmlWriteAhead::SLevel* CXmlWriteAhead::FindOpen(NodeId element, int depth) const
{
  if (depth < 1 || static_cast<size_t>(depth) > m_depth)
    return nullptr;
  const SLevel& level = m_levels[static_cast<size_t>(depth) - 1];
  return level.element == element ? &level : nullptr;
}

bool CXmlWriteAhead::AppendAttribute(std::string_view name, uint32_t hash, std::string_view value, int maxAttributes)
{
  SLevel& level = m_levels[m_depth - 1];
  if (level.attributeCount >= maxAttributes || !m_names[m_depth - 1].Insert(hash))
    return false;
  CXmlPrinter::PrintAttribute(level.attributes, name, value);
  ++level.attributeCount;
  return true;
}

void CXmlWriteAhead::CloseDeepest(std::string_view name)
{
  const SLevel& closed = m_levels[m_depth - 1];
  std::string& siblings = m_levels[m_depth - 2].children;
  siblings.reserve(siblings.size() + 2 * name.size() + closed.attributes.size() + closed.children.size() + 5);
  siblings += '<';
  siblings += name;
  siblings += closed.attributes;
  if (closed.children.empty())
    siblings += "/>";
  else
  {
    siblings += '>';
    siblings += closed.children;
    siblings += "</";
    siblings += name;
    siblings += '>';
  }
  m_names[m_depth - 1].Clear();
  --m_depth;
}

size_t CXmlWriteAhead::GetTextBytes() const
{
  size_t bytes = 0;
  for (size_t level = 0; level < m_depth; ++level)
    bytes += m_levels[level].attributes.size() + m_levels[level].children.size();
  return bytes;
}

} // namespace Korva::Serialization

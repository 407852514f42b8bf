/*
 * Builds the text of an XML tree while its elements are still being written, with one level for
 * each open element from the root down. Start opens the root, Push a child, and AppendAttribute
 * adds to the deepest level; CloseDeepest then folds that level's text into its parent's. Levels
 * and their name tables run in parallel and are reused, with m_depth telling how many are open.
 * Name tables past that depth must be empty, since Push does not clear them.
 */
#include <Korva/Serialization/CXmlWriteAhead.h>

#include <Korva/Serialization/CXmlPrinter.h>

#include <algorithm>

namespace Korva::Serialization {
namespace {

// A level reused for a child keeps its table unless it grew past this: a
// huge level once written does not make every later child clear it.
constexpr size_t kKeptSlots = 1024;

} // namespace

void CXmlWriteAhead::CText::Grow(size_t bytes)
{
  // Doubling keeps repeated appends cheap, and the sum covers one large piece: with 250 of 256
  // bytes used, 300 more give a capacity of 550.
  const size_t capacity = std::max({2 * m_capacity, m_size + bytes, size_t{256}});
  std::unique_ptr<char[]> grown(new char[capacity]); // written before it is read
  if (m_size != 0)
    std::memcpy(grown.get(), m_bytes.get(), m_size);
  m_bytes = std::move(grown);
  m_capacity = capacity;
}

// From empty the table goes to 64, 128 and so on; the mask works only for such powers of two. A 0
// marks a free slot, so a hash of 0 would be lost here.
void CXmlWriteAhead::CHashSet::Grow()
{
  std::vector<uint32_t> slots(std::max<size_t>(64, 2 * m_slots.size()), 0);
  const size_t mask = slots.size() - 1;
  for (const uint32_t hash : m_slots)
  {
    if (hash == 0)
      continue;
    // With 64 slots, hashes 130 and 66 both start at slot 2, and the later one moves on to 3.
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
  // A reused level still holds the text of the element closed before it, so both texts are emptied
  // here.
  SLevel& level = m_levels[m_depth];
  level.element = element;
  level.attributes.Clear();
  level.children.Clear();
  level.attributeCount = 0;
  ++m_depth;
}

// Depth counts from 1 for the root. The element is compared too, as another one may be open at
// that depth by now.
const CXmlWriteAhead::SLevel* CXmlWriteAhead::FindOpen(NodeId element, int depth) const
{
  if (depth < 1 || static_cast<size_t>(depth) > m_depth)
    return nullptr;
  const SLevel& level = m_levels[static_cast<size_t>(depth) - 1];
  return level.element == element ? &level : nullptr;
}

// Needs an open level. Names are compared by hash alone, so false can also mean that a different
// name has the same hash; no text is added then.
bool CXmlWriteAhead::AppendAttribute(std::string_view name, uint32_t hash, std::string_view value, bool plainValue,
                                     int maxAttributes)
{
  SLevel& level = m_levels[m_depth - 1];
  if (level.attributeCount >= maxAttributes || !m_names[m_depth - 1].Insert(hash))
    return false;
  if (!plainValue && CXmlPrinter::HoldsReferencedByte(value, true))
  {
    m_escaped.clear();
    CXmlPrinter::PrintAttribute(m_escaped, name, value);
    level.attributes.Append(m_escaped);
  }
  else
  {
    // The printer's bytes for a value that needs no reference, in one step.
    char* p = level.attributes.Extend(name.size() + value.size() + 4);
    *p++ = ' ';
    // The four extra bytes are the space, the equals sign and two quotes: name a with value 12
    // takes 7 in all.
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    *p++ = '=';
    *p++ = '"';
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (!value.empty())
      std::memcpy(p, value.data(), value.size());
    p[value.size()] = '"';
  }
  ++level.attributeCount;
  return true;
}

// Needs at least two open levels, so the root cannot be closed here. The name must be the
// element's own, as the level does not keep it.
void CXmlWriteAhead::CloseDeepest(std::string_view name)
{
  const SLevel& closed = m_levels[m_depth - 1];
  CText& siblings = m_levels[m_depth - 2].children;
  siblings.Append("<");
  siblings.Append(name);
  siblings.Append(closed.attributes.View());
  if (closed.children.IsEmpty())
    siblings.Append("/>");
  else
  {
    siblings.Append(">");
    siblings.Append(closed.children.View());
    siblings.Append("</");
    siblings.Append(name);
    siblings.Append(">");
  }
  m_names[m_depth - 1].Clear();
  --m_depth;
}

// Tags of elements still open are not counted, since their names are written only on closing.
size_t CXmlWriteAhead::GetTextBytes() const
{
  size_t bytes = 0;
  for (size_t level = 0; level < m_depth; ++level)
    bytes += m_levels[level].attributes.GetSize() + m_levels[level].children.GetSize();
  return bytes;
}

} // namespace Korva::Serialization

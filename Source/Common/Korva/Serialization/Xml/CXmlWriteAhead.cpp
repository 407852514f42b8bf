/*
 * Prints an XML document as it is written, keeping a stack of open elements that each hold the
 * text of their attributes and closed children and the hashes of the names used. Start and
 * OpenChild push a level; CloseDeepest folds the deepest level's text into its parent and pops it.
 * Popped levels stay allocated for reuse, so names are cleared on leaving a level and texts on
 * entering one.
 */
#include <Korva/Serialization/Xml/CXmlWriteAhead.h>

#include <Korva/Serialization/Xml/CXmlPrinter.h>

#include <algorithm>

namespace Korva::Serialization {
namespace {

// A level reused for a child keeps its table unless it grew past this: a
// huge level once written does not make every later child clear it.
constexpr size_t kKeptSlots = 1024;

} // namespace

void CXmlWriteAhead::CText::Grow(size_t bytes)
{
  // Doubling keeps short appends cheap, and m_size + bytes covers one long append: capacity 256,
  // size 250 and 400 more bytes give max(512, 650, 256) = 650.
  const size_t capacity = std::max({2 * m_capacity, m_size + bytes, size_t{256}});
  std::unique_ptr<char[]> grown(new char[capacity]); // written before it is read
  if (m_size != 0)
    std::memcpy(grown.get(), m_bytes.get(), m_size);
  m_bytes = std::move(grown);
  m_capacity = capacity;
}

void CXmlWriteAhead::CHashSet::Grow()
{
  const std::unique_ptr<uint32_t[]> old = std::move(m_slots);
  const size_t oldSlots = m_limit * 2;
  const size_t slots = std::max<size_t>(64, 2 * oldSlots);
  m_slots = std::make_unique<uint32_t[]>(slots);
  m_bucketMask = slots / kBucketSlots - 1;
  m_limit = slots / 2;
  // Insert counts the old hashes again; they fill only half of the new m_limit, so it cannot call
  // Grow from inside this loop.
  m_count = 0;
  for (size_t slot = 0; slot < oldSlots; ++slot)
    if (old[slot] != 0)
      Insert(old[slot]);
}

void CXmlWriteAhead::CHashSet::Clear()
{
  if (m_limit * 2 > kKeptSlots)
  {
    // With m_limit and m_count both 0, the next Insert calls Grow before it touches a slot.
    m_slots.reset();
    m_bucketMask = 0;
    m_limit = 0;
  }
  else if (m_count != 0)
    std::fill_n(m_slots.get(), m_limit * 2, 0);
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
    m_levels[level].names.Clear();
  m_depth = 0;
}

void CXmlWriteAhead::Push(NodeId element)
{
  if (m_levels.size() == m_depth)
    m_levels.emplace_back();
  SLevel& level = m_levels[m_depth];
  level.element = element;
  level.attributes.Clear();
  level.children.Clear();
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

void CXmlWriteAhead::AppendAttributeText(CText& text, std::string_view name, std::string_view value)
{
  if (!CXmlPrinter::HoldsReferencedByte(value, true))
  {
    AppendPrinted(text, name, value);
    return;
  }
  m_escaped.clear();
  CXmlPrinter::PrintAttribute(m_escaped, name, value);
  text.Append(m_escaped);
}

// Needs at least two open levels, since the text goes to the parent and the root has none.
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
  m_levels[m_depth - 1].names.Clear();
  --m_depth;
}

size_t CXmlWriteAhead::GetTextBytes() const
{
  size_t bytes = 0;
  for (size_t level = 0; level < m_depth; ++level)
    bytes += m_levels[level].attributes.GetSize() + m_levels[level].children.GetSize();
  return bytes;
}

} // namespace Korva::Serialization

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Korva::Serialization {

// The part of an XML document written value by value and not yet turned
// into nodes: for each element still open, from the root down, its
// attributes and its closed child elements as the text they print to on one
// line. A document that is only written and saved (a preset, a plug-in's
// state) never becomes nodes: a save appends these texts, and a value costs
// a hash and the copy of its printed form.
//
// Only appends are taken here, each to the deepest open element and under
// a name it has not had: names are remembered by hash alone, so a name that
// may have been written before is refused, and the caller turns the
// document into nodes (CXmlTree::Settle) and writes through them, which
// replaces an earlier value of the name as ever.
class CXmlWriteAhead
{
public:
  using NodeId = int32_t;

  // A growing text whose new bytes are written in place, not cleared first.
  class CText
  {
  public:
    std::string_view View() const { return {m_bytes.get(), m_size}; }
    bool IsEmpty() const { return m_size == 0; }
    size_t GetSize() const { return m_size; }
    void Clear() { m_size = 0; }
    // Room for bytes more at the end, counted as written.
    char* Extend(size_t bytes)
    {
      if (m_capacity - m_size < bytes)
        Grow(bytes);
      char* start = m_bytes.get() + m_size;
      m_size += bytes;
      return start;
    }
    void Append(std::string_view text)
    {
      if (!text.empty())
        std::memcpy(Extend(text.size()), text.data(), text.size());
    }

  private:
    void Grow(size_t bytes);

    std::unique_ptr<char[]> m_bytes;
    size_t m_size = 0;
    size_t m_capacity = 0;
  };

  struct SLevel
  {
    NodeId element = -1;
    // " name=\"value\"" for each attribute, escaped as printed.
    CText attributes;
    // The printed closed child elements, in order.
    CText children;
    int attributeCount = 0;
  };

  // Writing ahead into an empty root element.
  void Start(NodeId root);
  // Forgets everything written ahead.
  void Stop();
  bool IsActive() const { return m_depth != 0; }
  // The open elements, the root first.
  int GetDepth() const { return static_cast<int>(m_depth); }
  const SLevel& GetLevel(int index) const { return m_levels[static_cast<size_t>(index)]; }
  // The open level of element, if element (at depth, the root at 1) is open.
  const SLevel* FindOpen(NodeId element, int depth) const;
  bool IsDeepest(NodeId element) const { return m_depth != 0 && m_levels[m_depth - 1].element == element; }

  // Appends an attribute to the deepest element (plainValue: value holds no
  // byte printed as a reference); false when its name may have been
  // written there before or the element holds maxAttributes already.
  bool AppendAttribute(std::string_view name, uint32_t hash, std::string_view value, bool plainValue,
                       int maxAttributes);
  // Takes a child's name for the deepest element; false when it may have
  // been written there before. The child then opens (OpenChild).
  bool TakeName(uint32_t hash) { return m_names[m_depth - 1].Insert(hash); }
  void OpenChild(NodeId child) { Push(child); }
  // Closes the deepest element, named name: its text joins its parent's
  // children.
  void CloseDeepest(std::string_view name);
  // The bytes of the texts written ahead.
  size_t GetTextBytes() const;

private:
  // The names written at one level, by hash (0 marks a free slot).
  class CHashSet
  {
  public:
    // False when hash was there already.
    bool Insert(uint32_t hash)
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
    void Clear();

  private:
    void Grow();

    std::vector<uint32_t> m_slots;
    size_t m_count = 0;
  };

  void Push(NodeId element);

  // Levels past m_depth keep their memory for the next child.
  std::vector<SLevel> m_levels;
  std::vector<CHashSet> m_names;
  // An attribute printed with references, before it joins its level.
  std::string m_escaped;
  size_t m_depth = 0;
};

} // namespace Korva::Serialization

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

  // The names written at one level, by hash (0 marks a free slot), in
  // buckets of four slots filled in order and never emptied but all at
  // once. A bucket is looked through without a branch per slot: probing
  // slot by slot mispredicted a branch on a good share of the names.
  class CHashSet
  {
  public:
    // False when hash was there already.
    bool Insert(uint32_t hash)
    {
      hash = hash != 0 ? hash : 1;
      if (m_count == m_limit)
        Grow();
      for (size_t bucket = hash & m_bucketMask;; bucket = (bucket + 1) & m_bucketMask)
      {
        uint32_t* slots = &m_slots[bucket * kBucketSlots];
        if ((slots[0] == hash) | (slots[1] == hash) | (slots[2] == hash) | (slots[3] == hash))
          return false;
        const size_t used = size_t{slots[0] != 0} + size_t{slots[1] != 0} + size_t{slots[2] != 0} +
                            size_t{slots[3] != 0};
        // A full bucket sends its overflow to the next one, so a hash
        // there is found by going on.
        if (used < kBucketSlots)
        {
          slots[used] = hash;
          ++m_count;
          return true;
        }
      }
    }
    void Clear();

  private:
    static constexpr size_t kBucketSlots = 4;

    void Grow();

    std::unique_ptr<uint32_t[]> m_slots;
    size_t m_bucketMask = 0;
    size_t m_count = 0;
    // The count at which the table grows: half its slots.
    size_t m_limit = 0;
  };

  struct SLevel
  {
    NodeId element = -1;
    // " name=\"value\"" for each attribute, escaped as printed.
    CText attributes;
    // The printed closed child elements, in order.
    CText children;
    int attributeCount = 0;
    // The names of the attributes and children written.
    CHashSet names;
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
                       int maxAttributes)
  {
    SLevel& level = m_levels[m_depth - 1];
    if (level.attributeCount >= maxAttributes || !level.names.Insert(hash))
      return false;
    if (plainValue)
      AppendPrinted(level.attributes, name, value);
    else
      AppendAttributeText(level.attributes, name, value);
    ++level.attributeCount;
    return true;
  }
  // Takes a child's name for the deepest element; false when it may have
  // been written there before. The child then opens (OpenChild).
  bool TakeName(uint32_t hash) { return m_levels[m_depth - 1].names.Insert(hash); }
  void OpenChild(NodeId child) { Push(child); }
  // Closes the deepest element, named name: its text joins its parent's
  // children.
  void CloseDeepest(std::string_view name);
  // The bytes of the texts written ahead.
  size_t GetTextBytes() const;

private:
  void Push(NodeId element);
  // The printer's bytes for an attribute whose value needs no reference,
  // in one step.
  static void AppendPrinted(CText& text, std::string_view name, std::string_view value)
  {
    char* p = text.Extend(name.size() + value.size() + 4);
    *p++ = ' ';
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    *p++ = '=';
    *p++ = '"';
    if (!value.empty())
      std::memcpy(p, value.data(), value.size());
    p[value.size()] = '"';
  }
  // An attribute whose value may need references.
  void AppendAttributeText(CText& text, std::string_view name, std::string_view value);

  // Levels past m_depth keep their memory for the next child.
  std::vector<SLevel> m_levels;
  // An attribute printed with references, before it joins its level.
  std::string m_escaped;
  size_t m_depth = 0;
};

} // namespace Korva::Serialization

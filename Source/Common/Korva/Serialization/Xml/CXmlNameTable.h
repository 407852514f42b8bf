#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korva::Serialization {

// An index of the names of one list of an XML element (its attributes or its
// children): open addressing over (hash, node) pairs with linear probing, so
// a lookup costs a probe or two whatever the size of the list. The table
// holds no names: the caller confirms a candidate by comparing the node's
// name, so texts may move (CXmlTree::Compact) without touching the table.
class CXmlNameTable
{
public:
  static constexpr int32_t kNone = -1;

  // The first node with hash for which isName(node) holds, or kNone.
  template <class IsName>
  int32_t Find(uint32_t hash, IsName&& isName) const
  {
    if (m_slots.empty())
      return kNone;
    for (size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask)
    {
      const SSlot& entry = m_slots[slot];
      if (entry.node == kNone)
        return kNone;
      if (entry.hash == hash && isName(entry.node))
        return entry.node;
    }
  }

  // Adds node under hash; the caller has made sure no node of its name is
  // there (the first of equal names is the one found).
  void Insert(uint32_t hash, int32_t node);
  // Removes node, which was inserted under hash; nothing when it is absent.
  void Erase(uint32_t hash, int32_t node);
  void Clear();
  int GetCount() const { return m_count; }

private:
  struct SSlot
  {
    uint32_t hash = 0;
    int32_t node = kNone;
  };

  void Grow();

  std::vector<SSlot> m_slots;
  size_t m_mask = 0;
  int m_count = 0;
};

} // namespace Korva::Serialization

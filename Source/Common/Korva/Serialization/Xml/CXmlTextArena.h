#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace Korva::Serialization {

// The texts of an XML document (names and values), each stored once with a
// NUL after it, in blocks that never move: a stored text keeps its address
// until Clear. A document of n values costs a few allocations, not 2 n.
// Texts are never freed one by one: the document counts what it dropped
// and, past a limit, stores its live texts anew (CXmlTree::Compact).
class CXmlTextArena
{
public:
  CXmlTextArena() = default;
  CXmlTextArena(const CXmlTextArena&) = delete;
  CXmlTextArena& operator=(const CXmlTextArena&) = delete;
  CXmlTextArena(CXmlTextArena&&) noexcept = default;
  CXmlTextArena& operator=(CXmlTextArena&&) noexcept = default;

  // A copy of text (which may hold NULs) followed by a NUL.
  std::string_view Store(std::string_view text);
  // Copies of both, side by side: an attribute's name and value in one step.
  std::pair<std::string_view, std::string_view> StorePair(std::string_view first, std::string_view second);
  // Takes text back when it is the last one stored (true), as a document
  // does with the name of an element it wrote ahead and closed.
  bool DropLast(std::string_view text);
  // Makes the next texts of up to bytes in all go into one block.
  void Reserve(size_t bytes);
  void Clear();
  // The bytes taken by stored texts and their NULs.
  size_t GetStoredBytes() const { return m_stored; }

private:
  struct SBlock
  {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    size_t used = 0;
  };

  char* Allocate(size_t bytes);

  std::vector<SBlock> m_blocks;
  size_t m_stored = 0;
};

} // namespace Korva::Serialization

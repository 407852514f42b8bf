/*
 * Copies texts into heap blocks that stay put as more are added, so a returned view holds until
 * its text is dropped or Clear frees the blocks. Both store calls carve from the last block
 * through Allocate, and m_stored counts the bytes handed out, NULs included.
 */
#include <Korva/Serialization/Xml/CXmlTextArena.h>

#include <algorithm>
#include <cstring>

namespace Korva::Serialization {
namespace {

// Blocks double from this size, so a document of n bytes takes about log n
// of them.
constexpr size_t kFirstBlockSize = 4096;

} // namespace

char* CXmlTextArena::Allocate(size_t bytes)
{
  if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < bytes)
  {
    // Half the first size, so doubling gives 4096, then 8192; a request of 10000 after a 4096
    // block gets exactly 10000.
    const size_t previous = m_blocks.empty() ? kFirstBlockSize / 2 : m_blocks.back().size;
    Reserve(std::max(bytes, 2 * previous));
  }
  SBlock& block = m_blocks.back();
  char* start = block.bytes.get() + block.used;
  block.used += bytes;
  m_stored += bytes;
  return start;
}

void CXmlTextArena::Reserve(size_t bytes)
{
  if (!m_blocks.empty() && m_blocks.back().size - m_blocks.back().used >= bytes)
    return;
  SBlock block;
  block.bytes.reset(new char[bytes]); // every byte is written before it is read
  block.size = bytes;
  m_blocks.push_back(std::move(block));
}

std::string_view CXmlTextArena::Store(std::string_view text)
{
  char* start = Allocate(text.size() + 1);
  // An empty view may have a null pointer, which memcpy must not get.
  if (!text.empty())
    std::memcpy(start, text.data(), text.size());
  start[text.size()] = '\0';
  return {start, text.size()};
}

std::pair<std::string_view, std::string_view> CXmlTextArena::StorePair(std::string_view first, std::string_view second)
{
  char* start = Allocate(first.size() + second.size() + 2);
  auto copy = [](char* to, std::string_view text) {
    if (!text.empty())
      std::memcpy(to, text.data(), text.size());
    to[text.size()] = '\0';
    return std::string_view(to, text.size());
  };
  const std::string_view storedFirst = copy(start, first);
  return {storedFirst, copy(start + first.size() + 1, second)};
}

bool CXmlTextArena::DropLast(std::string_view text)
{
  if (m_blocks.empty())
    return false;
  SBlock& block = m_blocks.back();
  const size_t bytes = text.size() + 1;
  // Only the newest text ends at used: with used 10, a 3-byte text must start at 6. After
  // StorePair, second has to go before first.
  if (block.used < bytes || text.data() != block.bytes.get() + block.used - bytes)
    return false;
  block.used -= bytes;
  m_stored -= bytes;
  return true;
}

void CXmlTextArena::Clear()
{
  m_blocks.clear();
  m_stored = 0;
}

} // namespace Korva::Serialization

#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// The hash by which a document's names are found (CXmlTree::HashOf), with a
// look at every word it reads: a caller that must check a name's bytes does
// it on the words the hash loads anyway, in the same pass.
namespace Korva::Serialization::XmlNameHash {

// Eight bytes a step, each word mixed by a multiplication: names are short,
// and a table needs their hashes spread, not secret. The last bytes are read
// as one word too (overlapping the one before, or in two halves that may
// overlap), not byte by byte. From 4 bytes on, the words given to look hold
// every byte of name and no other; below, look is not called. Hashing stops
// as soon as look returns false, and so does this (hash then is not set).
template <class TLook>
bool HashWords(std::string_view name, uint32_t& hash, TLook look)
{
  const char* bytes = name.data();
  const size_t size = name.size();
  auto load = [bytes](size_t at, auto word) {
    std::memcpy(&word, bytes + at, sizeof word);
    return static_cast<uint64_t>(word);
  };
  uint64_t mixed = 0x9E3779B97F4A7C15ull ^ size;
  size_t i = 0;
  for (; i + 8 <= size; i += 8)
  {
    const uint64_t word = load(i, uint64_t{});
    if (!look(word))
      return false;
    mixed = (mixed ^ word) * 0xFF51AFD7ED558CCDull;
    mixed ^= mixed >> 32;
  }
  uint64_t tail = 0;
  if (i < size)
  {
    if (size >= 8)
      tail = load(size - 8, uint64_t{});
    else if (size >= 4)
      tail = load(0, uint32_t{}) | (load(size - 4, uint32_t{}) << 32);
    else
      tail = static_cast<unsigned char>(bytes[0]) |
             (static_cast<uint64_t>(static_cast<unsigned char>(bytes[size / 2])) << 8) |
             (static_cast<uint64_t>(static_cast<unsigned char>(bytes[size - 1])) << 16);
    if (size >= 4 && !look(tail))
      return false;
  }
  // Two rounds of multiplying and folding, so that every byte reaches the
  // high half, whose low bits a table takes.
  mixed = (mixed ^ tail) * 0xFF51AFD7ED558CCDull;
  mixed = (mixed ^ (mixed >> 29)) * 0xC4CEB9FE1A85EC53ull;
  hash = static_cast<uint32_t>(mixed >> 32);
  return true;
}

inline uint32_t Hash(std::string_view name)
{
  uint32_t hash = 0;
  HashWords(name, hash, [](uint64_t) { return true; });
  return hash;
}

} // namespace Korva::Serialization::XmlNameHash

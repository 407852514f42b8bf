#pragma once

#include <cstddef>
#include <cstdint>

namespace Korva::Serialization::XmlWordChecks {

// Whether any byte of word below 0x80 lies between 0x22 and 0x27 or 0x3C
// and 0x3E, where the five bytes that print as references are: numbers and
// most words hold none of those, and pass eight bytes in a few steps.
inline bool MayHoldReferencedByte(uint64_t word)
{
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kLow7 = 0x7F * kOnes;
  constexpr uint64_t kHighBits = 0x80 * kOnes;
  const uint64_t low = word & kLow7;
  // A byte b with m < b < n has its high bit set in both terms.
  auto between = [&](uint64_t m, uint64_t n) { return ((127 + n) * kOnes - low) & (low + (127 - m) * kOnes); };
  return ((between(0x21, 0x28) | between(0x3B, 0x3F)) & ~word & kHighBits) != 0;
}

// Whether any of the eight bytes of word is below 0x20 or from 0x80 up: the
// bytes a text keeps as they are, but for tab and line feed, lie between.
inline bool HasByteOutsidePrintableAscii(uint64_t word)
{
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  return (((word - 0x20 * kOnes) | word) & kHighBits) != 0;
}

// Whether word holds only printable ASCII that no reference replaces; false
// may also mean "not sure" (MayHoldReferencedByte).
inline bool IsPlainTextWord(uint64_t word)
{
  return !HasByteOutsidePrintableAscii(word) && !MayHoldReferencedByte(word);
}

// Whether every byte of word is a name character kept as it is (a letter,
// a digit, '-', '.' or '_'), the underscores noted in underscores: tested on
// all eight bytes at once. For bytes below 0x80, between(v, m, n) sets the
// high bit of each byte b of v with m < b < n; no byte carries into the next.
inline bool IsWordOfNameBytes(uint64_t word, uint64_t& underscores)
{
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x80 * kOnes;
  if ((word & kHighBits) != 0)
    return false;
  auto between = [](uint64_t v, uint64_t m, uint64_t n) { return ((127 + n) * kOnes - v) & (v + (127 - m) * kOnes); };
  // Setting 0x20 folds capitals onto small letters, and no other byte
  // onto one.
  const uint64_t letters = between(word | 0x20 * kOnes, 0x60, 0x7B);
  const uint64_t punctuation = between(word, 0x2C, 0x2F); // '-' and '.'
  const uint64_t digits = between(word, 0x2F, 0x3A);
  // A byte of word ^ '_' is 0 exactly where '_' is: only there does adding
  // 0x7F leave the high bit clear.
  const uint64_t underscore = ~((word ^ ('_' * kOnes)) + 0x7F * kOnes) & kHighBits;
  underscores |= underscore;
  return ((letters | punctuation | digits | underscore) & kHighBits) == kHighBits;
}

// A letter or '_', the bytes an ASCII name may start with.
inline bool IsNameStartByte(char c)
{
  const auto folded = static_cast<unsigned char>(c | 0x20);
  return (folded >= 'a' && folded <= 'z') || c == '_';
}

// Every byte of a text shorter than 4 bytes in one word, the rest filled
// with filler (a byte that passes the look the word is for).
inline uint64_t ShortTextWord(const char* text, size_t size, char filler)
{
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  if (size == 0)
    return static_cast<unsigned char>(filler) * kOnes;
  return static_cast<unsigned char>(text[0]) | (static_cast<uint64_t>(static_cast<unsigned char>(text[size / 2])) << 8) |
         (static_cast<uint64_t>(static_cast<unsigned char>(text[size - 1])) << 16) |
         ((static_cast<unsigned char>(filler) * kOnes) << 24);
}

} // namespace Korva::Serialization::XmlWordChecks

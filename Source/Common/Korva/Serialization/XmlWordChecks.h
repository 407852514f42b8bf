#pragma once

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

} // namespace Korva::Serialization::XmlWordChecks

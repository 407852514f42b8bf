#pragma once

#include <cstdint>
#include <cstring>

namespace Korva::Audio::DSP {

// Recursive state below 2^-1021 (biased exponent under 2) becomes 0, so
// decaying tails never reach the slow denormal range.
inline double FlushTiny(double value)
{
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return ((bits >> 52) & 0x7ffu) < 2u ? 0.0 : value;
}

} // namespace Korva::Audio::DSP

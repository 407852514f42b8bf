#pragma once

#include "Korva/Audio/DSP/FilterProcessRecord.h"

#include <cstdint>
#include <cstring>

namespace Korva::Audio::DSP {
class IFilter;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::DSP::Filters {

// Recursive state below 2^-1021 (biased exponent under 2) becomes 0, so
// decaying tails never reach the slow denormal range.
inline double FlushTiny(double value)
{
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return ((bits >> 52) & 0x7ffu) < 2u ? 0.0 : value;
}

// A block the effect cannot process (missing or too few streams): whatever
// outputs it has are cleared, so stale samples never pass for output, and
// the block's end values are still taken so no parameter change is lost.
void RejectBlock(IFilter& filter, const FilterProcessRecord& record);

} // namespace Korva::Audio::DSP::Filters

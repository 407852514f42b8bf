#pragma once

#include "Korva/Audio/DSP/FilterProcessRecord.h"
#include "Korva/Audio/DSP/FlushTiny.h"

namespace Korva::Audio::DSP {
class IFilter;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::DSP::Filters {

// A block the effect cannot process (missing or too few streams): whatever
// outputs it has are cleared, so stale samples never pass for output, and
// the block's end values are still taken so no parameter change is lost.
void RejectBlock(IFilter& filter, const FilterProcessRecord& record);

} // namespace Korva::Audio::DSP::Filters

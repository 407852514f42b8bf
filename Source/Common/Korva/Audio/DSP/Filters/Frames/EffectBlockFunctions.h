#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Streams/FlushTiny.h"

namespace Korva::Audio::DSP {
class IFilter;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::DSP::Filters {

// A block the effect cannot process (missing or too few streams): whatever
// outputs it has are cleared, so stale samples never pass for output, and
// the block's end values are still taken so no parameter change is lost.
void RejectBlock(IFilter& filter, const FilterProcessRecord& record);

// The block's variation rows of the input parameters, row r into records[r +
// 1], at most maxOrders of them, through take(row, record), which answers
// false for a row it cannot take; returns the number taken.
template <class Record, class Take>
int TakeVariationRows(const FilterProcessRecord& record, Record* records, int maxOrders, Take&& take)
{
  if (record.variations == nullptr)
    return 0;
  const auto& rows = record.variations->GetVariations(kInputParamsGroup);
  int orders = 0;
  while (orders < rows.GetCount() && orders < maxOrders && take(*rows.GetAt(orders), records[orders + 1]))
    ++orders;
  return orders;
}

// The block's end values, so it ends on the exact final parameters.
void ApplyBlockEnd(IFilter& filter, const FilterProcessRecord& record);

} // namespace Korva::Audio::DSP::Filters

/*
 * Hands a block's end values to the filter, whether the block was processed or rejected, and
 * silences the outputs of a rejected one.
 */
#include "Korva/Audio/DSP/Filters/Frames/EffectBlockFunctions.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/IFilter.h"

namespace Korva::Audio::DSP::Filters {

void RejectBlock(IFilter& filter, const FilterProcessRecord& record)
{
  // A block without samples skips the clearing but still delivers its end values below.
  if (record.outputs != nullptr && record.samplesCount > 0)
    ClearStreams(*record.outputs, record.samplesCount);
  if (record.variations != nullptr)
    filter.SetProperties(record.variations->GetEndProperties());
}

void ApplyBlockEnd(IFilter& filter, const FilterProcessRecord& record)
{
  if (record.variations != nullptr)
    filter.SetProperties(record.variations->GetEndProperties());
}

} // namespace Korva::Audio::DSP::Filters

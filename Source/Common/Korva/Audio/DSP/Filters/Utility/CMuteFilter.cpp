/*
 * Clears the block's outputs on every DoProcess call, with no parameter or state of its own
 * deciding whether it does.
 */
#include "Korva/Audio/DSP/Filters/Utility/CMuteFilter.h"

#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"

namespace Korva::Audio::DSP::Filters {

const IConstFilterProductInfo& CMuteFilter::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Mute", "1.0", kCopyright, nullptr, 13);
  return info;
}

void CMuteFilter::DoProcess(const FilterProcessRecord& record)
{
  ClearBlockOutputs(record);
}

} // namespace Korva::Audio::DSP::Filters

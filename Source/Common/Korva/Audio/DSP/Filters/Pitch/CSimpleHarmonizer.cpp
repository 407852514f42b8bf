/*
 * Supplies the product descriptions of the two harmonizers, each built on the first call and
 * shared by the instances of its class; the processing comes from CHarmonizerBase.
 */
#include "Korva/Audio/DSP/Filters/Pitch/CSimpleHarmonizer.h"

#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"

namespace Korva::Audio::DSP::Filters {

const IConstFilterProductInfo& CSimpleHarmonizer::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Harmonizer", "1.0", kCopyright, "", 13);
  return info;
}

const IConstFilterProductInfo& CSimpleHarmonizerMultiMono::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Harmonizer MC", "1.0", kCopyright, "", 13);
  return info;
}

} // namespace Korva::Audio::DSP::Filters

#pragma once

#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesAdapter.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariationsAdapter.h"

namespace Korva::Audio::DSP {
class IFilter;
} // namespace Korva::Audio::DSP

namespace PluginsFilters {

// How a gain of the grid sees its one parameter among the product's: a
// window on the block's property sets that shows the product parameter as
// the gain's parameter 0, handed over only when that parameter changes, so a
// gain whose value stays takes its fast path and the window costs nothing.
// Each thread that runs gains has its own.
class CGainWindow
{
public:
  // Prepared outside processing, so that narrowing allocates nothing.
  void Reserve(int variations);
  // The block's variations narrowed to the parameter, or null when the
  // parameter neither changes nor moves in the block.
  const Korva::Audio::DSP::IConstFilterPropertiesVariations*
  Narrow(const Korva::Audio::DSP::IConstFilterPropertiesVariations* block, int parameter)
  {
    // Most blocks change nothing and come without variations.
    return block != nullptr ? NarrowBlock(*block, parameter) : nullptr;
  }
  // Gives the gain the set's value of the parameter when it is marked
  // changed.
  void GiveProperties(Korva::Audio::DSP::IFilter* gain, const Korva::Audio::DSP::IConstFilterProperties& set,
                      int parameter);

  static bool IsParameterDirty(const Korva::Audio::DSP::IConstFilterProperties& set, int parameter);

private:
  const Korva::Audio::DSP::IConstFilterPropertiesVariations*
  NarrowBlock(const Korva::Audio::DSP::IConstFilterPropertiesVariations& block, int parameter);

  Korva::Audio::DSP::CFilterPropertiesVariationsAdapter m_variations;
  Korva::Audio::DSP::CFilterPropertiesAdapter m_view;
};

} // namespace PluginsFilters

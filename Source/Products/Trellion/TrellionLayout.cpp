#include "Products/Trellion/TrellionLayout.h"

#include "Korva/Audio/DSP/Filters/Frames/CellIndexFromGridPosition.h"

namespace PluginsFilters {

// A cell property index is the grid position that the legacy state entries
// name, so both conversions are one.
int CellPropertyToCellNumber(int cellProperty)
{
  return Korva::Audio::DSP::Filters::CellIndexFromGridPosition(cellProperty);
}

} // namespace PluginsFilters

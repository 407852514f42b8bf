#pragma once

#include "Korva/DataModel/Controls/IParamViewer.h"

namespace Korva::DataModel::GUIWidgets {
// 1 / fine ratio in fine mode, else 1.
inline double FineScale(Controls::IParamControl& control)
{
  const int ratio = control.GetFineFactor();
  return control.IsFine() && ratio > 0 ? 1.0 / ratio : 1.0;
}

// The position change of one wheel notch or arrow key: one visible position
// of a stepped parameter, else a fine-scaled pixel of the pixel range, else
// nothing. A single position (or fewer) moves nothing, so no step divides by
// zero.
inline double PositionUnit(Controls::IParamControl& control, double pixelRange)
{
  const double positions = control.GetVisiblePositionsCount();
  if (positions > 0)
    return positions > 1 ? 1.0 / (positions - 1) : 0.0;
  return pixelRange == 0 ? 0.0 : FineScale(control) / pixelRange;
}
} // namespace Korva::DataModel::GUIWidgets

/*
 * Maps points of a surface z = f(x, y) to z positions: axes 0 and 1 turn x and y positions into
 * values, and axis 2 turns the evaluated result into a position.
 */
#include "Korva/DataModel/Controls/CSurfaceViewer.h"

#include "Korva/Math/Functions/IBinaryFunction.h"

#include <algorithm>

namespace Korva::DataModel::Controls {
void CSurfaceViewer::ConnectSurface(IConstCaptureSurface* surface)
{
  ConnectObject(surface);
  if (surface == nullptr)
    return;
  Axis(0).SetInfo(&surface->GetInfo().GetXInfo());
  Axis(1).SetInfo(&surface->GetInfo().GetYInfo());
  Axis(2).SetInfo(&surface->GetInfo().GetZInfo());
}

double CSurfaceViewer::GetSurfacePosition(bool clip, double xPosition, double yPosition)
{
  if (Object() == nullptr)
    return 0.0;
  const double x = Axis(0).PositionToValue(xPosition);
  const double y = Axis(1).PositionToValue(yPosition);
  return GetSurfacePositionAtValues(clip, x, y);
}

double CSurfaceViewer::GetSurfacePositionAtValues(bool clip, double x, double y)
{
  if (Object() == nullptr)
    return 0.0;
  return Axis(2).ValueToPosition(clip, Object()->GetValue().Evaluate(x, y));
}

// Both coordinates are values, not positions: with valuesAreX true, fixed 2 and values {0, 1}
// evaluate (0, 2) and (1, 2); with false, (2, 0) and (2, 1).
void CSurfaceViewer::GetSurfaceLinePositions(bool clip, double fixed, const double* values, int count,
                                             bool valuesAreX, double* positions)
{
  if (Object() == nullptr)
  {
    std::fill(positions, positions + count, 0.0);
    return;
  }
  const Math::IBinaryFunction& surface = Object()->GetValue();
  for (int k = 0; k < count; ++k)
    positions[k] = valuesAreX ? surface.Evaluate(values[k], fixed) : surface.Evaluate(fixed, values[k]);
  // The array holds raw z values up to here; one call converts them in place.
  Axis(2).ValuesToPositions(clip, positions, count);
}
} // namespace Korva::DataModel::Controls

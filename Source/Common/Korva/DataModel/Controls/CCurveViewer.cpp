/*
 * Samples a curve in screen space: an x position becomes a value through axis 0, the curve is
 * evaluated there, and axis 1 turns the result into a y position.
 */
#include "Korva/DataModel/Controls/CCurveViewer.h"

#include "Korva/Math/Functions/IFunction.h"

#include <algorithm>

namespace Korva::DataModel::Controls {
void CCurveViewer::ConnectCurve(IConstCaptureCurve* curve)
{
  ConnectObject(curve);
  if (curve == nullptr)
    return;
  Axis(0).SetInfo(&curve->GetInfo().GetXInfo());
  Axis(1).SetInfo(&curve->GetInfo().GetYInfo());
  // Comes after both axes have their new infos, so that a listener asking for positions gets them
  // in the new ranges.
  NotifyChanged();
}

void CCurveViewer::SetVerticalOrientation(bool vertical)
{
  if (vertical == m_vertical)
    return;
  m_vertical = vertical;
  NotifyAxesChanged();
}

double CCurveViewer::GetCurvePosition(bool clip, double xPosition)
{
  const double x = Axis(0).PositionToValue(xPosition);
  if (Object() == nullptr)
    return Axis(1).GetDefaultPosition(/*clip=*/true);
  return Axis(1).ValueToPosition(clip, Object()->GetValue().Evaluate(x));
}

void CCurveViewer::GetCurvePositions(bool clip, double first, double step, int count, double* positions)
{
  if (Object() == nullptr)
  {
    std::fill(positions, positions + count, Axis(1).GetDefaultPosition(/*clip=*/true));
    return;
  }
  const Math::IFunction& curve = Object()->GetValue();
  double position = first;
  for (int k = 0; k < count; ++k, position += step)
    positions[k] = curve.Evaluate(Axis(0).PositionToValue(position));
  // Until here the array holds curve values; this replaces them in place by positions.
  Axis(1).ValuesToPositions(clip, positions, count);
}
} // namespace Korva::DataModel::Controls

#include "Korva/DataModel/Controls/CCurveViewer.h"

#include "Korva/Math/IFunction.h"

namespace Korva::DataModel::Controls {
void CCurveViewer::ConnectCurve(IConstCaptureCurve* curve)
{
  ConnectObject(curve);
  if (curve == nullptr)
    return;
  Axis(0).SetInfo(&curve->GetInfo().GetXInfo());
  Axis(1).SetInfo(&curve->GetInfo().GetYInfo());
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
} // namespace Korva::DataModel::Controls

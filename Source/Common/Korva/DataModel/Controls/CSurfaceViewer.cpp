#include "Korva/DataModel/Controls/CSurfaceViewer.h"

#include "Korva/Math/IBinaryFunction.h"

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
  return Axis(2).ValueToPosition(clip, Object()->GetValue().Evaluate(x, y));
}
} // namespace Korva::DataModel::Controls

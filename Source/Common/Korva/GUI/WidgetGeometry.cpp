/*
 * Walks from a light widget out to its ancestors or its host to find what part of it shows and
 * where it lies on the screen.
 */
#include "Korva/GUI/WidgetInterfaces.h"

#include "Korva/GUI/Native/CWidgetBase.h"

namespace Korva::GUI {

Core::C2DRectangle GetLightWidgetVisibleRect(const ILightWidget& widget)
{
  const Core::C2DRectangle empty(Core::C2DPoint(0, 0), Core::C2DSize(0, 0));
  if (!widget.IsVisible())
    return empty;
  Core::C2DRectangle visible(widget.GetPosition(), widget.GetSize());
  for (const ILightWidget* ancestor = widget.GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
  {
    if (!ancestor->IsVisible())
      return empty;
    const Core::C2DPoint offset = ancestor->GetPosition();
    // The rectangle moves into the coordinates of the ancestor's parent first, as the ancestor's
    // own rectangle is given there. A 50x50 widget at (10, 10) in a 40x40 parent at (100, 0) moves
    // to (110, 10) and is cut to 30x30.
    visible.Offset(Core::C2DVector(offset.x, offset.y));
    visible = visible.GetIntersection(Core::C2DRectangle(offset, ancestor->GetSize()));
  }
  return visible;
}

Core::C2DPoint GetLightWidgetScreenPosition(const ILightWidget& widget)
{
  Core::C2DPoint position(0, 0);
  LightWidgetPointToScreen(widget, position);
  return position;
}

void LightWidgetPointToScreen(const ILightWidget& widget, Core::C2DPoint& point)
{
  IWidget* host = widget.GetParentWidget();
  if (host == nullptr)
    return;
  point += widget.GetPositionInWindow();
  ClientToScreen(*host, point);
}

} // namespace Korva::GUI

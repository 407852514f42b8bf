/*
 * Moves X and Y to the pressed point before the scratch pad handles the press, so that the drag
 * anchors it takes are the new positions. A press with the reset modifier skips the jump.
 */
#include "Korva/DataModel/GUIWidgets/Pads/CParamPadMouseTarget.h"

namespace Korva::DataModel::GUIWidgets {
void CParamPadMouseTarget::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
  if (!IsResetModifierDown(event))
  {
    GetX().BeginCapture();
    GetY().BeginCapture();
    const Graphics::I2DGraphics* graphics = GetWidget().GetGraphics();
    const Core::C2DSize size = graphics != nullptr ? graphics->GetSize() : Core::C2DSize();
    const Core::C2DPoint point = event.GetPosition();
    // In a 200 by 200 area, point (50, 50) gives X 0.25 and Y 0.75; an empty size gives 0.
    GetX().SetPosition(size.width >= 1 ? double(point.x) / size.width : 0.0);
    GetY().SetPosition(size.height >= 1 ? 1.0 - double(point.y) / size.height : 0.0);
  }
  CScratchPadMouseControl::OnLeftButtonDown(event);
}
} // namespace Korva::DataModel::GUIWidgets

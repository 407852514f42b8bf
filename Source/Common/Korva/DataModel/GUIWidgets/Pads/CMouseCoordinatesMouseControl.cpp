/*
 * Maps the pointer's pixel to X and Y by dividing by the last pixel's index, so the edge pixels
 * reach exactly 0 and 1.
 */
#include "Korva/DataModel/GUIWidgets/Pads/CMouseCoordinatesMouseControl.h"

namespace Korva::DataModel::GUIWidgets {
void CMouseCoordinatesMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnMouseDrag(event);
  const Core::C2DSize size = m_area.GetSize();
  const Core::C2DPoint point = event.GetPosition();
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
    return;
  if (size.width > 1)
    m_x.SetPosition(double(point.x) / (size.width - 1));
  // At height 101, row 25 gives (101 - 1 - 25) / 100 = 0.75.
  if (size.height > 1)
    m_y.SetPosition(double(size.height - 1 - point.y) / (size.height - 1));
}
} // namespace Korva::DataModel::GUIWidgets

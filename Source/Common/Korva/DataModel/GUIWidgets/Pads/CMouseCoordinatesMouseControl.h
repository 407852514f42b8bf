#pragma once

#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/Graphics/Drawing/I2DGraphics.h"

namespace Korva::DataModel::GUIWidgets {
// Writes the pointer's position while a button is held as X and Y positions:
// the left column is X 0, the right one X 1, the top row Y 1, the bottom one
// Y 0. Outside the area nothing is written, nor along an axis one pixel
// long; no capture is opened. GUI thread only.
class CMouseCoordinatesMouseControl : public GUI::CMouseTarget
{
public:
  CMouseCoordinatesMouseControl(GUI::IMouseTarget* delegate, Graphics::IConst2DSize& area, Controls::IParamControl& x,
                                Controls::IParamControl& y)
      : CMouseTarget(delegate), m_area(area), m_x(x), m_y(y)
  {
  }

  void OnMouseDrag(const GUI::IMouseEvent& event) override;

private:
  Graphics::IConst2DSize& m_area;
  Controls::IParamControl& m_x;
  Controls::IParamControl& m_y;
};
} // namespace Korva::DataModel::GUIWidgets

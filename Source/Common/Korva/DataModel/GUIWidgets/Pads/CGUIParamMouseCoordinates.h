#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/Pads/CMouseCoordinatesMouseControl.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"

namespace Korva::DataModel::GUIWidgets {
// An XY pad: while a button is held, the pointer's coordinates are written
// as the X and Y positions. No keys of its own. GUI thread only.
class CGUIParamMouseCoordinates : public GUI::CLightWidget
{
public:
  CGUIParamMouseCoordinates(ICaptureParam* x, ICaptureParam* y);
  ~CGUIParamMouseCoordinates() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  Controls::CParamControl& GetXControl() { return m_x; }
  Controls::CParamControl& GetYControl() { return m_y; }

private:
  Controls::CParamControl m_x;
  Controls::CParamControl m_y;
  Graphics::C2DEmptyGraphics m_graphics{true, true};
  CMouseCoordinatesMouseControl m_mouse;
};
} // namespace Korva::DataModel::GUIWidgets

#pragma once

#include "Korva/DataModel/Controls/CParamControl.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIXYZoomSelectorGraphics.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIXYZoomSelectorMouseControl.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A pad over a graph whose dragged rectangle zooms both axes onto it. The
// element binds the six controls (any may stay unbound). GUI thread only.
class CGUIXYZoomSelector : public GUI::CLightWidget
{
public:
  CGUIXYZoomSelector();
  ~CGUIXYZoomSelector() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  // The pointer's coordinates; their display configurations give the
  // current zoom and offset.
  Controls::CParamControl& GetXControl() { return m_x; }
  Controls::CParamControl& GetYControl() { return m_y; }
  Controls::CParamControl& GetXZoomControl() { return m_xZoom; }
  Controls::CParamControl& GetYZoomControl() { return m_yZoom; }
  Controls::CParamControl& GetXOffsetControl() { return m_xOffset; }
  Controls::CParamControl& GetYOffsetControl() { return m_yOffset; }
  CGUIXYZoomSelectorGraphics& GetSelectorGraphics() { return m_graphics; }
  CGUIXYZoomSelectorMouseControl& GetSelectorMouseControl() { return m_mouse; }

private:
  Controls::CParamControl m_x;
  Controls::CParamControl m_y;
  Controls::CParamControl m_xZoom;
  Controls::CParamControl m_yZoom;
  Controls::CParamControl m_xOffset;
  Controls::CParamControl m_yOffset;
  CGUIXYZoomSelectorGraphics m_graphics;
  CGUIXYZoomSelectorMouseControl m_mouse;
};
} // namespace Korva::DataModel::GUIWidgets

#pragma once

#include "Korva/DataModel/Controls/CBaseParamViewer.h"
#include "Korva/DataModel/GUIWidgets/States/CInactiveWidgetState.h"
#include "Korva/DataModel/GUIWidgets/States/TParamFilmStripGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A level meter or indicator: the knob's film-strip face without any
// interaction; the inactive strip shows while the widget is disabled. GUI
// thread only.
class CGUIImageParamMeter : public GUI::CLightWidget
{
public:
  // May be null.
  explicit CGUIImageParamMeter(IConstCaptureParam* param);
  ~CGUIImageParamMeter() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;

  Controls::CParamViewer& GetViewer() { return m_viewer; }
  CGUIImageParamMeterGraphics& GetMeterGraphics() { return m_graphics; }

private:
  Controls::CParamViewer m_viewer;
  CInactiveWidgetState m_state;
  CGUIImageParamMeterGraphics m_graphics;
};
} // namespace Korva::DataModel::GUIWidgets

#pragma once

#include "Korva/DataModel/Controls/CBaseParamViewer.h"
#include "Korva/DataModel/GUIWidgets/Linear/TGUISkinParamLinearMeterGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A track-and-thumb meter that only shows its parameter: no mouse, no keys;
// its disabled images show while the widget is disabled. GUI thread only.
class CGUIImageParamLinearMeter : public GUI::CLightWidget
{
public:
  // May be null; connect later through GetViewer.
  explicit CGUIImageParamLinearMeter(IConstCaptureParam* param);
  ~CGUIImageParamLinearMeter() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;

  Controls::CParamViewer& GetViewer() { return m_viewer; }
  CGUIImageParamLinearMeterGraphics& GetMeterGraphics() { return m_graphics; }

private:
  Controls::CParamViewer m_viewer;
  CGUIImageParamLinearMeterGraphics m_graphics;
};
} // namespace Korva::DataModel::GUIWidgets

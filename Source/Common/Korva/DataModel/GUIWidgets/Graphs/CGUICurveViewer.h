#pragma once

#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CCurveGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A curve graph: shows a curve model object, takes no mouse input, never
// writes to the model. GUI thread only.
class CGUICurveViewer : public GUI::CLightWidget
{
public:
  // May be null; connect later through GetViewer.
  explicit CGUICurveViewer(IConstCaptureCurve* curve);
  ~CGUICurveViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  Controls::CCurveViewer& GetViewer() { return m_viewer; }
  CCurveGraphics& GetCurveGraphics() { return m_graphics; }

private:
  Controls::CCurveViewer m_viewer;
  CCurveGraphics m_graphics{m_viewer};
};
} // namespace Korva::DataModel::GUIWidgets

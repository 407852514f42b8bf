#pragma once

#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGridGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// The grid behind a curve graph, along the curve's two axes. No mouse input.
// GUI thread only.
class CGUICurveGridViewer : public GUI::CLightWidget
{
public:
  // May be null; connect later through GetViewer.
  explicit CGUICurveGridViewer(IConstCaptureCurve* curve);
  ~CGUICurveGridViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  Controls::CCurveViewer& GetViewer() { return m_viewer; }
  CGridGraphics& GetGridGraphics() { return m_graphics; }

private:
  Controls::CCurveViewer m_viewer;
  CGridGraphics m_graphics{m_viewer.GetXConfig(), m_viewer.GetYConfig()};
};
} // namespace Korva::DataModel::GUIWidgets

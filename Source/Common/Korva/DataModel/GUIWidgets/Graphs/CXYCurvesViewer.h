#pragma once

#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CXYCurvesGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// An XY curves graph over an x and a y curve. No mouse input. GUI thread only.
class CXYCurvesViewer : public GUI::CLightWidget
{
public:
  // Both viewers start over curve (may be null); the element connects them.
  explicit CXYCurvesViewer(IConstCaptureCurve* curve);
  ~CXYCurvesViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  Controls::CCurveViewer& GetXViewer() { return m_x; }
  Controls::CCurveViewer& GetYViewer() { return m_y; }
  CXYCurvesGraphics& GetCurvesGraphics() { return m_graphics; }

private:
  Controls::CCurveViewer m_x;
  Controls::CCurveViewer m_y;
  CXYCurvesGraphics m_graphics{m_x, m_y};
};
} // namespace Korva::DataModel::GUIWidgets

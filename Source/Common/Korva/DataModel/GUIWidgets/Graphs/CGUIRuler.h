#pragma once

#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/Controls/CParamViewerConfig.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIRulerGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A ruler over a parameter description (may be null: nothing is drawn).
// No mouse input. GUI thread only.
class CGUIRuler : public GUI::CLightWidget
{
public:
  explicit CGUIRuler(const Objects::IConstParamInfo* info);
  ~CGUIRuler() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  Controls::CParamViewerConfig& GetConfig() { return m_config; }
  CGUIRulerGraphics& GetRulerGraphics() { return m_graphics; }

private:
  Controls::CParamViewerConfig m_config;
  CGUIRulerGraphics m_graphics{m_config};
};

// The scale of one axis of a curve: the x axis along a horizontal ruler, or
// the y axis along a vertical one. No mouse input. GUI thread only.
class CGUICurveRuler : public GUI::CLightWidget
{
public:
  // curve may be null; connect later through GetViewer.
  CGUICurveRuler(IConstCaptureCurve* curve, bool yAxis);
  ~CGUICurveRuler() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  Controls::CCurveViewer& GetViewer() { return m_viewer; }
  CGUIRulerGraphics& GetRulerGraphics() { return m_graphics; }

private:
  Controls::CCurveViewer m_viewer;
  CGUIRulerGraphics m_graphics;
};

class CGUIXCurveRuler : public CGUICurveRuler
{
public:
  explicit CGUIXCurveRuler(IConstCaptureCurve* curve) : CGUICurveRuler(curve, false) {}
};

class CGUIYCurveRuler : public CGUICurveRuler
{
public:
  explicit CGUIYCurveRuler(IConstCaptureCurve* curve) : CGUICurveRuler(curve, true) {}
};
} // namespace Korva::DataModel::GUIWidgets

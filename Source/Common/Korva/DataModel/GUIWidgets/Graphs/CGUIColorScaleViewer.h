#pragma once

#include "Korva/DataModel/Controls/CParamViewerConfig.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CColorScaleGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A colour scale over a parameter description (may be null: nothing is
// drawn). No mouse input. GUI thread only.
class CGUIColorScaleViewer : public GUI::CLightWidget
{
public:
  explicit CGUIColorScaleViewer(const Objects::IConstParamInfo* info);
  ~CGUIColorScaleViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  Controls::CParamViewerConfig& GetConfig() { return m_config; }
  CColorScaleGraphics& GetScaleGraphics() { return m_graphics; }

private:
  Controls::CParamViewerConfig m_config;
  CColorScaleGraphics m_graphics{m_config};
};
} // namespace Korva::DataModel::GUIWidgets

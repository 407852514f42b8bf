#pragma once

#include "Korva/DataModel/Controls/CParamViewerConfig.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGridGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A grid along two parameter descriptions. No mouse input. GUI thread only.
class CGUIGrid : public GUI::CLightWidget
{
public:
  // Either may be null.
  CGUIGrid(const Objects::IConstParamInfo* x, const Objects::IConstParamInfo* y);
  ~CGUIGrid() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  Controls::CParamViewerConfig& GetXConfig() { return m_x; }
  Controls::CParamViewerConfig& GetYConfig() { return m_y; }
  CGridGraphics& GetGridGraphics() { return m_graphics; }

private:
  Controls::CParamViewerConfig m_x;
  Controls::CParamViewerConfig m_y;
  CGridGraphics m_graphics{m_x, m_y};
};
} // namespace Korva::DataModel::GUIWidgets

#pragma once

#include "Korva/DataModel/GUIWidgets/Buttons/CImageGroupBoxGraphics.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A nine-image frame around its area; takes no mouse input. GUI thread only.
class CGUIImageGroupBox : public GUI::CLightWidget
{
public:
  CGUIImageGroupBox();
  ~CGUIImageGroupBox() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  using CLightWidget::GetGraphics;
  CImageGroupBoxGraphics& GetBoxGraphics() { return m_graphics; }

private:
  CImageGroupBoxGraphics m_graphics;
};
} // namespace Korva::DataModel::GUIWidgets

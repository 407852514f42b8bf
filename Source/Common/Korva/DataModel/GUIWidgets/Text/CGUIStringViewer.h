#pragma once

#include "Korva/DataModel/Controls/CBaseStringViewer.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Text/CTextDrawer.h"

namespace Korva::DataModel::GUIWidgets {
// The text of a model string. GUI thread only.
class CGUIStringViewer : public GUI::CLightWidget
{
public:
  // May be null; connect later through GetViewer.
  CGUIStringViewer(IConstCaptureString* string, bool transparent, bool autoSize);
  ~CGUIStringViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
  using CLightWidget::GetGraphics;
  Controls::CStringViewer& GetViewer() { return m_viewer; }
  Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }

private:
  Controls::CStringViewer m_viewer;
  Graphics::CTextDrawer m_drawer;
};
} // namespace Korva::DataModel::GUIWidgets

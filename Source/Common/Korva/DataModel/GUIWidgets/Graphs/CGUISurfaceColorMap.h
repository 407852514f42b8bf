#pragma once

#include "Korva/DataModel/Controls/CSurfaceViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUISurfaceColorMapDrawer.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A surface model object as a 2-D colour plot. No mouse input. GUI thread only.
class CGUISurfaceColorMap : public GUI::CLightWidget
{
public:
  // May be null: every cell then has the low colour.
  explicit CGUISurfaceColorMap(IConstCaptureSurface* surface);
  ~CGUISurfaceColorMap() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
  using CLightWidget::GetGraphics;
  Controls::CSurfaceViewer& GetViewer() { return m_viewer; }
  CGUISurfaceColorMapDrawer& GetDrawer() { return m_drawer; }

private:
  Controls::CSurfaceViewer m_viewer;
  CGUISurfaceColorMapDrawer m_drawer{m_viewer};
};
} // namespace Korva::DataModel::GUIWidgets

#pragma once

#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Text/CTextDrawer.h"

namespace Korva::DataModel::GUIWidgets {
// A parameter's value as text, in the system's text and control colours; it
// takes no mouse input. GUI thread only.
class CGUIParamTextWidget : public GUI::CLightWidget
{
public:
  // The parameter may be null; the invoker (of the GUI thread) takes the
  // converter's deferred refreshes.
  CGUIParamTextWidget(IConstCaptureParam* param, System::IThreadInvoker* invoker, bool transparent, bool autoSize);
  ~CGUIParamTextWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
  using CLightWidget::GetGraphics;
  Controls::CParamTextViewer& GetViewer() { return m_viewer; }
  Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }

private:
  Controls::CParamTextViewer m_viewer;
  Graphics::CTextDrawer m_drawer;
};

// The same, drawn at half opacity while disabled (the settings panes').
class CGUIOpacityParamTextWidget : public CGUIParamTextWidget
{
public:
  using CGUIParamTextWidget::CGUIParamTextWidget;
  void SetEnabled(bool enabled) override;
};
} // namespace Korva::DataModel::GUIWidgets

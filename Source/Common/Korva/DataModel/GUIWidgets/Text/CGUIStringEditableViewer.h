#pragma once

#include "Korva/DataModel/Controls/CBaseStringViewer.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysStringFineEditDialog.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Text/CTextDrawer.h"

#include <memory>

namespace Korva::DataModel::GUIWidgets {
// A model string's text that a left click edits in the string fine edit
// dialog and a right-button press resets to the string's default. GUI
// thread only.
class CGUIStringEditableViewer : public GUI::CLightWidget
{
public:
  CGUIStringEditableViewer(ICaptureString* string, bool transparent, bool autoSize);
  ~CGUIStringEditableViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
  using CLightWidget::GetGraphics;
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  Controls::CStringControl& GetControl() { return m_control; }
  Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }
  // The dialog opened last, or null.
  CGUISysStringFineEditDialog* GetDialog() { return m_mouse.GetDialog(); }

  class CMouseEvents : public GUI::CMouseTarget
  {
  public:
    CMouseEvents(GUI::IMouseTarget* delegate, CGUIStringEditableViewer& widget)
        : CMouseTarget(delegate), m_widget(widget)
    {
    }
    void OnLeftClick(const GUI::IMouseEvent& event) override;
    // Resets the string in one capture; the press goes no further.
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    CGUISysStringFineEditDialog* GetDialog() { return m_dialog.get(); }

  private:
    CGUIStringEditableViewer& m_widget;
    std::unique_ptr<CGUISysStringFineEditDialog> m_dialog;
  };

private:
  Controls::CStringControl m_control;
  Graphics::CTextDrawer m_drawer;
  CMouseEvents m_mouse;
};
} // namespace Korva::DataModel::GUIWidgets

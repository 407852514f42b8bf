#pragma once

#include "Korva/Core/Values/CEnable.h"
#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// A momentary switch: while the mouse button (over the widget) or Return,
// an arrow or a page key holds it down, its parameter is at position 1, and
// it returns to 0 on release; each press and release is one capture.
// Dragging out releases it and dragging back in with the button held
// presses it again. A switch held by a key is released when the focus goes,
// since that key's release will not reach it. The enable switch is the
// skin's default-keys switch. GUI thread only.
class CToggleSwitchUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
  CToggleSwitchUserControl(GUI::IMouseTarget* mouseDelegate, GUI::IKeyboardTarget* keysDelegate,
                           GUI::ILightWidget& widget, Controls::IParamControl& control, CPushableWidgetState* pushed);

  void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
  void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
  void OnMouseEnter(const GUI::IMouseEvent& event) override;
  void OnMouseLeave(const GUI::IEvent& event) override;
  void OnKeyDown(const GUI::IKeyEvent& event) override;
  void OnKeyUp(const GUI::IKeyEvent& event) override;
  bool HandlesKey(const GUI::IKeyEvent& event) override;
  void OnFocusLost(const GUI::IEvent& event) override;

  Core::CEnable& GetKeysSwitch() { return m_keys; }
  bool IsDown() const { return m_down; }

private:
  static bool IsSwitchKey(const GUI::IKeyEvent& event);
  void Press();
  void Release();

  Core::CEnable m_keys;
  GUI::ILightWidget& m_widget;
  bool m_down = false;
  bool m_downByKey = false;
  bool m_resumeOnEnter = false;
  Controls::IParamControl& m_control;
  CPushableWidgetState* m_pushed;
};
} // namespace Korva::DataModel::GUIWidgets

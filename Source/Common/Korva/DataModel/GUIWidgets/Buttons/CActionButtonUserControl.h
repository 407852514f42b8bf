#pragma once

#include "Korva/Core/Values/CEnable.h"
#include "Korva/DataModel/Controls/CActionControl.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

namespace Korva::DataModel::GUIWidgets {
// The input of an action button: a click runs the left action when the
// button is released over the widget (or on the press, when told to), a
// right click the right action; dragging out releases without running and
// dragging back in with the button held pushes again. Every run lies inside
// the captures of both action controls, never twice for one press. The
// enable switch is the default-keys switch (Return or Enter push). GUI
// thread only.
class CActionButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget, public Core::CEnable
{
public:
  enum EButton
  {
    kLeftAction = 0,
    kRightAction = 1,
  };

  // The controls and the state must outlive this control.
  CActionButtonUserControl(GUI::IMouseTarget* mouseDelegate, GUI::IKeyboardTarget* keysDelegate,
                           GUI::ILightWidget& widget, Controls::CActionControl& left, Controls::CActionControl& right,
                           CPushableWidgetState& pushed);

  void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
  void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
  void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
  void OnRightButtonDown(const GUI::IMouseEvent& event) override;
  void OnRightButtonUp(const GUI::IMouseEvent& event) override;
  void OnRightDoubleClick(const GUI::IMouseEvent& event) override;
  void OnMouseEnter(const GUI::IMouseEvent& event) override;
  void OnMouseLeave(const GUI::IEvent& event) override;
  void OnKeyDown(const GUI::IKeyEvent& event) override;
  void OnKeyUp(const GUI::IKeyEvent& event) override;
  bool HandlesKey(const GUI::IKeyEvent& event) override;

  void SetExecuteOnMouseDown(bool on) { m_executeOnMouseDown = on; }
  bool IsExecuteOnMouseDown() const { return m_executeOnMouseDown; }
  // Pushes or releases; execute asks for the button's action to run at the
  // moment its setting names (the press or the release).
  void SetPushedState(bool pushed, bool execute, int button);

private:
  bool IsPushed() const { return m_pushed.GetValue() == PushableWidget::kPushed; }
  void Run(int button);
  static bool IsEnterKey(const GUI::IKeyEvent& event) { return event.GetKeyCode() == GUI::Keys::kKeyEnter; }

  GUI::ILightWidget& m_widget;
  bool m_resumeOnEnter = false;
  bool m_executeOnMouseDown = false;
  Controls::CActionControl& m_left;
  Controls::CActionControl& m_right;
  CPushableWidgetState& m_pushed;
};
} // namespace Korva::DataModel::GUIWidgets

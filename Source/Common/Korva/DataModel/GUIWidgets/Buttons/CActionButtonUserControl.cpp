#include "Korva/DataModel/GUIWidgets/Buttons/CActionButtonUserControl.h"

namespace Korva::DataModel::GUIWidgets {
CActionButtonUserControl::CActionButtonUserControl(GUI::IMouseTarget* mouseDelegate,
                                                   GUI::IKeyboardTarget* keysDelegate, GUI::ILightWidget& widget,
                                                   Controls::CActionControl& left, Controls::CActionControl& right,
                                                   CPushableWidgetState& pushed)
    : CMouseTarget(mouseDelegate), CKeyboardTarget(keysDelegate), m_widget(widget), m_left(left), m_right(right),
      m_pushed(pushed)
{
}

void CActionButtonUserControl::Run(int button)
{
  Controls::CActionControl& control = button == kLeftAction ? m_left : m_right;
  if (Objects::IConstAction* action = control.GetConnectedAction(); action != nullptr)
    action->Execute();
}

void CActionButtonUserControl::SetPushedState(bool pushed, bool execute, int button)
{
  if (button < kLeftAction || button > kRightAction || pushed == IsPushed())
    return;
  if (pushed)
  {
    m_left.BeginCapture();
    m_right.BeginCapture();
    m_pushed.SetPushed(true);
    if (execute && m_executeOnMouseDown)
      Run(button);
    return;
  }
  if (execute && !m_executeOnMouseDown)
    Run(button);
  m_pushed.SetPushed(false);
  m_left.EndCapture();
  m_right.EndCapture();
}

void CActionButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
  SetPushedState(true, true, kLeftAction);
  CMouseTarget::OnLeftButtonDown(event);
}

void CActionButtonUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
  SetPushedState(true, true, kLeftAction);
  CMouseTarget::OnLeftButtonDown(event);
  CMouseTarget::OnLeftDoubleClick(event);
}

void CActionButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
  SetPushedState(false, m_widget.IsMouseOver(), kLeftAction);
  m_resumeOnEnter = false;
  CMouseTarget::OnLeftButtonUp(event);
}

void CActionButtonUserControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
  SetPushedState(true, true, kRightAction);
  CMouseTarget::OnRightButtonDown(event);
}

void CActionButtonUserControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
  SetPushedState(false, m_widget.IsMouseOver(), kRightAction);
  m_resumeOnEnter = false;
  CMouseTarget::OnRightButtonUp(event);
}

void CActionButtonUserControl::OnRightDoubleClick(const GUI::IMouseEvent& event)
{
  SetPushedState(true, true, kRightAction);
  CMouseTarget::OnRightButtonDown(event);
  SetPushedState(false, m_widget.IsMouseOver(), kRightAction);
  m_resumeOnEnter = false;
  CMouseTarget::OnRightButtonUp(event);
  CMouseTarget::OnRightDoubleClick(event);
}

void CActionButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
  SetPushedState(m_resumeOnEnter, false, kLeftAction);
  CMouseTarget::OnMouseEnter(event);
}

void CActionButtonUserControl::OnMouseLeave(const GUI::IEvent& event)
{
  const bool pushed = IsPushed();
  m_resumeOnEnter = pushed && m_widget.IsMouseDown();
  if (pushed)
  {
    // Released without running.
    m_pushed.SetPushed(false);
    m_left.EndCapture();
    m_right.EndCapture();
  }
  CMouseTarget::OnMouseLeave(event);
}

void CActionButtonUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
  if (IsEnabled() && IsEnterKey(event))
    SetPushedState(true, true, kLeftAction);
  CKeyboardTarget::OnKeyDown(event);
}

void CActionButtonUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
  if (IsEnabled() && IsEnterKey(event))
    SetPushedState(false, true, kLeftAction);
  CKeyboardTarget::OnKeyUp(event);
}

bool CActionButtonUserControl::HandlesKey(const GUI::IKeyEvent& event)
{
  if (IsEnabled() && IsEnterKey(event))
    return true;
  return CKeyboardTarget::HandlesKey(event);
}
} // namespace Korva::DataModel::GUIWidgets

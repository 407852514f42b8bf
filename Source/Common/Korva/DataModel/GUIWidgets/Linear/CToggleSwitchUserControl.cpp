/*
 * Merges mouse, keyboard and focus events into one pressed state, changed only through Press and
 * Release. Both do nothing to the parameter when the state already matches, so overlapping events
 * cannot begin or end a capture twice. Two more flags record whether a key made the press, for
 * focus loss, and whether a drag that left the widget should press again on return.
 */
#include "Korva/DataModel/GUIWidgets/Linear/CToggleSwitchUserControl.h"

namespace Korva::DataModel::GUIWidgets {
using namespace GUI::Keys;

CToggleSwitchUserControl::CToggleSwitchUserControl(GUI::IMouseTarget* mouseDelegate,
                                                   GUI::IKeyboardTarget* keysDelegate, GUI::ILightWidget& widget,
                                                   Controls::IParamControl& control, CPushableWidgetState* pushed)
    : CMouseTarget(mouseDelegate), CKeyboardTarget(keysDelegate), m_widget(widget), m_control(control),
      m_pushed(pushed)
{
}

void CToggleSwitchUserControl::Press()
{
  if (m_down)
    return;
  m_down = true;
  m_control.BeginCapture();
  if (m_pushed != nullptr)
    m_pushed->SetPushed(true);
  // Set inside the capture, as is the return to 0 in Release, which ends the capture last.
  m_control.SetPosition(1.0);
}

void CToggleSwitchUserControl::Release()
{
  m_downByKey = false;
  if (!m_down)
    return;
  m_down = false;
  m_control.SetPosition(0.0);
  if (m_pushed != nullptr)
    m_pushed->SetPushed(false);
  m_control.EndCapture();
}

void CToggleSwitchUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnLeftButtonDown(event);
  Press();
}

void CToggleSwitchUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
  // The second click of a double click presses again.
  CMouseTarget::OnLeftButtonDown(event);
  Press();
  CMouseTarget::OnLeftDoubleClick(event);
}

void CToggleSwitchUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnLeftButtonUp(event);
  Release();
  m_resumeOnEnter = false;
}

void CToggleSwitchUserControl::OnMouseLeave(const GUI::IEvent& event)
{
  CMouseTarget::OnMouseLeave(event);
  if (m_down)
  {
    // Read before the release, and true only if the mouse button is held, so a switch held by a
    // key alone does not press again on re-entry.
    m_resumeOnEnter = m_widget.IsMouseDown();
    Release();
  }
  else
    m_resumeOnEnter = false;
}

void CToggleSwitchUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnMouseEnter(event);
  if (m_resumeOnEnter)
    Press();
  else
    Release();
}

bool CToggleSwitchUserControl::IsSwitchKey(const GUI::IKeyEvent& event)
{
  const EVirtualKey key = event.GetKeyCode();
  // The range test relies on the arrow and page keys having adjoining codes, from arrow up to page
  // down.
  return key == kKeyEnter || (key >= kKeyArrowUp && key <= kKeyPageDown);
}

void CToggleSwitchUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
  // The test for an existing press ignores key repeat. It also keeps a press made by the mouse
  // from being marked as the key's, which would let focus loss release it.
  if (m_keys.IsEnabled() && IsSwitchKey(event) && !m_down)
  {
    Press();
    m_downByKey = true;
  }
  CKeyboardTarget::OnKeyDown(event);
}

void CToggleSwitchUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
  if (m_keys.IsEnabled() && IsSwitchKey(event))
    Release();
  CKeyboardTarget::OnKeyUp(event);
}

bool CToggleSwitchUserControl::HandlesKey(const GUI::IKeyEvent& event)
{
  // Claims the same keys that OnKeyDown and OnKeyUp act on; the three must stay in step.
  if (m_keys.IsEnabled() && IsSwitchKey(event))
    return true;
  return CKeyboardTarget::HandlesKey(event);
}

void CToggleSwitchUserControl::OnFocusLost(const GUI::IEvent& event)
{
  if (m_downByKey)
    Release();
  CKeyboardTarget::OnFocusLost(event);
}
} // namespace Korva::DataModel::GUIWidgets

/*
 * Turns mouse and key events into steps or resets of one parameter. A left press or a push key
 * opens a capture and marks the widget pushed; the release may step the parameter, then clears the
 * mark and closes the capture. The pushed state thus doubles as the record of an open push
 * capture, so handlers consult it before opening or closing one. The event handlers finish by
 * passing the event on to the base class targets.
 */
#include "Korva/DataModel/GUIWidgets/Buttons/CButtonUserControl.h"

namespace Korva::DataModel::GUIWidgets {
using namespace GUI::Keys;

CButtonUserControl::CButtonUserControl(GUI::IMouseTarget* mouseDelegate, GUI::IKeyboardTarget* keysDelegate,
                                       GUI::ILightWidget& widget, Controls::IParamControl& control,
                                       CPushableWidgetState& pushed)
    : CMouseTarget(mouseDelegate), CKeyboardTarget(keysDelegate), m_widget(widget), m_control(control),
      m_pushed(pushed)
{
}

// Rounds the position to the nearest index and moves one on. With 3 positions last is 2: position
// 0.5 gives int(1.0 + 0.5) = 1, so 2 / 2 = 1.0 is written. From 1.0 the index is 2, which goes to
// 0.0 when looping and otherwise stays at 1.0.
void CButtonUserControl::Step()
{
  int positions = static_cast<int>(m_control.GetVisiblePositionsCount());
  if (positions < 0)
    positions = 2; // continuous: toggles between the ends
  // One position leaves nowhere to step, and last would be a zero divisor.
  if (positions <= 1)
    return;
  const int last = positions - 1;
  const int index = static_cast<int>(last * m_control.GetPosition() + 0.5);
  if (index < last)
    m_control.SetPosition(static_cast<float>(index + 1) / static_cast<float>(last));
  else
    m_control.SetPosition(m_loop ? 0.0 : 1.0);
}

void CButtonUserControl::Push()
{
  m_control.BeginCapture();
  m_pushed.SetPushed(true);
}

void CButtonUserControl::SetPushedState(bool pushed, bool apply)
{
  // Ignoring an unchanged state keeps BeginCapture and EndCapture paired. A reset click does not
  // push, so its release ends here without a step.
  if (pushed == IsPushed())
    return;
  if (pushed)
  {
    Push();
    return;
  }
  // The step must precede EndCapture to belong to the same gesture.
  if (apply)
    Step();
  m_pushed.SetPushed(false);
  m_control.EndCapture();
}

void CButtonUserControl::ResetAsOneGesture()
{
  m_control.BeginCapture();
  m_control.ResetToDefault();
  m_control.EndCapture();
}

void CButtonUserControl::Press(const GUI::IMouseEvent& event)
{
  m_control.SetFine(event.IsModifierDown(kModifierShift));
  if (event.IsModifierDown(m_resetModifier))
    ResetAsOneGesture();
  else if (!IsPushed())
    Push();
}

void CButtonUserControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
  Press(event);
  CMouseTarget::OnLeftButtonDown(event);
}

void CButtonUserControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
  Press(event);
  CMouseTarget::OnLeftButtonDown(event);
  CMouseTarget::OnLeftDoubleClick(event);
}

void CButtonUserControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
  m_control.SetFine(event.IsModifierDown(kModifierShift));
  SetPushedState(false, m_widget.IsMouseOver());
  // A release ends the drag, even outside the widget, so coming back in must not push again.
  m_resumeOnEnter = false;
  CMouseTarget::OnLeftButtonUp(event);
}

void CButtonUserControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
  m_control.BeginCapture();
  m_control.ResetToDefault();
  CMouseTarget::OnRightButtonDown(event);
}

void CButtonUserControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
  m_control.EndCapture();
  CMouseTarget::OnRightButtonUp(event);
}

void CButtonUserControl::OnMouseEnter(const GUI::IMouseEvent& event)
{
  if (m_resumeOnEnter && !IsPushed())
    Push();
  else if (!m_resumeOnEnter && IsPushed())
  {
    m_pushed.SetPushed(false);
    m_control.EndCapture();
  }
  CMouseTarget::OnMouseEnter(event);
}

void CButtonUserControl::OnMouseLeave(const GUI::IEvent& event)
{
  const bool pushed = IsPushed();
  // The push resumes on return only if the mouse button is down; a push held by a key alone is
  // dropped without a step.
  m_resumeOnEnter = pushed && m_widget.IsMouseDown();
  if (pushed)
  {
    m_pushed.SetPushed(false);
    m_control.EndCapture();
  }
  CMouseTarget::OnMouseLeave(event);
}

bool CButtonUserControl::IsPushKey(const GUI::IKeyEvent& event)
{
  const EVirtualKey key = event.GetKeyCode();
  return key == kKeyEnter || (key >= kKeyArrowUp && key <= kKeyPageDown);
}

bool CButtonUserControl::IsResetKey(const GUI::IKeyEvent& event)
{
  return event.GetKeyCode() == kKeyCharacter && (event.GetCharacter() == 'd' || event.GetCharacter() == 'D');
}

// The pushed check keeps a repeating key from opening a second capture; the step itself waits for
// OnKeyUp.
void CButtonUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
  if (IsEnabled())
  {
    if (IsResetKey(event))
      ResetAsOneGesture();
    else if (IsPushKey(event) && !IsPushed())
      Push();
  }
  CKeyboardTarget::OnKeyDown(event);
}

void CButtonUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
  if (IsEnabled() && IsPushKey(event))
    SetPushedState(false, true);
  CKeyboardTarget::OnKeyUp(event);
}

bool CButtonUserControl::HandlesKey(const GUI::IKeyEvent& event)
{
  if (IsEnabled() && (IsPushKey(event) || IsResetKey(event)))
    return true;
  return CKeyboardTarget::HandlesKey(event);
}
} // namespace Korva::DataModel::GUIWidgets

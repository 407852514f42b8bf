/*
 * Turns wheel notches, right clicks and keys into position changes of one parameter control, and
 * passes the events on to the base classes. The mouse handlers call the base first and act
 * afterwards, while the key handlers act first. Changes are made inside a capture: a reset closes
 * its own, a wheel burst can leave that to the timer helper, and a key step leaves it to the key
 * release or the loss of focus.
 */
#include "Korva/DataModel/GUIWidgets/Buttons/CSkinParamDropDownUserControl.h"

namespace Korva::DataModel::GUIWidgets {
using namespace GUI::Keys;

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(GUI::IMouseTarget* mouseDelegate,
                                                             GUI::IKeyboardTarget* keysDelegate,
                                                             Controls::IParamControl& control,
                                                             System::ITimerProvider* timers)
    : CMouseTarget(mouseDelegate), CKeyboardTarget(keysDelegate), m_control(control), m_wheel(timers, control)
{
}

void CSkinParamDropDownUserControl::OnRightClick(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnRightClick(event);
  m_wheel.Cancel();
  m_control.BeginCapture();
  m_control.ResetToDefault();
  m_control.EndCapture();
}

void CSkinParamDropDownUserControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
  CMouseTarget::OnMouseWheel(event);
  m_control.SetFine(event.IsModifierDown(kModifierShift));
  const int notches = m_reverseWheel ? -event.GetDelta() : event.GetDelta();
  const double positions = m_control.GetVisiblePositionsCount();
  // With 5 visible positions one notch moves 1 / 4 = 0.25 of the axis. A count of 1 would divide
  // by zero, and the continuous axis's -1 has no step, so both move by nothing.
  const double delta = positions > 1 ? notches / (positions - 1) : 0.0;
  if (m_wheel.HasTimerProvider())
    m_wheel.Restart(m_wheelDelayMs);
  m_control.BeginCapture();
  m_control.SetPosition(m_control.GetPosition() + delta);
  // While the timer is pending the capture stays open, so that the next notch joins it; with
  // nothing pending it has to end here.
  if (!m_wheel.IsPending())
    m_control.EndCapture();
  m_control.SetFine(false);
}

void CSkinParamDropDownUserControl::Step(double delta)
{
  // Opened even when there are too few positions to step, because OnKeyUp ends the capture without
  // knowing whether anything moved.
  m_control.BeginCapture();
  const int positions = m_control.GetPositionsCount();
  if (positions > 1)
    m_control.SetPosition(m_control.GetPosition() + delta / (positions - 1));
}

bool CSkinParamDropDownUserControl::IsOwnKey(const GUI::IKeyEvent& event)
{
  const EVirtualKey key = event.GetKeyCode();
  // Relies on the arrow codes being contiguous, with up first and right last.
  if (key >= kKeyArrowUp && key <= kKeyArrowRight)
    return true;
  const int c = event.GetCharacter();
  return key == kKeyCharacter && (c == '+' || c == '-' || c == 'd' || c == 'D');
}

void CSkinParamDropDownUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
  if (IsEnabled())
  {
    // Applies to "+" and "-" only: on a reversed control "+" steps by -1, while the arrows keep
    // their direction.
    const double reverse = m_control.IsReversed() ? -1.0 : 1.0;
    switch (event.GetKeyCode())
    {
    case kKeyArrowUp:
    case kKeyArrowLeft:
      Step(-1);
      break;
    case kKeyArrowDown:
    case kKeyArrowRight:
      Step(1);
      break;
    case kKeyCharacter:
      if (event.GetCharacter() == '+')
        Step(reverse);
      else if (event.GetCharacter() == '-')
        Step(-reverse);
      else if (event.GetCharacter() == 'd' || event.GetCharacter() == 'D')
      {
        m_control.BeginCapture();
        m_control.ResetToDefault();
        m_control.EndCapture();
      }
      break;
    default:
      break;
    }
  }
  CKeyboardTarget::OnKeyDown(event);
}

void CSkinParamDropDownUserControl::OnKeyUp(const GUI::IKeyEvent& event)
{
  if (HandlesKey(event))
    m_control.EndCapture();
  CKeyboardTarget::OnKeyUp(event);
}

bool CSkinParamDropDownUserControl::HandlesKey(const GUI::IKeyEvent& event)
{
  if (IsEnabled() && IsOwnKey(event))
    return true;
  return CKeyboardTarget::HandlesKey(event);
}

void CSkinParamDropDownUserControl::OnFocusLost(const GUI::IEvent& event)
{
  // The release of a held key may go elsewhere once the focus is gone, so its capture is closed
  // here.
  m_control.EndCapture();
  CKeyboardTarget::OnFocusLost(event);
}
} // namespace Korva::DataModel::GUIWidgets

/*
 * Turns key presses into changes of one parameter. Step opens a capture and moves the position; a
 * key up or the loss of focus ends it. Key downs, key ups and focus loss also go on to the base
 * class.
 */
#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobKeyboardControl.h"

#include "Korva/DataModel/GUIWidgets/Knobs/CFineEditDialogSlot.h"
#include "Korva/DataModel/GUIWidgets/Knobs/ParamSteps.h"

namespace Korva::DataModel::GUIWidgets {
using namespace GUI::Keys;

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget* delegate, GUI::ILightWidget& widget,
                                                     Controls::IParamControl& control)
    : CKeyboardTarget(delegate), m_control(control), m_dialog(std::make_unique<CFineEditDialogSlot>(control)),
      m_widget(widget)
{
}

CParamKnobKeyboardControl::~CParamKnobKeyboardControl() = default;

void CParamKnobKeyboardControl::Step(double units)
{
  // Left open here; OnKeyUp or OnFocusLost ends it.
  m_control.BeginCapture();
  const double start = m_control.GetPosition();
  // From 0.5, with a unit of 0.01 and a page of 5, Page Up asks for 0.55.
  m_control.SetPosition(start + units * PositionUnit(m_control, m_pixelRange));
}

bool CParamKnobKeyboardControl::IsOwnKey(const GUI::IKeyEvent& event) const
{
  switch (event.GetKeyCode())
  {
  // Shift moves nothing but switches fine mode, so it counts as an own key.
  case kKeyShift:
  case kKeyArrowUp:
  case kKeyArrowDown:
  case kKeyArrowLeft:
  case kKeyArrowRight:
  case kKeyPageUp:
  case kKeyPageDown:
    return true;
  case kKeyCharacter:
    switch (event.GetCharacter())
    {
    case '+':
    case '-':
    case 'd':
    case 'D':
    case 'e':
    case 'E':
      return true;
    default:
      return false;
    }
  default:
    return false;
  }
}

void CParamKnobKeyboardControl::OnKeyDown(const GUI::IKeyEvent& event)
{
  if (IsEnabled())
  {
    // Set before the switch, so the step below already uses it.
    m_control.SetFine(event.IsModifierDown(kModifierShift));
    // Only "+" and "-" use this; arrows and page keys keep their sign on a reversed control.
    const double reverse = m_control.IsReversed() ? -1.0 : 1.0;
    const double page = m_control.GetFixedFactor();
    switch (event.GetKeyCode())
    {
    case kKeyArrowUp:
    case kKeyArrowRight:
      Step(1);
      break;
    case kKeyArrowDown:
    case kKeyArrowLeft:
      Step(-1);
      break;
    case kKeyPageUp:
      Step(page);
      break;
    case kKeyPageDown:
      Step(-page);
      break;
    case kKeyCharacter:
      switch (event.GetCharacter())
      {
      case '+':
        Step(reverse);
        break;
      case '-':
        Step(-reverse);
        break;
      case 'd':
      case 'D':
        // A reset is a whole gesture by itself, begun and ended here.
        m_control.BeginCapture();
        m_control.ResetToDefault();
        m_control.EndCapture();
        break;
      case 'e':
      case 'E':
        // With the dialog disabled, IsOwnKey still claims the key.
        if (m_fineEditEnabled)
          m_dialog->Open(m_widget, m_widget.GetScreenPosition());
        break;
      default:
        break;
      }
      break;
    default:
      break;
    }
  }
  CKeyboardTarget::OnKeyDown(event);
}

bool CParamKnobKeyboardControl::HandlesKey(const GUI::IKeyEvent& event)
{
  if (IsEnabled() && IsOwnKey(event))
    return true;
  return CKeyboardTarget::HandlesKey(event);
}

void CParamKnobKeyboardControl::OnKeyUp(const GUI::IKeyEvent& event)
{
  if (IsEnabled())
  {
    m_control.SetFine(event.IsModifierDown(kModifierShift));
    // Releasing Shift ends the capture too, and so does a key that only the base class claims.
    if (HandlesKey(event))
      m_control.EndCapture();
  }
  CKeyboardTarget::OnKeyUp(event);
}

void CParamKnobKeyboardControl::OnFocusLost(const GUI::IEvent& event)
{
  // Done even while the keys are disabled: a key held as the focus goes may send its key up
  // elsewhere, leaving the capture open.
  m_control.EndCapture();
  CKeyboardTarget::OnFocusLost(event);
}
} // namespace Korva::DataModel::GUIWidgets

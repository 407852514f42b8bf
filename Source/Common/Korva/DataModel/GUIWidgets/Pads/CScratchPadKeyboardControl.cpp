/*
 * Turns key presses into steps, resets and the fine edit dialog for three parameters. OnKeyDown
 * opens a capture through Step and leaves it open, so that auto-repeated presses belong to one
 * gesture; OnKeyUp or OnFocusLost closes it through EndAll. IsOwnKey must accept the keys that
 * OnKeyDown acts on, since HandlesKey reports them and OnKeyUp relies on that answer to end the
 * captures.
 */
#include "Korva/DataModel/GUIWidgets/Pads/CScratchPadKeyboardControl.h"

#include "Korva/DataModel/GUIWidgets/Knobs/CFineEditDialogSlot.h"
#include "Korva/DataModel/GUIWidgets/Knobs/ParamSteps.h"

namespace Korva::DataModel::GUIWidgets {
using namespace GUI::Keys;

CScratchPadKeyboardControl::CScratchPadKeyboardControl(GUI::IKeyboardTarget* delegate, GUI::ILightWidget& widget,
                                                       Controls::IParamControl& x, Controls::IParamControl& y,
                                                       Controls::IParamControl& z)
    : CKeyboardTarget(delegate), m_widget(widget), m_x(x), m_y(y), m_z(z),
      m_dialog(std::make_unique<CFineEditDialogSlot>(z))
{
}

CScratchPadKeyboardControl::~CScratchPadKeyboardControl() = default;

void CScratchPadKeyboardControl::SetFine(bool fine)
{
  m_x.SetFine(fine);
  m_y.SetFine(fine);
  m_z.SetFine(fine);
}

// Moves the control by count units, where the unit comes from the pixel range. The capture stays
// open on return, so a caller must see to it that EndAll follows.
void CScratchPadKeyboardControl::Step(Controls::IParamControl& control, double range, double count)
{
  control.BeginCapture();
  control.SetPosition(control.GetPosition() + count * PositionUnit(control, range));
}

void CScratchPadKeyboardControl::EndAll()
{
  m_x.EndCapture();
  m_y.EndCapture();
  m_z.EndCapture();
}

bool CScratchPadKeyboardControl::IsOwnKey(const GUI::IKeyEvent& event)
{
  const EVirtualKey key = event.GetKeyCode();
  // This range test needs the arrow and page key codes to lie together between these two values.
  if (key >= kKeyArrowUp && key <= kKeyPageDown)
    return true;
  // The -1 matches no case, so a key that is not a character falls through to false.
  switch (key == kKeyCharacter ? event.GetCharacter() : -1)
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
}

void CScratchPadKeyboardControl::OnKeyDown(const GUI::IKeyEvent& event)
{
  if (IsEnabled())
  {
    SetFine(event.IsModifierDown(kModifierShift));
    // With a reversed Z the sign flips: "+" then steps the position by -1 unit and "-" by +1.
    const double zDirection = m_z.IsReversed() ? -1.0 : 1.0;
    switch (event.GetKeyCode())
    {
    case kKeyArrowUp:
      Step(m_y, m_yRange, 1);
      break;
    case kKeyArrowDown:
      Step(m_y, m_yRange, -1);
      break;
    case kKeyArrowRight:
      Step(m_x, m_xRange, 1);
      break;
    case kKeyArrowLeft:
      Step(m_x, m_xRange, -1);
      break;
    case kKeyPageUp:
      Step(m_y, m_yRange, m_y.GetFixedFactor());
      break;
    case kKeyPageDown:
      Step(m_y, m_yRange, -m_y.GetFixedFactor());
      break;
    case kKeyCharacter:
      switch (event.GetCharacter())
      {
      case '+':
        Step(m_z, m_zRange, zDirection);
        break;
      case '-':
        Step(m_z, m_zRange, -zDirection);
        break;
      case 'd':
      case 'D':
        // The captures are opened before the first reset and closed after the last, so the three
        // resets lie within overlapping gestures.
        m_x.BeginCapture();
        m_y.BeginCapture();
        m_z.BeginCapture();
        m_x.ResetToDefault();
        m_y.ResetToDefault();
        m_z.ResetToDefault();
        EndAll();
        break;
      case 'e':
      case 'E':
        if (m_fineEditEnabled)
        {
          const Core::C2DPoint origin = m_widget.GetScreenPosition();
          const Core::C2DSize size = m_widget.GetSize();
          // The dialog opens in screen coordinates: an origin of (100, 50) and a size of 80 by 40
          // give (140, 70).
          m_dialog->Open(m_widget, Core::C2DPoint(origin.x + size.width / 2, origin.y + size.height / 2));
        }
        break;
      default:
        break;
      }
      break;
    default:
      break;
    }
  }
  // The base class gets the event even when the key was used here or the control is disabled.
  CKeyboardTarget::OnKeyDown(event);
}

void CScratchPadKeyboardControl::OnKeyUp(const GUI::IKeyEvent& event)
{
  if (IsEnabled())
  {
    // Releasing one handled key ends all three captures, even while another key is still down; the
    // next repeat of that key opens its capture again.
    if (HandlesKey(event))
      EndAll();
    SetFine(event.IsModifierDown(kModifierShift));
  }
  CKeyboardTarget::OnKeyUp(event);
}

bool CScratchPadKeyboardControl::HandlesKey(const GUI::IKeyEvent& event)
{
  if (IsEnabled() && IsOwnKey(event))
    return true;
  return CKeyboardTarget::HandlesKey(event);
}

// There is no IsEnabled check here, unlike in the key handlers, so a control disabled while a key
// was held still closes its captures.
void CScratchPadKeyboardControl::OnFocusLost(const GUI::IEvent& event)
{
  // A held key's release goes elsewhere now: end what it opened.
  EndAll();
  CKeyboardTarget::OnFocusLost(event);
}
} // namespace Korva::DataModel::GUIWidgets

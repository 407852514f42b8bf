/*
 * Turns mouse events into captures of one parameter control, with the base class seeing each event
 * first. A left press records an anchor, made of a screen point and a position, from which the
 * drag handler computes each new value; the release ends the capture unless the fine edit dialog
 * is open. A wheel notch can leave its capture open for a timer to end, so the button and
 * double-click handlers cancel that timer before they begin or end a capture. Otherwise a late
 * timer could end a gesture that is not its own.
 */
#include "Korva/DataModel/GUIWidgets/Knobs/CParamKnobMouseControl.h"

#include "Korva/DataModel/GUIWidgets/Knobs/CFineEditDialogSlot.h"
#include "Korva/DataModel/GUIWidgets/Knobs/ParamSteps.h"

namespace Korva::DataModel::GUIWidgets {
using GUI::Keys::kModifierShift;

CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget* delegate, GUI::ILightWidget& widget,
                                               Controls::IParamControl& control, CPushableWidgetState* pushed,
                                               System::ITimerProvider* timers)
    : CMouseTarget(delegate), m_widget(widget), m_control(control), m_pushed(pushed),
      m_dialog(std::make_unique<CFineEditDialogSlot>(control)), m_wheel(timers, control)
{
}

// Defaulted here because the header only forward-declares the dialog slot, and unique_ptr needs
// the complete type to delete it.
CParamKnobMouseControl::~CParamKnobMouseControl() = default;

void CParamKnobMouseControl::SetFineFromShift(bool shift) { m_control.SetFine(shift); }

// Drags are measured on the screen, so a widget that moves under a still pointer adds no distance.
Core::C2DPoint CParamKnobMouseControl::ToScreen(const Core::C2DPoint& point) const
{
  const Core::C2DPoint screen = m_widget.GetScreenPosition();
  return Core::C2DPoint(point.x + screen.x, point.y + screen.y);
}

void CParamKnobMouseControl::ResetAsOneGesture()
{
  m_control.BeginCapture();
  m_control.ResetToDefault();
  m_control.EndCapture();
}

void CParamKnobMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnLeftButtonDown(event);
  SetFineFromShift(event.IsModifierDown(kModifierShift));
  // A wheel burst still open is taken over, not closed in between.
  m_wheel.Cancel();
  if (IsResetModifierDown(event))
  {
    ResetAsOneGesture();
    return;
  }
  m_dragging = true;
  m_originPosition = m_control.GetPosition();
  m_dragOrigin = ToScreen(event.GetPosition());
  m_lastPoint = m_dragOrigin;
  m_fineAtLastEvent = m_control.IsFine();
  m_control.BeginCapture();
  if (m_pushed != nullptr)
    m_pushed->SetPushed(true);
}

bool CParamKnobMouseControl::OnDragDetect(const GUI::IMouseEvent& event)
{
  (void)CMouseTarget::OnDragDetect(event);
  if (!m_dragging)
    return true;
  SetFineFromShift(event.IsModifierDown(kModifierShift));
  const bool fine = m_control.IsFine();
  if (fine != m_fineAtLastEvent)
  {
    // Shift pressed or released mid-drag: go on from here, no jump.
    m_dragOrigin = m_lastPoint;
    m_originPosition = m_control.GetPosition();
  }
  const Core::C2DPoint point = ToScreen(event.GetPosition());
  if (m_pixelRange != 0)
  {
    // Moving up counts as positive, as y grows downwards. With a range of 60, 30 pixels up from
    // 0.5 give 0.5 + 30/60 = 1.0, or 0.55 at a fine factor of 10.
    const int distance = m_horizontal ? point.x - m_dragOrigin.x : m_dragOrigin.y - point.y;
    if (distance != 0)
      m_control.SetPosition(m_originPosition + FineScale(m_control) * distance / m_pixelRange);
  }
  m_lastPoint = point;
  m_fineAtLastEvent = fine;
  return true;
}

void CParamKnobMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnLeftButtonUp(event);
  SetFineFromShift(event.IsModifierDown(kModifierShift));
  m_dragging = false;
  if (m_pushed != nullptr)
    m_pushed->SetPushed(false);
  // The open dialog holds the gesture until it closes.
  if (m_dialog->IsOpen())
    return;
  m_wheel.Cancel();
  m_control.EndCapture();
}

void CParamKnobMouseControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
  if (!m_fineEditEnabled)
  {
    CMouseTarget::OnLeftDoubleClick(event);
    return;
  }
  CMouseTarget::OnLeftDoubleClick(event);
  m_wheel.Cancel();
  // The press's capture ends before the dialog opens; a button release while it is open then
  // leaves the capture alone.
  m_control.EndCapture();
  m_dialog->Open(m_widget, ToScreen(event.GetPosition()));
}

void CParamKnobMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnRightButtonDown(event);
  m_wheel.Cancel();
  // Unlike the modifier click, this capture stays open until the right button is released.
  m_control.BeginCapture();
  m_control.ResetToDefault();
}

void CParamKnobMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnRightButtonUp(event);
  m_wheel.Cancel();
  m_control.EndCapture();
}

void CParamKnobMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
  CMouseTarget::OnMouseWheel(event);
  SetFineFromShift(event.IsModifierDown(kModifierShift));
  const int notches = m_reverseWheel ? -event.GetDelta() : event.GetDelta();
  // Worked out while fine mode is still set, since it is cleared below. Two notches on an
  // unstepped parameter with a range of 60 move it by 2/60.
  const double step = notches * PositionUnit(m_control, m_pixelRange);
  if (m_wheel.HasTimerProvider())
    m_wheel.Restart(m_wheelDelayMs);
  m_control.BeginCapture();
  m_control.SetPosition(m_control.GetPosition() + step);
  m_control.SetFine(false);
  if (!m_wheel.IsPending())
    m_control.EndCapture();
}
} // namespace Korva::DataModel::GUIWidgets

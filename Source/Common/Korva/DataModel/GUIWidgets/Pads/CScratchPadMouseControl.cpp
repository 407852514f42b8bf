/*
 * Turns mouse gestures into changes of three parameters. A left press stores anchors and opens
 * captures, OnDragDetect sets X and Y relative to those anchors, and the release closes the
 * captures; m_dragging ties the three together. The right button resets on press and holds the
 * captures until it goes up. The wheel steps Z, whose capture may outlast the event, so a reset
 * cancels m_wheel before opening its own.
 */
#include "Korva/DataModel/GUIWidgets/Pads/CScratchPadMouseControl.h"

#include "Korva/DataModel/GUIWidgets/Knobs/CFineEditDialogSlot.h"
#include "Korva/DataModel/GUIWidgets/Knobs/ParamSteps.h"

namespace Korva::DataModel::GUIWidgets {
using GUI::Keys::kModifierShift;

CScratchPadMouseControl::CScratchPadMouseControl(GUI::IMouseTarget* delegate, GUI::ILightWidget& widget,
                                                 Controls::IParamControl& x, Controls::IParamControl& y,
                                                 Controls::IParamControl& z, CPushableWidgetState* pushed,
                                                 System::ITimerProvider* timers)
    : CMouseTarget(delegate), m_widget(widget), m_x(x), m_y(y), m_z(z), m_pushed(pushed),
      m_dialog(std::make_unique<CFineEditDialogSlot>(z)), m_wheel(timers, z)
{
}

CScratchPadMouseControl::~CScratchPadMouseControl() = default;

Core::C2DPoint CScratchPadMouseControl::ToScreen(const Core::C2DPoint& point) const
{
  const Core::C2DPoint screen = m_widget.GetScreenPosition();
  return Core::C2DPoint(point.x + screen.x, point.y + screen.y);
}

void CScratchPadMouseControl::SetFineFromShift(bool shift)
{
  m_x.SetFine(shift);
  m_y.SetFine(shift);
}

void CScratchPadMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnLeftButtonDown(event);
  if (IsResetModifierDown(event))
  {
    m_x.BeginCapture();
    m_y.BeginCapture();
    // A pending wheel step still has Z's capture in its charge; it is cancelled so that it cannot
    // interfere with the one opened next.
    m_wheel.Cancel();
    m_z.BeginCapture();
    m_x.ResetToDefault();
    m_y.ResetToDefault();
    m_z.ResetToDefault();
    m_x.EndCapture();
    m_y.EndCapture();
    m_wheel.Cancel();
    m_z.EndCapture();
    // Returning before m_dragging is set makes the rest of this press inert: the drag moves
    // nothing and the release ends no capture.
    return;
  }
  m_dragging = true;
  m_xAnchor = m_x.GetPosition();
  m_yAnchor = m_y.GetPosition();
  // The anchor is kept in screen coordinates, so the drag distance stays right if the widget
  // itself moves meanwhile.
  m_anchorPoint = ToScreen(event.GetPosition());
  m_lastPoint = m_anchorPoint;
  SetFineFromShift(event.IsModifierDown(kModifierShift));
  m_fine = m_x.IsFine() || m_y.IsFine();
  m_x.BeginCapture();
  m_y.BeginCapture();
  if (m_pushed != nullptr)
    m_pushed->SetPushed(true);
}

bool CScratchPadMouseControl::OnDragDetect(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnMouseDrag(event);
  if (!m_dragging)
    return true;
  SetFineFromShift(event.IsModifierDown(kModifierShift));
  const bool fine = m_x.IsFine() || m_y.IsFine();
  if (fine != m_fine)
  {
    // When fine mode changes in mid-drag, the anchors move to the last point and the current
    // positions. Otherwise the new scale would apply to the whole distance already dragged and the
    // value would jump.
    m_anchorPoint = m_lastPoint;
    m_xAnchor = m_x.GetPosition();
    m_yAnchor = m_y.GetPosition();
  }
  const Core::C2DPoint point = ToScreen(event.GetPosition());
  // Computed from the anchor, not from the previous event, so rounding does not add up. With range
  // 40, scale 1 and an anchor of 0.5, 10 pixels to the right give 0.75. A zero range leaves the
  // axis alone.
  if (m_xRange != 0)
    m_x.SetPosition(m_xAnchor + FineScale(m_x) * (point.x - m_anchorPoint.x) / m_xRange);
  if (m_yRange != 0)
    m_y.SetPosition(m_yAnchor + FineScale(m_y) * (m_anchorPoint.y - point.y) / m_yRange);
  m_lastPoint = point;
  m_fine = fine;
  return true;
}

void CScratchPadMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnLeftButtonUp(event);
  // A release after a reset press finds no drag and skips this, as that press closed its own
  // captures.
  if (m_dragging)
  {
    m_dragging = false;
    if (m_pushed != nullptr)
      m_pushed->SetPushed(false);
    m_x.EndCapture();
    m_y.EndCapture();
  }
  SetFineFromShift(event.IsModifierDown(kModifierShift));
}

void CScratchPadMouseControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnLeftDoubleClick(event);
  if (m_fineEditEnabled)
    m_dialog->Open(m_widget, ToScreen(event.GetPosition()));
}

void CScratchPadMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnRightButtonDown(event);
  m_x.BeginCapture();
  m_x.ResetToDefault();
  m_y.BeginCapture();
  m_y.ResetToDefault();
  m_wheel.Cancel();
  m_z.BeginCapture();
  m_z.ResetToDefault();
}

void CScratchPadMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
  CMouseTarget::OnRightButtonUp(event);
  m_x.EndCapture();
  m_y.EndCapture();
  m_wheel.Cancel();
  m_z.EndCapture();
}

void CScratchPadMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
  CMouseTarget::OnMouseWheel(event);
  m_z.SetFine(event.IsModifierDown(kModifierShift));
  const int notches = m_reverseWheel ? -event.GetDelta() : event.GetDelta();
  const double step = notches * PositionUnit(m_z, m_zRange);
  // Restarted before the step so that IsPending below tells whether the capture may stay open.
  // With a timer, notches in quick succession share one capture; without one, each notch opens and
  // closes its own.
  if (m_wheel.HasTimerProvider())
    m_wheel.Restart(m_wheelDelayMs);
  m_z.BeginCapture();
  m_z.SetPosition(m_z.GetPosition() + step);
  // Shift counts for this wheel event alone, so Z does not stay in fine mode.
  m_z.SetFine(false);
  if (!m_wheel.IsPending())
    m_z.EndCapture();
}
} // namespace Korva::DataModel::GUIWidgets

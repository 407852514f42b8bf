/*
 * Draws a string straight from its control and edits it by mouse: a left click opens a dialog on
 * the same control, a right press writes the default.
 */
#include "Korva/DataModel/GUIWidgets/Text/CGUIStringEditableViewer.h"

namespace Korva::DataModel::GUIWidgets {
CGUIStringEditableViewer::CGUIStringEditableViewer(ICaptureString* string, bool transparent, bool autoSize)
    : m_control(string), m_drawer(m_control, autoSize), m_mouse(CLightWidget::GetMouseTarget(), *this)
{
  m_drawer.SetTransparent(transparent);
  SetMouseSensitive(true);
  ConnectGraphics();
}

CGUIStringEditableViewer::~CGUIStringEditableViewer() { DisconnectGraphics(); }

void CGUIStringEditableViewer::CMouseEvents::OnLeftClick(const GUI::IMouseEvent& event)
{
  // Destroys the previous dialog before the next is made, so the widget holds at most one.
  m_dialog.reset();
  m_dialog = std::make_unique<CGUISysStringFineEditDialog>(m_widget.m_control);
  // The event position is offset by the widget's: a click at (5, 3) in a widget at (100, 50) opens
  // at (105, 53).
  const Core::C2DPoint screen = m_widget.GetScreenPosition();
  const Core::C2DPoint point = event.GetPosition();
  (void)m_dialog->Open(m_widget.GetParentWindow(), Core::C2DPoint(screen.x + point.x, screen.y + point.y));
  CMouseTarget::OnLeftClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnRightButtonDown(const GUI::IMouseEvent&)
{
  Controls::CStringControl& control = m_widget.m_control;
  control.BeginCapture();
  control.SetValue(control.GetInfo().GetDefault());
  control.EndCapture();
}
} // namespace Korva::DataModel::GUIWidgets

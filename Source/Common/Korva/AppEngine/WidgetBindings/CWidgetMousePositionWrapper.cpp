/*
 * Keeps the last pointer position a widget reported and notifies per axis. The point is stored
 * unscaled, and the screen getters add it to the widget's screen position, read at each call.
 */
#include "Korva/AppEngine/WidgetBindings/CWidgetMousePositionWrapper.h"

#include "Korva/GUI/Interfaces/ILightWidget.h"

namespace Korva::AppEngine {

CWidgetMousePositionWrapper::CWidgetMousePositionWrapper(GUI::ILightWidget& widget, double scale)
    : m_scale(scale < 0 ? 1.0 : scale), m_positionCommand(this, &CWidgetMousePositionWrapper::OnMousePosition),
      m_position(0, 0), m_widget(widget)
{
  // A scale of 0 would divide by zero; the skin's zoom is never 0.
  if (m_scale == 0)
    m_scale = 1.0;
  m_widget.GetMousePositionEvent().AddListener(m_positionCommand);
}

CWidgetMousePositionWrapper::~CWidgetMousePositionWrapper()
{
  m_widget.GetMousePositionEvent().RemoveListener(&m_positionCommand);
}

double CWidgetMousePositionWrapper::GetScreenX() const
{
  return m_widget.GetScreenPosition().x + m_position.x;
}

double CWidgetMousePositionWrapper::GetScreenY() const
{
  return m_widget.GetScreenPosition().y + m_position.y;
}

void CWidgetMousePositionWrapper::OnMousePosition(const Core::C2DPoint& position)
{
  const Core::C2DPoint previous = m_position;
  // Both axes are stored before either event fires, so an x listener already reads the new y.
  // Moving from (10, 5) to (10, 8) fires the y event alone.
  m_position = position;
  if (position.x != previous.x)
    m_xChanged.Notify();
  if (position.y != previous.y)
    m_yChanged.Notify();
}
} // namespace Korva::AppEngine

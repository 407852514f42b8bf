/*
 * Splits a widget's wheel delta into single up or down notifications and passes double clicks on
 * without their event data. Each destructor removes the listener its constructor added, so the
 * widget is not left with the command of a destroyed object.
 */
#include "Korva/AppEngine/WidgetBindings/CWidgetMouseWheelEventsWrapper.h"

#include "Korva/GUI/InputEvents.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

namespace Korva::AppEngine {

CWidgetMouseWheelEventsWrapper::CWidgetMouseWheelEventsWrapper(GUI::ILightWidget& widget)
    : m_wheelCommand(this, &CWidgetMouseWheelEventsWrapper::OnWheel), m_widget(widget)
{
  m_widget.GetMouseWheelEvent().AddListener(m_wheelCommand);
}

CWidgetMouseWheelEventsWrapper::~CWidgetMouseWheelEventsWrapper()
{
  m_widget.GetMouseWheelEvent().RemoveListener(&m_wheelCommand);
}

void CWidgetMouseWheelEventsWrapper::OnWheel(const GUI::IMouseWheelEvent& event)
{
  // The sign picks the loop: a delta of 3 notifies up three times, -2 notifies down twice, and 0
  // runs neither loop.
  const int steps = event.GetDelta();
  for (int step = 0; step < steps; ++step)
    m_up.Notify();
  for (int step = 0; step > steps; --step)
    m_down.Notify();
}

CWidgetMouseDoubleClickEventWrapper::CWidgetMouseDoubleClickEventWrapper(GUI::ILightWidget& widget)
    : m_command(this, &CWidgetMouseDoubleClickEventWrapper::OnDoubleClick), m_widget(widget)
{
  m_widget.GetDoubleClickEvent().AddListener(m_command);
}

CWidgetMouseDoubleClickEventWrapper::~CWidgetMouseDoubleClickEventWrapper()
{
  m_widget.GetDoubleClickEvent().RemoveListener(&m_command);
}

void CWidgetMouseDoubleClickEventWrapper::OnDoubleClick(const GUI::IMouseEvent&)
{
  m_doubleClicked.Notify();
}
} // namespace Korva::AppEngine

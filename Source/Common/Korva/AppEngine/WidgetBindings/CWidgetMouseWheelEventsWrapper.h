/*
 * Offers a widget's wheel and double-click input as notifications without arguments, through two
 * independent classes of the same shape. Each one subscribes a command to the widget on
 * construction; the command calls the handler, which notifies the class's own provider.
 */
#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"

namespace Korva::GUI {
class ILightWidget;
class IMouseWheelEvent;
class IMouseEvent;
} // namespace Korva::GUI

namespace Korva::AppEngine {
// The wheel over a widget as one event per step up or down.
class CWidgetMouseWheelEventsWrapper
{
public:
  explicit CWidgetMouseWheelEventsWrapper(GUI::ILightWidget& widget);
  // Not copyable: the command is bound to this object's address, and one AddListener is paired
  // with one RemoveListener.
  CWidgetMouseWheelEventsWrapper(const CWidgetMouseWheelEventsWrapper&) = delete;
  CWidgetMouseWheelEventsWrapper& operator=(const CWidgetMouseWheelEventsWrapper&) = delete;
  ~CWidgetMouseWheelEventsWrapper();

  Core::IEventProvider& GetWheelUpEvent() { return m_up; }
  Core::IEventProvider& GetWheelDownEvent() { return m_down; }
  void OnWheel(const GUI::IMouseWheelEvent& event);

private:
  Core::CEventProvider m_up;
  Core::CEventProvider m_down;
  Core::TArgCommand<CWidgetMouseWheelEventsWrapper, const GUI::IMouseWheelEvent&> m_wheelCommand;
  // Used again in the destructor to remove the listener, so the widget must outlive this object.
  GUI::ILightWidget& m_widget;
};

// A double click on a widget as an event.
class CWidgetMouseDoubleClickEventWrapper
{
public:
  explicit CWidgetMouseDoubleClickEventWrapper(GUI::ILightWidget& widget);
  CWidgetMouseDoubleClickEventWrapper(const CWidgetMouseDoubleClickEventWrapper&) = delete;
  CWidgetMouseDoubleClickEventWrapper& operator=(const CWidgetMouseDoubleClickEventWrapper&) = delete;
  ~CWidgetMouseDoubleClickEventWrapper();

  Core::IEventProvider& GetDoubleClickedEvent() { return m_doubleClicked; }
  void OnDoubleClick(const GUI::IMouseEvent& event);

private:
  Core::CEventProvider m_doubleClicked;
  Core::TArgCommand<CWidgetMouseDoubleClickEventWrapper, const GUI::IMouseEvent&> m_command;
  GUI::ILightWidget& m_widget;
};
} // namespace Korva::AppEngine

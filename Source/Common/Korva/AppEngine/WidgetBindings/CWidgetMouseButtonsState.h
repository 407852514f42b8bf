#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"

namespace Korva::GUI {
class ILightWidget;
class IMouseEvent;
} // namespace Korva::GUI

namespace Korva::AppEngine {
// The mouse buttons down on a widget as bits (1 left, 2 right, 4 middle).
// A button released outside the widget is not lost: when the pointer has
// left and no button is down on the widget, the state goes back to 0.
class CWidgetMouseButtonsState
{
public:
  explicit CWidgetMouseButtonsState(GUI::ILightWidget& widget);
  CWidgetMouseButtonsState(const CWidgetMouseButtonsState&) = delete;
  CWidgetMouseButtonsState& operator=(const CWidgetMouseButtonsState&) = delete;
  ~CWidgetMouseButtonsState();

  int GetButtons() const { return m_buttons; }
  Core::IEventProvider& GetChangedEvent() { return m_changed; }

  void OnMouseButton(const GUI::IMouseEvent& event);
  void OnMouseOverChanged();

private:
  void SetButtons(int buttons);

  Core::CEventProvider m_changed;
  Core::TArgCommand<CWidgetMouseButtonsState, const GUI::IMouseEvent&> m_buttonCommand;
  Core::TCommand<CWidgetMouseButtonsState> m_overCommand;
  GUI::ILightWidget& m_widget;
  int m_buttons = 0;
};
} // namespace Korva::AppEngine

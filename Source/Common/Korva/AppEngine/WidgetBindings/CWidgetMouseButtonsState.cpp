/*
 * Turns a widget's button and hover events into one bit mask. Both handlers go through SetButtons,
 * which notifies only when the mask differs from the stored one.
 */
#include "Korva/AppEngine/WidgetBindings/CWidgetMouseButtonsState.h"

#include "Korva/GUI/InputEvents.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"

namespace Korva::AppEngine {

CWidgetMouseButtonsState::CWidgetMouseButtonsState(GUI::ILightWidget& widget)
    : m_buttonCommand(this, &CWidgetMouseButtonsState::OnMouseButton),
      m_overCommand(this, &CWidgetMouseButtonsState::OnMouseOverChanged), m_widget(widget)
{
  m_widget.GetMouseButtonEvent().AddListener(m_buttonCommand);
  m_widget.GetMouseOverChangedEvent().AddListener(m_overCommand);
}

CWidgetMouseButtonsState::~CWidgetMouseButtonsState()
{
  m_widget.GetMouseButtonEvent().RemoveListener(&m_buttonCommand);
  m_widget.GetMouseOverChangedEvent().RemoveListener(&m_overCommand);
}

void CWidgetMouseButtonsState::SetButtons(int buttons)
{
  if (buttons == m_buttons)
    return;
  // Stored before the notification, so a listener that calls GetButtons reads the new mask.
  m_buttons = buttons;
  m_changed.Notify();
}

void CWidgetMouseButtonsState::OnMouseButton(const GUI::IMouseEvent& event)
{
  // The mask is rebuilt from the state of all three buttons, not from the one that changed: left
  // and middle down give 1 + 4 = 5.
  SetButtons((event.IsButtonDown(GUI::kMouseButtonLeft) ? 1 : 0) + (event.IsButtonDown(GUI::kMouseButtonRight) ? 2 : 0) +
             (event.IsButtonDown(GUI::kMouseButtonMiddle) ? 4 : 0));
}

void CWidgetMouseButtonsState::OnMouseOverChanged()
{
  if (!m_widget.IsMouseOver() && !m_widget.IsMouseDown())
    SetButtons(0);
}
} // namespace Korva::AppEngine

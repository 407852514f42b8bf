/*
 * Folds the widget's enabled, pushed, hover and focus flags into one state value, recomputed
 * whenever the widget's own state event fires or SetPushed changes the flag.
 */
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"

namespace Korva::DataModel::GUIWidgets {
CPushableWidgetState::CPushableWidgetState(GUI::ILightWidget& widget) : m_widget(widget)
{
  SetValue(PushableWidget::kNormal);
  // The light widget's state changes with enabled, hover and focus.
  GetWidgetStateChangedEvent(m_widget).AddListener(m_update);
  Update();
}

CPushableWidgetState::~CPushableWidgetState()
{
  GetWidgetStateChangedEvent(m_widget).RemoveListener(&m_update);
}

void CPushableWidgetState::Update()
{
  PushableWidget::EStateValue state = PushableWidget::kNormal;
  // The first match wins: a held button stays kPushed with the mouse gone, and on release falls to
  // kFocused or kNormal.
  if (!m_widget.IsEnabled())
    state = PushableWidget::kDisabled;
  else if (m_pushed)
    state = PushableWidget::kPushed;
  else if (m_widget.IsMouseOver())
    state = PushableWidget::kHovered;
  else if (m_widget.HasFocus())
    state = PushableWidget::kFocused;
  SetValue(state);
}

void CPushableWidgetState::SetPushed(bool pushed)
{
  if (pushed == m_pushed)
    return;
  m_pushed = pushed;
  Update();
  // Comes after Update, so listeners already read the new state.
  m_pushedChanged.Notify();
}
} // namespace Korva::DataModel::GUIWidgets

/*
 * Copies the widget's enabled flag into an observable value, on construction and again on each
 * state event of the widget, until the destructor unsubscribes.
 */
#include "Korva/DataModel/GUIWidgets/States/CInactiveWidgetState.h"

#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"

namespace Korva::DataModel::GUIWidgets {
CInactiveWidgetState::CInactiveWidgetState(GUI::ILightWidget& widget) : m_widget(widget)
{
  SetValue(InactiveWidget::kActive);
  GetWidgetStateChangedEvent(m_widget).AddListener(m_update);
  // Replaces the initial active value at once if the widget is already disabled.
  Update();
}

CInactiveWidgetState::~CInactiveWidgetState() { GetWidgetStateChangedEvent(m_widget).RemoveListener(&m_update); }

void CInactiveWidgetState::Update()
{
  SetValue(m_widget.IsEnabled() ? InactiveWidget::kActive : InactiveWidget::kInactive);
}
} // namespace Korva::DataModel::GUIWidgets

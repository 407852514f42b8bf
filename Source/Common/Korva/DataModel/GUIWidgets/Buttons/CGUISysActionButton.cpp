/*
 * Keeps a toolkit button's title and enabled state in step with the connected action, and runs
 * that action inside a capture on a click. The constructor updates both once by hand, since the
 * events report only later changes.
 */
#include "Korva/DataModel/GUIWidgets/Buttons/CGUISysActionButton.h"

#include "Korva/DataModel/Objects/Actions/IActionInfo.h"

namespace Korva::DataModel::GUIWidgets {
CGUISysActionButton::CGUISysActionButton(Objects::IConstAction* action) : m_control(action)
{
  m_control.GetEnabledChangedEvent().AddListener(m_enabledListener);
  m_control.GetActionChangedEvent().AddListener(m_textListener);
  // Connecting another action can also change whether the button is enabled.
  m_control.GetActionChangedEvent().AddListener(m_enabledListener);
  UpdateEnabled();
  UpdateText();
}

// The listeners are declared after m_control and die before it, so they must leave its events
// first.
CGUISysActionButton::~CGUISysActionButton()
{
  m_control.GetActionChangedEvent().RemoveListener(&m_enabledListener);
  m_control.GetActionChangedEvent().RemoveListener(&m_textListener);
  m_control.GetEnabledChangedEvent().RemoveListener(&m_enabledListener);
}

void CGUISysActionButton::UpdateText()
{
  // Without an action the previous title stays.
  if (Objects::IConstAction* action = m_control.GetConnectedAction(); action != nullptr)
    SetText(action->GetInfo().GetName());
}

void CGUISysActionButton::OnClicked()
{
  Objects::IConstAction* action = m_control.GetConnectedAction();
  if (action == nullptr || !m_control.IsEnabled())
    return;
  m_control.BeginCapture();
  action->Execute();
  m_control.EndCapture();
}
} // namespace Korva::DataModel::GUIWidgets

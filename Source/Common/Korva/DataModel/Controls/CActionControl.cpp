#include "Korva/DataModel/Controls/CActionControl.h"

namespace Korva::DataModel::Controls {
CActionControl::CActionControl(Objects::IConstAction* action)
{
  Connect(action);
}

CActionControl::~CActionControl()
{
  Unsubscribe();
}

bool CActionControl::IsEnabled() const
{
  return m_action != nullptr && m_action->IsEnabled();
}

void CActionControl::Connect(Objects::IConstAction* action)
{
  const bool wasEnabled = IsEnabled();
  Unsubscribe();
  m_action = action;
  if (m_action == nullptr)
    return;
  m_action->GetEnabledChangedEvent().AddListener(m_enabledListener);
  m_action->GetInfo().GetChangeEvent().AddListener(m_descriptionListener);
  if (IsEnabled() != wasEnabled)
    m_enabledChanged.Notify();
  m_actionChanged.Notify();
}

void CActionControl::Disconnect()
{
  Unsubscribe();
  m_action = nullptr;
}

void CActionControl::Unsubscribe()
{
  if (m_action == nullptr)
    return;
  m_action->GetEnabledChangedEvent().RemoveListener(&m_enabledListener);
  m_action->GetInfo().GetChangeEvent().RemoveListener(&m_descriptionListener);
}
} // namespace Korva::DataModel::Controls

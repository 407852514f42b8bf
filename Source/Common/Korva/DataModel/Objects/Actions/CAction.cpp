/*
 * Brackets each command run with a depth count that drives the running event; the destructor and
 * Disconnect both release the command through SetCommand.
 */
#include "Korva/DataModel/Objects/Actions/CAction.h"

namespace Korva::DataModel::Objects {
CAction::CAction(Core::ICommand* command, bool owned) : m_command(command), m_ownsCommand(owned) {}

CAction::~CAction()
{
  SetCommand(nullptr, false);
}

void CAction::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  // Stored before notifying, so listeners that call IsEnabled read the new state.
  m_enabled = enabled;
  m_enabledChanged.Notify();
}

void CAction::Execute()
{
  if (!m_enabled || m_command == nullptr)
    return;
  AddRunning();
  m_command->Execute();
  RemoveRunning();
}

void CAction::AddRunning()
{
  // The count is already 1 when listeners run, so IsRunning tells them true.
  if (m_runningDepth++ == 0)
    m_running.Notify();
}

void CAction::RemoveRunning()
{
  if (--m_runningDepth == 0)
    m_running.Notify();
}

void CAction::Disconnect()
{
  SetCommand(nullptr, false);
}

void CAction::SetCommand(Core::ICommand* command, bool owned)
{
  // Passing the current command again deletes nothing and only changes who owns it.
  if (m_ownsCommand && m_command != nullptr && m_command != command)
    delete m_command;
  m_command = command;
  m_ownsCommand = owned;
}
} // namespace Korva::DataModel::Objects

#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::AppEngine {
// The listening of a command on an event, which the skin model disconnects
// with its other handlers. It owns neither: the model owns the command
// separately, so the command outlives the listening, and the provider
// outlives the model's disconnection.
//
// Model thread only.
class CEventConnector : public virtual Core::IDisconnect
{
public:
  // Adds command to provider's listeners.
  CEventConnector(Core::IEventProvider& provider, Core::ICommand& command) : m_provider(&provider), m_command(&command)
  {
    m_provider->AddListener(*m_command);
  }
  CEventConnector(const CEventConnector&) = delete;
  CEventConnector& operator=(const CEventConnector&) = delete;
  ~CEventConnector() override = default;

  // Removes the command without deleting it; a second call does nothing.
  void Disconnect() override
  {
    if (m_provider != nullptr)
      m_provider->RemoveListener(m_command);
    m_provider = nullptr;
  }

private:
  Core::IEventProvider* m_provider; // not owned, null once disconnected
  Core::ICommand* m_command;        // not owned
};
} // namespace Korva::AppEngine

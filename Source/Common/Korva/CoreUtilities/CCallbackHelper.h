#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::CoreUtilities {
// Registers a listener for the lifetime of a scope. Neither the provider nor
// the command is owned; the provider must outlive the helper.
class CCallbackHelper
{
public:
  CCallbackHelper(Korva::Core::IEventProvider& provider, Korva::Core::ICommand* command);
  CCallbackHelper(const CCallbackHelper&) = delete;
  CCallbackHelper& operator=(const CCallbackHelper&) = delete;
  virtual ~CCallbackHelper();

private:
  Korva::Core::IEventProvider* m_provider;
  Korva::Core::ICommand* m_command;
};
} // namespace Korva::CoreUtilities

/*
 * Pairs one AddListener with one RemoveListener on the same pointers; a copy would remove the
 * listener a second time.
 */
#include "Korva/CoreUtilities/CCallbackHelper.h"

namespace Korva::CoreUtilities {
CCallbackHelper::CCallbackHelper(Korva::Core::IEventProvider& provider, Korva::Core::ICommand* command)
    : m_provider(&provider), m_command(command)
{
  m_provider->AddListener(m_command);
}

CCallbackHelper::~CCallbackHelper()
{
  m_provider->RemoveListener(m_command);
}
} // namespace Korva::CoreUtilities

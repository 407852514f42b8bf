/*
 * Attaches one relay to both sources and detaches it in the destructor body, which runs while
 * m_relay still exists; a notification from either source reaches this object's listeners through
 * OnSource.
 */
#include "Korva/CoreUtilities/CEventProviderMux.h"

namespace Korva::CoreUtilities {
CEventProviderMux::CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second)
    : m_sources{&first, &second}
{
  for (Core::IEventProvider* source : m_sources)
    source->AddListener(m_relay);
}

CEventProviderMux::~CEventProviderMux()
{
  for (Core::IEventProvider* source : m_sources)
    source->RemoveListener(static_cast<Core::ICommand*>(&m_relay));
}
} // namespace Korva::CoreUtilities

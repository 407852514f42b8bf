/*
 * Ignores a repeated state and notifies only after storing the new one.
 */
#include "Korva/Core/Values/CEnable.h"

namespace Korva::Core {

void CEnable::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  m_enabledChanged.Notify();
}

} // namespace Korva::Core

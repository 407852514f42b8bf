/*
 * Swaps the factory's log pointer and returns the former one, so callers can restore it.
 */
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"

namespace Korva::AppEngine {
Core::IMessageLog* CBaseCustomActionFactory::SetMessageLog(Core::IMessageLog* log)
{
  Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}
} // namespace Korva::AppEngine

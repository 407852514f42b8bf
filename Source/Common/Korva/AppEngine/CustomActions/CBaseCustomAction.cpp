/*
 * Swaps the log pointer and hands back the old one for restoring.
 */
#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"

namespace Korva::AppEngine {
Core::IMessageLog* CBaseCustomAction::SetMessageLog(Core::IMessageLog* log)
{
  Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}
} // namespace Korva::AppEngine

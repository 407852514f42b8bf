/*
 * Ignores the name and durations it is given and answers false to every query and interval call;
 * here only the destructor touches m_group, resetting it.
 */
#include "Korva/System/Threads/CAudioWorkInterval.h"

namespace Korva::System {

CAudioWorkInterval::CAudioWorkInterval(const char* name)
{
  (void)name;
}

CAudioWorkInterval::~CAudioWorkInterval()
{
  m_group.Reset();
}

bool CAudioWorkInterval::IsCurrentThreadJoined() const
{
  return false;
}

bool CAudioWorkInterval::StartInterval(double seconds)
{
  (void)seconds;
  return false;
}

bool CAudioWorkInterval::UpdateInterval(double seconds)
{
  (void)seconds;
  return false;
}

bool CAudioWorkInterval::FinishInterval()
{
  return false;
}

} // namespace Korva::System

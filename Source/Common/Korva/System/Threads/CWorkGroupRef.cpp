#include "Korva/System/Threads/CWorkGroupRef.h"

namespace Korva::System {

CWorkGroupJoin CWorkGroupJoin::Join(const CWorkGroupRef& group)
{
  // No operating-system work groups on this platform: nothing to join.
  (void)group;
  return CWorkGroupJoin();
}

bool CWorkGroupJoin::Leave()
{
  if (!IsJoined())
    return false;
  m_group.Reset();
  return true;
}

} // namespace Korva::System

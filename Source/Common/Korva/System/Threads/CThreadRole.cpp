#include "Korva/System/Threads/CThreadRole.h"

#include <cstdio>
#include <cstdlib>

namespace Korva::System {

// Asserts, not reports: the caller broke the contract, and the stack of the
// abort shows where.
void CThreadRole::CheckHeld(const char* what) const
{
  if (IsHeld())
    return;
  std::fprintf(stderr, "Thread role broken: %s runs only on %s\n", what, m_name);
  std::abort();
}

void CThreadRole::CheckNotHeld(const char* what) const
{
  if (!IsHeld())
    return;
  std::fprintf(stderr, "Thread role broken: %s must not run on %s\n", what, m_name);
  std::abort();
}

} // namespace Korva::System

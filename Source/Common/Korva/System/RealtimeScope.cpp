#include "Korva/System/RealtimeScope.h"

#include <cstdio>
#include <cstdlib>

namespace Korva::System {

namespace {
// How many realtime scopes this thread is inside.
thread_local int t_realtimeDepth = 0;
} // namespace

void EnterRealtimeScope()
{
  ++t_realtimeDepth;
}

void LeaveRealtimeScope()
{
  --t_realtimeDepth;
}

bool IsInsideRealtimeScope()
{
  return t_realtimeDepth > 0;
}

void AssertNotRealtime(const char* what)
{
  if (t_realtimeDepth <= 0)
    return;
  // An assert, not a report: the caller broke the audio thread's contract,
  // and the stack of the abort shows where.
  std::fprintf(stderr, "Realtime contract broken: %s inside an audio block\n", what);
  std::abort();
}

} // namespace Korva::System

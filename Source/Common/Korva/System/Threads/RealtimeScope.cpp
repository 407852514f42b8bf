#include "Korva/System/Threads/RealtimeScope.h"

#include <cstdio>
#include <cstdlib>

namespace Korva::System {

void AssertNotRealtime(const char* what)
{
  if (!IsInsideRealtimeScope())
    return;
  // An assert, not a report: the caller broke the audio thread's contract,
  // and the stack of the abort shows where.
  std::fprintf(stderr, "Realtime contract broken: %s inside an audio block\n", what);
  std::abort();
}

} // namespace Korva::System

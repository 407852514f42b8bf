#pragma once

#include "Korva/System/Threads/CMessageLoop.h"

namespace Korva::System {
// A message loop that runs from its construction (default priority) until it
// is destroyed. Owner classes share one through Core::TSingletonInstance.
class CMessageLoopThread : public CMessageLoop
{
public:
  CMessageLoopThread();
};
} // namespace Korva::System

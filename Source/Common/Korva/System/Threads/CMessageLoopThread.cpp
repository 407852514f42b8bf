/*
 * Starts the loop on construction; the negative priority keeps the creator's scheduling.
 */
#include "Korva/System/Threads/CMessageLoopThread.h"

namespace Korva::System {

CMessageLoopThread::CMessageLoopThread()
{
  Start(-1.0f);
}

} // namespace Korva::System

/*
 * Runs each command under the one member lock and deletes it, when asked, after unlocking, so its
 * destructor runs outside that lock.
 */
#include "Korva/System/Invokers/CMutexThreadInvoker.h"

namespace Korva::System {

bool CMutexThreadInvoker::InvokeAndWait(Core::ICommand& command, bool deleteAfter)
{
  m_lock.Lock();
  command.Execute();
  m_lock.Unlock();
  if (deleteAfter)
    delete &command;
  return true;
}

bool CMutexThreadInvoker::InvokeAsync(Core::ICommand* command, bool deleteAfter)
{
  if (command == nullptr)
    return false;
  return InvokeAndWait(*command, deleteAfter);
}

} // namespace Korva::System

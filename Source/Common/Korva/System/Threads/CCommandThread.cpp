#include "Korva/System/Threads/CCommandThread.h"

namespace Korva::System {

CCommandThread::CCommandThread(Core::ICommand* command, ECommand ownership, EStart start)
    : CThread(this, &CCommandThread::RunCommand, false),
      m_command(command, ownership == ECommand::kOwned ? Core::TOwnership<Core::ICommand>::Owned : Core::TOwnership<Core::ICommand>::Borrowed)
{
  // Started here rather than by CThread's constructor, so that the command is
  // in place before the thread can look at it.
  if (start == EStart::kNow)
    Start(-1.0f);
}

CCommandThread::~CCommandThread()
{
  // Joined here, not only in CThread's destructor: the command must outlive
  // the thread that runs it.
  if (IsStarted() && !IsCurrentThread())
  {
    Cancel();
    Join();
  }
}

void CCommandThread::RunCommand(void* thread)
{
  if (Core::ICommand* command = static_cast<CCommandThread*>(thread)->m_command.Get())
    command->Execute();
}

} // namespace Korva::System

#pragma once

#include "Korva/Core/ICommand.h"
#include "Korva/Core/TOwnership.h"
#include "Korva/System/CThread.h"

namespace Korva::System {

// A thread that executes one command once: the thread of every message loop,
// worker thread and pool thread. Destroying it while the command runs asks
// the thread to stop (Cancel) and joins it before the command goes; the
// owner usually ends the command and joins first.
class CCommandThread : public CThread
{
public:
  CCommandThread(Core::ICommand* command, bool owned, bool startNow);
  ~CCommandThread() override;

  Core::ICommand* GetCommand() const { return m_command.Get(); }

private:
  static void RunCommand(void* thread);

  Core::TOwnership<Core::ICommand> m_command;
};

} // namespace Korva::System

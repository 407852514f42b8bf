#pragma once

#include "Korva/Core/ICommand.h"
#include "Korva/Core/TOwnership.h"
#include "Korva/System/CThread.h"

namespace Korva::System {

// A thread that executes one command once: the thread of every message loop,
// worker thread and pool thread. Destroying it neither stops nor joins the
// thread; the owner joins first.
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

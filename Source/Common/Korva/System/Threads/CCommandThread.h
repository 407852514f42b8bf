#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/System/Threads/CThread.h"

namespace Korva::System {

// A thread that executes one command once: the thread of every message loop,
// worker thread and pool thread. Destroying it while the command runs asks
// the thread to stop (Cancel) and joins it before the command goes; the
// owner usually ends the command and joins first.
class CCommandThread : public CThread
{
public:
  // Whether the thread deletes the command with itself.
  enum class ECommand
  {
    kBorrowed,
    kOwned
  };
  // Whether the constructor starts the thread (at the default priority) or
  // the owner does, with Start, once what the command reads is in place.
  enum class EStart
  {
    kLater,
    kNow
  };

  CCommandThread(Core::ICommand* command, ECommand ownership, EStart start);
  ~CCommandThread() override;

  Core::ICommand* GetCommand() const { return m_command.Get(); }

private:
  static void RunCommand(void* thread);

  Core::TOwnership<Core::ICommand> m_command;
};

} // namespace Korva::System

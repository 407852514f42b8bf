#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::System {
// Runs commands on the thread it stands for. A command handed over with
// deleteAfter true belongs to the invoker from then on: it deletes it after
// running it, and also when it refuses it (the result is then false).
class IThreadInvoker
{
public:
  // Runs the command on the invoker's thread and returns once it has run;
  // called on that thread it runs the command at once.
  virtual bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) = 0;
  // Queues the command for the invoker's thread and returns without waiting.
  virtual bool InvokeAsync(Core::ICommand* command, bool deleteAfter) = 0;
  virtual bool IsCurrentThread() = 0;
  virtual ~IThreadInvoker() = default;
};
} // namespace Korva::System

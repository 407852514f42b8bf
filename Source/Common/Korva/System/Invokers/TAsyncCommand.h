#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

namespace Korva::System {

// A command that runs a member function later, on an invoker's thread: its
// Execute queues the bound command there and returns. Neither the target
// nor the invoker is owned; both must outlive every queued run (an owner
// that may go first posts through a CPostGate instead).
template <typename T>
class TAsyncCommand : public virtual Core::ICommand
{
public:
  TAsyncCommand(T* target, typename Core::TCommand<T>::Member member, IThreadInvoker* invoker)
      : m_command(target, member), m_invoker(invoker)
  {}
  void Execute() override
  {
    if (m_invoker != nullptr)
      m_invoker->InvokeAsync(&m_command, false);
  }

private:
  Core::TCommand<T> m_command;
  IThreadInvoker* m_invoker;
};

} // namespace Korva::System

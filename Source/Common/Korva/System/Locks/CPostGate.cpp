#include "Korva/System/Locks/CPostGate.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <utility>

namespace Korva::System {

namespace {
using Ownership = Core::TOwnership<Core::ICommand>;
} // namespace

class CPostGate::CGatedRun : public virtual Core::ICommand
{
public:
  CGatedRun(std::shared_ptr<SState> state, Core::ICommand* command, int32_t ownership)
      : m_state(std::move(state)), m_command(command, ownership)
  {}

  void Execute() override
  {
    const Core::CScopedLock guard(m_state->lock);
    if (m_state->open.load(std::memory_order_acquire) && m_command.Get() != nullptr)
      m_command->Execute();
  }

private:
  std::shared_ptr<SState> m_state;
  Ownership m_command;
};

CPostGate::CPostGate() : m_state(std::make_shared<SState>()) {}

CPostGate::~CPostGate()
{
  Close();
}

bool CPostGate::Post(IThreadInvoker& target, Core::ICommand& command)
{
  return PostRun(target, &command, Ownership::Borrowed);
}

bool CPostGate::Post(IThreadInvoker& target, std::unique_ptr<Core::ICommand> command)
{
  return PostRun(target, command.release(), Ownership::Owned);
}

bool CPostGate::PostRun(IThreadInvoker& target, Core::ICommand* command, int32_t ownership)
{
  if (!IsOpen())
  {
    if (ownership == Ownership::Owned)
      delete command;
    return false;
  }
  return target.InvokeAsync(new CGatedRun(m_state, command, ownership), /*deleteAfter=*/true);
}

void CPostGate::Close()
{
  // Taking the lock waits for a run in progress on the target; a run that
  // starts afterwards reads the flag under the same lock and finds it shut.
  const Core::CScopedLock guard(m_state->lock);
  m_state->open.store(false, std::memory_order_release);
}

bool CPostGate::IsOpen() const
{
  return m_state->open.load(std::memory_order_acquire);
}

} // namespace Korva::System

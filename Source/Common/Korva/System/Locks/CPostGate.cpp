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
  CGatedRun(std::shared_ptr<SState> state, Core::ICommand* command, int32_t ownership, std::atomic<bool>* pending)
      : m_state(std::move(state)), m_command(command, ownership), m_pending(pending)
  {}

  // Dropped unrun: the request is no longer queued. The flag belongs to
  // the gate's owner, which is there while the gate is open; the lock keeps
  // Close (and the owner's end) from passing in between.
  ~CGatedRun() override
  {
    if (m_ran || m_pending == nullptr)
      return;
    const Core::CScopedLock guard(m_state->lock);
    if (m_state->open.load(std::memory_order_acquire))
      m_pending->store(false, std::memory_order_release);
  }

  void Execute() override
  {
    m_ran = true;
    const Core::CScopedLock guard(m_state->lock);
    if (m_state->open.load(std::memory_order_acquire) && m_command.Get() != nullptr)
      m_command->Execute();
  }

private:
  std::shared_ptr<SState> m_state;
  Ownership m_command;
  std::atomic<bool>* m_pending;
  bool m_ran = false;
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

bool CPostGate::PostRequest(IThreadInvoker& target, Core::ICommand& command, std::atomic<bool>& pending)
{
  if (PostRun(target, &command, Ownership::Borrowed, &pending))
    return true;
  pending.store(false, std::memory_order_release);
  return false;
}

bool CPostGate::PostRun(IThreadInvoker& target, Core::ICommand* command, int32_t ownership,
                        std::atomic<bool>* pending)
{
  if (!IsOpen())
  {
    if (ownership == Ownership::Owned)
      delete command;
    return false;
  }
  return target.InvokeAsync(new CGatedRun(m_state, command, ownership, pending), /*deleteAfter=*/true);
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

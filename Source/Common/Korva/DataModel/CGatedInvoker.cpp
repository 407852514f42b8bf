#include "Korva/DataModel/CGatedInvoker.h"

#include "Korva/Core/CScopedLock.h"

#include <utility>

namespace Korva::DataModel {

class CGatedInvoker::CGatedRun : public virtual Core::ICommand
{
public:
  CGatedRun(std::shared_ptr<CGate> gate, Core::ICommand& command) : m_gate(std::move(gate)), m_command(command) {}

  void Execute() override
  {
    const Core::CScopedLock guard(m_gate->lock);
    if (m_gate->open.load(std::memory_order_acquire))
      m_command.Execute();
  }

private:
  std::shared_ptr<CGate> m_gate;
  Core::ICommand& m_command;
};

CGatedInvoker::CGatedInvoker(System::IThreadInvoker* target) : m_target(target), m_gate(std::make_shared<CGate>()) {}

CGatedInvoker::~CGatedInvoker()
{
  Close();
}

bool CGatedInvoker::Post(Core::ICommand& command)
{
  if (m_target == nullptr || !m_gate->open.load(std::memory_order_acquire))
    return false;
  return m_target->InvokeAsync(new CGatedRun(m_gate, command), /*deleteAfter=*/true);
}

void CGatedInvoker::Close()
{
  // Taking the lock waits for a run in progress on the target; a run that
  // starts afterwards reads the flag under the same lock and finds it shut.
  const Core::CScopedLock guard(m_gate->lock);
  m_gate->open.store(false, std::memory_order_release);
}

bool CGatedInvoker::IsOpen() const
{
  return m_gate->open.load(std::memory_order_acquire);
}

bool CGatedInvoker::IsTargetThread() const
{
  return m_target != nullptr && m_target->IsCurrentThread();
}

} // namespace Korva::DataModel

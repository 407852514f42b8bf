/*
 * Pairs a possibly null target with a gate, so that posting fails quietly without a target and
 * destruction closes the gate.
 */
#include "Korva/DataModel/Proxies/CGatedInvoker.h"

namespace Korva::DataModel {

CGatedInvoker::CGatedInvoker(System::IThreadInvoker* target) : m_target(target) {}

CGatedInvoker::~CGatedInvoker()
{
  Close();
}

bool CGatedInvoker::Post(Core::ICommand& command)
{
  return m_target != nullptr && m_gate.Post(*m_target, command);
}

bool CGatedInvoker::PostRequest(Core::ICommand& command, std::atomic<bool>& pending)
{
  if (m_target != nullptr)
    return m_gate.PostRequest(*m_target, command, pending);
  // No command will run to clear the mark, and a caller that finds it still set would not post
  // again.
  pending.store(false, std::memory_order_release);
  return false;
}

void CGatedInvoker::Close()
{
  m_gate.Close();
}

bool CGatedInvoker::IsOpen() const
{
  return m_gate.IsOpen();
}

bool CGatedInvoker::IsTargetThread() const
{
  return m_target != nullptr && m_target->IsCurrentThread();
}

} // namespace Korva::DataModel

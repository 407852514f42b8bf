/*
 * Runs listeners directly on the invoker's thread or without an invoker, and otherwise posts
 * NotifyHere through the gate.
 */
#include "Korva/DataModel/Proxies/CThreadSafeEventProvider.h"

#include "Korva/System/Invokers/IThreadInvoker.h"

namespace Korva::DataModel {

void CThreadSafeEventProvider::Notify()
{
  if (m_invoker == nullptr || m_invoker->IsCurrentThread())
  {
    NotifyHere();
    return;
  }
  m_gate.Post(*m_invoker, m_notify);
}

} // namespace Korva::DataModel

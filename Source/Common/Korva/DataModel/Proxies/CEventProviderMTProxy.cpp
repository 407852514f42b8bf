#include "Korva/DataModel/Proxies/CEventProviderMTProxy.h"

namespace Korva::DataModel {

CEventProviderMTProxy::CEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* notifyInvoker,
                                             System::IThreadInvoker& sourceInvoker)
    : m_sourceInvoker(sourceInvoker), m_notifyInvoker(notifyInvoker), m_source(source), m_deliveries(notifyInvoker)
{
  Core::TCommand<CEventProviderMTProxy> connect(this, &CEventProviderMTProxy::Connect);
  // No lock of ours is held while waiting: the source thread may be notifying
  // us right now and must not wait for this thread in return.
  (void)m_sourceInvoker.InvokeAndWait(connect, /*deleteAfter=*/false);
}

CEventProviderMTProxy::~CEventProviderMTProxy()
{
  // First shut the queued deliveries out, then leave the source: a source
  // notification in between finds the gate shut and posts nothing.
  m_deliveries.Close();
  Core::TCommand<CEventProviderMTProxy> disconnect(this, &CEventProviderMTProxy::Disconnect);
  (void)m_sourceInvoker.InvokeAndWait(disconnect, /*deleteAfter=*/false);
}

void CEventProviderMTProxy::Connect()
{
  m_source.AddListener(m_sourceListener);
}

void CEventProviderMTProxy::Disconnect()
{
  m_source.RemoveListener(&m_sourceListener);
}

void CEventProviderMTProxy::OnSourceNotified()
{
  if (m_notifyInvoker == nullptr || m_notifyInvoker->IsCurrentThread())
  {
    Notify();
    return;
  }
  (void)m_deliveries.Post(m_notifyCommand);
}

} // namespace Korva::DataModel

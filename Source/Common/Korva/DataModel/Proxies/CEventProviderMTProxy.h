#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Proxies/CGatedInvoker.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

namespace Korva::DataModel {
// Re-fires each notification of a source living on another thread on the
// listeners' thread (the notify invoker's), one delivery per source
// notification. It registers with the source on the source's thread and
// waits for it, in the constructor and the destructor; the source thread must
// be running then, and the source must outlive the proxy. Without a notify
// invoker, or when the source fires on the notify thread, the listeners run
// at once. The listener list is locked: listeners may be added and removed on
// any thread.
//
// Deliveries still queued when the proxy is destroyed do nothing; destroy the
// proxy on the notify thread (or on any thread but the source's, which then
// waits for a delivery in progress).
class CEventProviderMTProxy : public System::CMTEventProvider
{
public:
  CEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* notifyInvoker,
                        System::IThreadInvoker& sourceInvoker);
  ~CEventProviderMTProxy() override;

private:
  void OnSourceNotified();
  void Connect();
  void Disconnect();
  void Deliver() { Notify(); }

  System::IThreadInvoker& m_sourceInvoker;
  System::IThreadInvoker* m_notifyInvoker;
  Core::IEventProvider& m_source;
  Core::TCommand<CEventProviderMTProxy> m_sourceListener{this, &CEventProviderMTProxy::OnSourceNotified};
  Core::TCommand<CEventProviderMTProxy> m_notifyCommand{this, &CEventProviderMTProxy::Deliver};
  CGatedInvoker m_deliveries;
};
} // namespace Korva::DataModel

#include "Korva/DataModel/Objects/Actions/NamedObjectProxies.h"

namespace Korva::DataModel::Objects::Detail {
namespace {
void RunOn(System::IThreadInvoker& invoker, Core::ICommand& command)
{
  if (invoker.IsCurrentThread())
    command.Execute();
  else
    (void)invoker.InvokeAndWait(command, /*deleteAfter=*/false);
}

std::unique_ptr<Core::CEventProvider> MakeEvent(System::IThreadInvoker* notifyInvoker)
{
  if (notifyInvoker != nullptr)
    return std::make_unique<Core::CEventProvider>();
  return std::make_unique<System::CMTEventProvider>();
}
} // namespace

CValueSerializeProxy::CValueSerializeProxy(const Serialization::IValueSerialize& target,
                                           System::IThreadInvoker& sourceInvoker)
    : m_target(target), m_sourceInvoker(sourceInvoker)
{}

bool CValueSerializeProxy::SerializeValue(Serialization::IWriteDataHolder& holder) const
{
  m_holder = &holder;
  m_result = false;
  Core::TCommand<CValueSerializeProxy> run(const_cast<CValueSerializeProxy*>(this), &CValueSerializeProxy::Run);
  RunOn(m_sourceInvoker, run);
  m_holder = nullptr;
  return m_result;
}

void CValueSerializeProxy::Run()
{
  if (m_holder != nullptr)
    m_result = m_target.SerializeValue(*m_holder);
}

CValueDeSerializeProxy::CValueDeSerializeProxy(Serialization::IValueDeSerialize& target,
                                               System::IThreadInvoker& sourceInvoker)
    : m_target(target), m_sourceInvoker(sourceInvoker)
{}

bool CValueDeSerializeProxy::DeSerializeValue(const Serialization::IReadDataHolder& holder)
{
  m_holder = &holder;
  m_result = false;
  Core::TCommand<CValueDeSerializeProxy> run(this, &CValueDeSerializeProxy::Run);
  RunOn(m_sourceInvoker, run);
  m_holder = nullptr;
  return m_result;
}

void CValueDeSerializeProxy::Run()
{
  if (m_holder != nullptr)
    m_result = m_target.DeSerializeValue(*m_holder);
}

CValueSerializableProxy::CValueSerializableProxy(Serialization::IValueSerializable& target, System::IThreadInvoker*,
                                                 System::IThreadInvoker& sourceInvoker)
    : m_read(target, sourceInvoker), m_write(target, sourceInvoker)
{}

CConstObjectInfoProxy::CConstObjectInfoProxy(const IConstObjectInfo& source, System::IThreadInvoker* notifyInvoker,
                                             System::IThreadInvoker& sourceInvoker)
    : m_source(source), m_sourceInvoker(sourceInvoker), m_notifyInvoker(notifyInvoker), m_deliveries(notifyInvoker)
{
  Core::TCommand<CConstObjectInfoProxy> connect(this, &CConstObjectInfoProxy::Connect);
  RunOn(m_sourceInvoker, connect);
}

CConstObjectInfoProxy::~CConstObjectInfoProxy()
{
  m_deliveries.Close();
  Core::TCommand<CConstObjectInfoProxy> disconnect(this, &CConstObjectInfoProxy::Disconnect);
  RunOn(m_sourceInvoker, disconnect);
}

const char* CConstObjectInfoProxy::GetName() const
{
  RefreshIfStale();
  return m_cache.GetName();
}

const char* CConstObjectInfoProxy::GetDescription() const
{
  RefreshIfStale();
  return m_cache.GetDescription();
}

void CConstObjectInfoProxy::Connect()
{
  m_source.GetChangeEvent().AddListener(m_sourceChanged);
  Refresh();
}

void CConstObjectInfoProxy::Disconnect()
{
  m_source.GetChangeEvent().RemoveListener(&m_sourceChanged);
}

void CConstObjectInfoProxy::Refresh()
{
  auto& cacheEvent = dynamic_cast<Core::CEventProvider&>(m_cache.GetChangeEvent());
  cacheEvent.EnableNotifications(false);
  m_cache.CopyNameAndDescription(m_source);
  m_cache.AttachMetadata(m_source.GetMetadata(), /*owned=*/false);
  cacheEvent.EnableNotifications(true);
  m_stale.store(false);
}

void CConstObjectInfoProxy::RefreshIfStale() const
{
  if (m_stale.load())
    RunOn(m_sourceInvoker, const_cast<CConstObjectInfoProxy*>(this)->m_refresh);
}

void CConstObjectInfoProxy::OnSourceChanged()
{
  m_stale.store(true);
  if (m_notifyInvoker != nullptr && !m_notifyInvoker->IsCurrentThread())
    (void)m_deliveries.Post(m_deliver);
  else
    m_changed.Notify();
}

void CConstObjectInfoProxy::Deliver()
{
  if (m_stale.load())
    m_changed.Notify();
}

CConstCaptureMTProxy::CConstCaptureMTProxy(Core::IConstCapture& source, System::IThreadInvoker* notifyInvoker,
                                           System::IThreadInvoker& sourceInvoker)
    : m_begin(MakeEvent(notifyInvoker)), m_end(MakeEvent(notifyInvoker)), m_notifyInvoker(notifyInvoker),
      m_sourceInvoker(sourceInvoker), m_source(source), m_deliveries(notifyInvoker)
{
  Core::TCommand<CConstCaptureMTProxy> connect(this, &CConstCaptureMTProxy::Connect);
  RunOnSource(connect);
  if (m_capturing.load())
    m_begin->Notify();
}

CConstCaptureMTProxy::~CConstCaptureMTProxy()
{
  m_deliveries.Close();
  Core::TCommand<CConstCaptureMTProxy> disconnect(this, &CConstCaptureMTProxy::Disconnect);
  RunOnSource(disconnect);
}

void CConstCaptureMTProxy::RunOnSource(Core::ICommand& command)
{
  RunOn(m_sourceInvoker, command);
}

void CConstCaptureMTProxy::Connect()
{
  m_source.GetBeginCaptureEvent().AddListener(m_began);
  m_source.GetEndCaptureEvent().AddListener(m_ended);
  const bool capturing = m_source.IsCapturing();
  m_capturing.store(capturing);
  m_sourceCapturing.store(capturing);
}

void CConstCaptureMTProxy::Disconnect()
{
  m_source.GetBeginCaptureEvent().RemoveListener(&m_began);
  m_source.GetEndCaptureEvent().RemoveListener(&m_ended);
}

void CConstCaptureMTProxy::OnSourceBegan()
{
  m_sourceCapturing.store(true);
  if (!m_capturing.load())
    Dispatch();
}

void CConstCaptureMTProxy::OnSourceEnded()
{
  m_sourceCapturing.store(false);
  if (m_capturing.load())
    Dispatch();
}

void CConstCaptureMTProxy::Dispatch()
{
  if (m_notifyInvoker != nullptr && !m_notifyInvoker->IsCurrentThread())
    (void)m_deliveries.Post(m_deliver);
  else
    Deliver();
}

void CConstCaptureMTProxy::Deliver()
{
  const bool capturing = m_sourceCapturing.load();
  if (m_capturing.exchange(capturing) == capturing)
    return;
  if (capturing)
    m_begin->Notify();
  else
    m_end->Notify();
}

} // namespace Korva::DataModel::Objects::Detail

#include "Korva/DataModel/Objects/CCustomPropertyDelayLoadHandler.h"

#include "Korva/DataModel/Objects/IDelayLoadedPropertyValue.h"
#include "Korva/DataModel/Objects/IDynamicPropertyValue.h"
#include "Korva/System/IThreadInvoker.h"

namespace Korva::DataModel::Objects {

CCustomPropertyDelayLoadHandler::CCustomPropertyDelayLoadHandler(Target* target, System::IThreadInvoker* invoker)
    : m_target(target)
{
  SetThreadInvoker(invoker);
}

CCustomPropertyDelayLoadHandler::~CCustomPropertyDelayLoadHandler()
{
  // Shut the gate first: after Close no posted completion runs.
  {
    const std::lock_guard<std::mutex> guard(m_invokerLock);
    if (m_invoker != nullptr)
      m_invoker->Close();
  }
  m_connection.reset();
  delete m_pending.exchange(nullptr);
}

void CCustomPropertyDelayLoadHandler::SetThreadInvoker(System::IThreadInvoker* invoker)
{
  auto gated = invoker != nullptr ? std::make_unique<CGatedInvoker>(invoker) : nullptr;
  const std::lock_guard<std::mutex> guard(m_invokerLock);
  if (m_invoker != nullptr)
    m_invoker->Close();
  m_invoker.swap(gated);
  // Its post went through the closed gate: it would hold back every later
  // delivery, which posts only when nothing is pending.
  delete m_pending.exchange(nullptr, std::memory_order_acq_rel);
}

bool CCustomPropertyDelayLoadHandler::WatchDelayedLoad(IDynamicPropertyValue* value)
{
  Disconnect();
  auto* delayed = value != nullptr ? static_cast<IDelayLoadedPropertyValue*>(
                                         value->GetInterface(IDelayLoadedPropertyValue::GetInterfaceId()))
                                   : nullptr;
  if (delayed == nullptr)
    return false;
  {
    const std::lock_guard<std::mutex> guard(m_connectionLock);
    m_starting = true;
    m_completedWhileStarting = false;
  }
  // Unlocked: a value may deliver from inside the call.
  std::unique_ptr<Core::IDestroy> request(delayed->StartDelayedLoad(this));
  const std::lock_guard<std::mutex> guard(m_connectionLock);
  m_starting = false;
  // A value that delivered from inside the call has nothing pending any more.
  if (!m_completedWhileStarting)
    m_connection = std::move(request);
  return m_connection != nullptr;
}

void CCustomPropertyDelayLoadHandler::Disconnect()
{
  std::unique_ptr<Core::IDestroy> dropped;
  const std::lock_guard<std::mutex> guard(m_connectionLock);
  dropped = std::move(m_connection);
  // What was delivered before is no answer to the next watch.
  ++m_watch;
}

bool CCustomPropertyDelayLoadHandler::IsWatching() const
{
  const std::lock_guard<std::mutex> guard(m_connectionLock);
  return m_connection != nullptr;
}

void CCustomPropertyDelayLoadHandler::Execute(IDynamicPropertyValue* value)
{
  // A newer delivery replaces one that has not been handled yet; only the
  // first of them needs a post, the queued completion takes the newest.
  {
    const std::lock_guard<std::mutex> guard(m_connectionLock);
    m_deliveredWatch = m_watch;
  }
  bool completeHere = false;
  {
    const std::lock_guard<std::mutex> guard(m_invokerLock);
    IDynamicPropertyValue* previous = m_pending.exchange(value, std::memory_order_acq_rel);
    delete previous;
    completeHere = m_invoker == nullptr || m_invoker->IsTargetThread();
    if (!completeHere && previous == nullptr)
      m_invoker->Post(m_complete);
  }
  if (completeHere)
    Complete();
}

void CCustomPropertyDelayLoadHandler::Complete()
{
  {
    std::unique_ptr<Core::IDestroy> answered;
    const std::lock_guard<std::mutex> guard(m_connectionLock);
    // A completion posted for an earlier watch leaves the current one.
    const bool current = m_deliveredWatch == m_watch;
    if (current && m_starting)
      m_completedWhileStarting = true;
    else if (current)
      answered = std::move(m_connection);
  }
  std::unique_ptr<IDynamicPropertyValue> value(m_pending.exchange(nullptr, std::memory_order_acq_rel));
  m_delivered.store(value != nullptr, std::memory_order_release);
  if (value != nullptr && m_target != nullptr)
    m_target->SetValue(*value);
  m_loadedEvent.Notify();
}

} // namespace Korva::DataModel::Objects

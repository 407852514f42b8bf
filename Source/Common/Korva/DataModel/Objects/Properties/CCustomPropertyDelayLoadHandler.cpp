#include "Korva/DataModel/Objects/Properties/CCustomPropertyDelayLoadHandler.h"

#include "Korva/DataModel/Objects/Properties/IDelayLoadedPropertyValue.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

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
  const std::lock_guard<std::mutex> guard(m_pendingLock);
  delete m_pending;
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
  const std::lock_guard<std::mutex> pendingGuard(m_pendingLock);
  delete m_pending;
  m_pending = nullptr;
}

bool CCustomPropertyDelayLoadHandler::WatchDelayedLoad(IDynamicPropertyValue* value)
{
  Disconnect();
  auto* delayed = value != nullptr ? static_cast<IDelayLoadedPropertyValue*>(
                                         value->GetInterface(IDelayLoadedPropertyValue::GetInterfaceId()))
                                   : nullptr;
  if (delayed == nullptr)
    return false;
  CCompletion* completion = nullptr;
  {
    const std::lock_guard<std::mutex> guard(m_connectionLock);
    m_starting = true;
    m_completedWhileStarting = false;
    m_completions.push_back(std::make_unique<CCompletion>(*this, m_watch));
    completion = m_completions.back().get();
  }
  // Unlocked: a value may deliver from inside the call.
  std::unique_ptr<Core::IDestroy> request(delayed->StartDelayedLoad(completion));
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

unsigned CCustomPropertyDelayLoadHandler::CurrentWatch() const
{
  const std::lock_guard<std::mutex> guard(m_connectionLock);
  return m_watch;
}

void CCustomPropertyDelayLoadHandler::Execute(IDynamicPropertyValue* value)
{
  Deliver(value, CurrentWatch());
}

void CCustomPropertyDelayLoadHandler::Deliver(IDynamicPropertyValue* value, unsigned watch)
{
  std::unique_ptr<IDynamicPropertyValue> delivered(value);
  // A delivery for an earlier watch answers nothing the owner still waits for.
  if (watch != CurrentWatch())
    return;
  // A newer delivery replaces one that has not been handled yet; only the
  // first of them needs a post, the queued completion takes the newest.
  bool completeHere = false;
  {
    const std::lock_guard<std::mutex> guard(m_invokerLock);
    bool wasPending = false;
    {
      const std::lock_guard<std::mutex> pendingGuard(m_pendingLock);
      wasPending = m_pending != nullptr;
      delete m_pending;
      m_pending = delivered.release();
      m_pendingWatch = watch;
    }
    completeHere = m_invoker == nullptr || m_invoker->IsTargetThread();
    // A null delivery posts every time: it leaves nothing pending to mark
    // the post already queued.
    if (!completeHere && !wasPending)
      m_invoker->Post(m_complete);
  }
  if (completeHere)
    Complete();
}

void CCustomPropertyDelayLoadHandler::Complete()
{
  std::unique_ptr<IDynamicPropertyValue> value;
  unsigned watch = 0;
  {
    const std::lock_guard<std::mutex> guard(m_pendingLock);
    value.reset(m_pending);
    m_pending = nullptr;
    watch = m_pendingWatch;
  }
  {
    std::unique_ptr<Core::IDestroy> answered;
    const std::lock_guard<std::mutex> guard(m_connectionLock);
    // A completion posted for an earlier watch leaves the current one, and
    // its value is dropped: the owner has put a newer value in the target.
    if (watch != m_watch)
      return;
    if (m_starting)
      m_completedWhileStarting = true;
    else
      answered = std::move(m_connection);
  }
  m_delivered.store(value != nullptr, std::memory_order_release);
  if (value != nullptr && m_target != nullptr)
    m_target->SetValue(*value);
  m_loadedEvent.Notify();
}

} // namespace Korva::DataModel::Objects

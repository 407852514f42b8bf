/*
 * Connects script functions to one model event. AddCallback and RemoveCallback edit the list and
 * add or remove the model listener as the list gains its first or loses its last callback. A
 * notification goes through OnEvent, which either walks the list directly or posts RunCallbacks to
 * the engine's thread. The count of running walks decides whether emptied entries may be erased at
 * once.
 */
#include "Korva/AppEngine/AngelScript/CASEventProviderProxy.h"

#include "Korva/AppEngine/AngelScript/ProxyKinds.h"
#include "Korva/Core/Events/TTokenCommand.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <algorithm>
#include <string>

namespace Korva::AppEngineAngelScript {

using namespace AngelScript;

namespace {
// What tells attached functions apart: the bound object of a delegate and
// the full declaration of the function.
struct SCallbackIdentity
{
  void* object;
  std::string declaration;

  // Two delegates made from the same object and method are separate function objects, so comparing
  // pointers would not match them. A plain function has a null object and is told apart by its
  // declaration alone.
  explicit SCallbackIdentity(asIScriptFunction& function)
  {
    asIScriptFunction* target = function.GetDelegateFunction();
    object = target != nullptr ? function.GetDelegateObject() : nullptr;
    const asIScriptFunction& named = target != nullptr ? *target : function;
    declaration = named.GetDeclaration(true, true, true);
  }
  bool operator==(const SCallbackIdentity& other) const = default;
};
} // namespace

CASEventProviderProxy::CASEventProviderProxy(CASProxyPool& pool, IASProxyHost& host, Core::IEventProvider* event)
    : CASProxyBase(pool), m_host(host), m_event(event), m_listener(this, &CASEventProviderProxy::OnEvent),
      m_engine(host.GetScriptEngine()), m_deliveryTarget(std::make_shared<CASEventProviderProxy*>(this))
{
  SetKind(kEventKind);
  if (m_engine != nullptr)
    m_engine->AddRef();
}

void CASEventProviderProxy::Disconnect()
{
  if (m_event != nullptr && m_subscribed)
    m_event->RemoveListener(&m_listener);
  m_subscribed = false;
  m_event = nullptr;
  // The callbacks go before the engine reference, because script functions belong to the engine. A
  // second call, as when Destroy follows Disconnect, finds everything null and does nothing.
  ReleaseCallbacks();
  if (m_engine != nullptr)
  {
    m_engine->Release();
    m_engine = nullptr;
  }
}

void CASEventProviderProxy::Destroy()
{
  Disconnect();
  *m_deliveryTarget = nullptr;
}

void CASEventProviderProxy::ReleaseCallbacks()
{
  for (asIScriptFunction*& callback : m_callbacks)
    if (callback != nullptr)
    {
      callback->Release();
      callback = nullptr;
    }
  // RunCallbacks indexes up to a count it took at the start, so clearing the list during a walk
  // would send it past the end. Null entries make it skip the rest instead.
  if (m_runningWalks == 0)
    m_callbacks.clear();
}

std::size_t CASEventProviderProxy::GetCallbackCount() const
{
  return static_cast<std::size_t>(std::count_if(m_callbacks.begin(), m_callbacks.end(),
                                                [](const asIScriptFunction* callback) { return callback != nullptr; }));
}

CASEventProviderProxy* CASEventProviderProxy::AddCallback(asIScriptFunction* callback)
{
  if (m_event == nullptr)
    RaiseDeadObjectAccess();
  else if (callback != nullptr)
  {
    // This reference belongs to the list. The one the script passed is given back below on every
    // path, including when the event is already gone.
    callback->AddRef();
    m_callbacks.push_back(callback);
    if (!m_subscribed)
    {
      m_subscribed = true;
      m_event->AddListener(m_listener);
    }
  }
  if (callback != nullptr)
    callback->Release(); // the reference the script passed
  return this;
}

CASEventProviderProxy* CASEventProviderProxy::RemoveCallback(asIScriptFunction* callback)
{
  if (m_event == nullptr)
    RaiseDeadObjectAccess();
  else if (callback != nullptr)
  {
    const SCallbackIdentity identity(*callback);
    // The search runs from the back and stops at the first match, so one call undoes one
    // attachment: removing A from A, B, A leaves A, B.
    for (auto entry = m_callbacks.rbegin(); entry != m_callbacks.rend(); ++entry)
      if (*entry != nullptr && SCallbackIdentity(**entry) == identity)
      {
        (*entry)->Release();
        *entry = nullptr;
        break;
      }
    if (m_runningWalks == 0)
      EraseDetached();
    // During a walk the list may hold nothing but nulls, so the live callbacks are counted rather
    // than the list's size.
    if (GetCallbackCount() == 0 && m_subscribed)
    {
      m_subscribed = false;
      m_event->RemoveListener(&m_listener);
    }
  }
  if (callback != nullptr)
    callback->Release();
  return this;
}

void CASEventProviderProxy::EraseDetached()
{
  std::erase(m_callbacks, nullptr);
}

void CASEventProviderProxy::OnEvent()
{
  if (m_host.IsEngineThread())
  {
    RunCallbacks();
    return;
  }
  if (System::IThreadInvoker* invoker = m_host.GetThreadInvoker())
    invoker->InvokeAsync(
        new Core::TTokenCommand<CASEventProviderProxy>(m_deliveryTarget, &CASEventProviderProxy::RunCallbacks), true);
}

void CASEventProviderProxy::RunCallbacks()
{
  if (m_callbacks.empty())
    return;
  // A callback may remove this proxy's element: its pool is only retired
  // then, so the proxy stays for the rest of the walk.
  ++m_runningWalks;
  // The loop uses an index because a callback that attaches another may make the vector
  // reallocate, which would invalidate iterators.
  const std::size_t count = m_callbacks.size();
  for (std::size_t index = 0; index < count; ++index)
    if (asIScriptFunction* callback = m_callbacks[index])
    {
      // A callback that detaches itself releases the list's reference while it runs; this extra
      // one keeps the function alive until the call returns.
      callback->AddRef();
      RunCallback(*callback);
      callback->Release();
    }
  if (--m_runningWalks == 0)
    EraseDetached();
}

void CASEventProviderProxy::RunCallback(asIScriptFunction& callback)
{
  if (m_engine != nullptr)
    m_host.CallScriptFunction(callback);
}

} // namespace Korva::AppEngineAngelScript

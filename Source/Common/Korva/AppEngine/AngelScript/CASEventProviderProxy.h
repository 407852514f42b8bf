#pragma once

#include "Korva/AppEngine/AngelScript/CASProxyPool.h"
#include "Korva/AppEngine/AngelScript/IASProxyHost.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/Events/TCommand.h"

#include <memory>
#include <vector>

namespace Korva::AppEngineAngelScript {

// "Kv::Event": script functions attached to a model event. Subscribed to the
// event exactly while a callback is attached.
//
// Threads: scripts run only on the engine's thread. A notification on that
// thread runs the callbacks at once, as the engine runs its scripts (nested
// in a running script, under the engine's time limit, exceptions to its
// log); a notification from another thread is posted to the
// engine's thread and runs there later, or is dropped when the engine has no
// invoker. The callback list is only touched on the engine's thread.
//
// A callback may attach or detach callbacks (itself included) while the list
// is walked: a detached entry is emptied, not erased, until the outermost
// walk ends, and callbacks attached during a walk run from the next
// notification on.
class CASEventProviderProxy : public CASProxyBase
{
public:
  CASEventProviderProxy(CASProxyPool& pool, IASProxyHost& host, Core::IEventProvider* event);

  void Disconnect() override;
  void Destroy() override;

  CASEventProviderProxy* AddCallback(AngelScript::asIScriptFunction* callback);
  CASEventProviderProxy* RemoveCallback(AngelScript::asIScriptFunction* callback);
  std::size_t GetCallbackCount() const;

private:
  // The model event's listener, on whatever thread notifies.
  void OnEvent();
  // On the engine's thread.
  void RunCallbacks();
  void RunCallback(AngelScript::asIScriptFunction& callback);
  void ReleaseCallbacks();
  void EraseDetached();

  IASProxyHost& m_host;
  Core::IEventProvider* m_event;
  Core::TCommand<CASEventProviderProxy> m_listener;
  bool m_subscribed = false;
  // Each entry holds one script reference; null once detached during a walk.
  std::vector<AngelScript::asIScriptFunction*> m_callbacks;
  int m_runningWalks = 0;
  AngelScript::asIScriptEngine* m_engine;
  // Read by posted deliveries on the engine's thread; null once the proxy
  // is destroyed there.
  std::shared_ptr<CASEventProviderProxy*> m_deliveryTarget;
};

} // namespace Korva::AppEngineAngelScript

#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"

#include <angelscript/scripthandle.h>

namespace Korva::Runtime {
class IConstDynamicObjectsDictionary;
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::AppEngineAngelScript {

class CASProxyPool;

// What group, collection and event proxies need of the application script
// engine that made them (CASAppScriptEngine).
class IASProxyHost
{
public:
  // The library's engine, or null.
  virtual AngelScript::asIScriptEngine* GetScriptEngine() const = 0;
  // The handle "getObjectById" gives for the exposed object; null when it is
  // not exposed.
  virtual AngelScript::CScriptHandle GetObjectHandle(const Runtime::IDynamicObject* object) = 0;
  // The connected objects; null when not connected.
  virtual const Runtime::IConstDynamicObjectsDictionary* GetDictionary() const = 0;
  // Whether the caller runs on the engine's thread, the only one scripts
  // may run on.
  virtual bool IsEngineThread() const = 0;
  // Where work for the engine's thread is posted from other threads; null
  // when nothing may be posted.
  virtual System::IThreadInvoker* GetThreadInvoker() const = 0;
  // Runs a callback on the engine's thread the way the engine runs its
  // scripts (nested in a running one, under the time limit, exceptions to
  // the log).
  virtual void CallScriptFunction(AngelScript::asIScriptFunction& function) = 0;
  // The commands a collection proxy runs around a change of its elements.
  virtual void OnCollectionChangeBegin() = 0;
  virtual void OnCollectionChangeEnd() = 0;
  // Takes the owner's reference of a pool whose proxies are disconnected and
  // releases it once the library's engine has been shut down: scripts may
  // still hold uncounted handles to its proxies until then.
  virtual void RetirePool(CASProxyPool& pool) = 0;

protected:
  ~IASProxyHost() = default;
};

} // namespace Korva::AppEngineAngelScript

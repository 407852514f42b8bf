#pragma once

#include "Korva/AppEngine/ScriptEngine/IScriptLoader.h"
#include "Korva/Core/Events/IDisconnect.h"

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::AppEngine {
class IConstAppObjectsDictionary;

// The script engine of one skin model; deleting it releases the engine.
// Used on the model's thread only.
class IAppScriptEngine : public virtual Core::IDisconnect, public virtual IScriptLoader
{
public:
  // Declares every object of objects to the script side, so that scripts
  // naming them compile.
  virtual bool PreCompileModel(const IConstAppObjectsDictionary& objects, Core::IMessageLog* log) = 0;
  // Binds the engine to objects (the model's exported ones), following
  // their additions and removals. log may be null.
  virtual bool BuildScriptModel(IConstAppObjectsDictionary& objects, Core::IMessageLog* log) = 0;
  // False when id already has a class.
  virtual bool SetObjectClass(const char* id, const char* className) = 0;
  // The invoker of the model's thread, where what the scripts' own threads
  // report is posted to reach the log soon after (not owned; it outlives
  // the engine). An engine without such threads ignores it.
  virtual void SetThreadMessagesInvoker(System::IThreadInvoker* invoker) { (void)invoker; }
};
} // namespace Korva::AppEngine

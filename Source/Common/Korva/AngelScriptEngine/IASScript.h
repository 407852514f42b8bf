#pragma once

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AngelScriptEngine {

// A compiled free code text of a script engine (CASEngine::CompileScript,
// CompileExpression). It must be destroyed before its engine is reset or
// destroyed, and run on the engine's thread.
class IASScript
{
public:
  // Runs the script; true when it ran to its end. A non-null log receives
  // the run's messages instead of the engine's log.
  virtual bool Execute(Core::IMessageLog* log) = 0;
  // Runs the script and copies its return value to result (when not null):
  // true when it ran to its end and its return type is returnTypeId. A
  // handle is stored with a reference for the caller; an object is assigned
  // into the object at result; a primitive is copied.
  virtual bool Execute(void* result, int returnTypeId, Core::IMessageLog* log) = 0;
  virtual ~IASScript() = default;
};

} // namespace Korva::AngelScriptEngine

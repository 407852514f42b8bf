#pragma once

namespace Korva::AppEngine {
class IAppScriptEngine;

// The switches of a script engine, taken when the engine is made.
struct ScriptEngineOptions
{
  bool useJIT = true;
  bool autoGarbageCollect = true;
};

// Makes the script engines of skin models.
class IAppScriptEngineFactory
{
public:
  // A new engine owned by the caller, or null when it cannot be set up.
  virtual IAppScriptEngine* CreateEngine(const ScriptEngineOptions& options) = 0;
  virtual ~IAppScriptEngineFactory() = default;
};
} // namespace Korva::AppEngine

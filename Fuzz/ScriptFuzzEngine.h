#pragma once

#include "FuzzCheck.h"

#include <Korva/AngelScriptEngine/CASEngine.h>
#include <Korva/Core/IMessageLog.h>
#include <Korva/CoreUtilities/CMemMessageLog.h>

#include <memory>
#include <string>

namespace Korva::Fuzzing {

// One script engine for all inputs of a target, set up as skins get theirs
// (no shell, no files) with a time limit, so that no input can hang the
// run. Each input starts from an empty module and an empty log.
class CScriptFuzzEngine
{
public:
  static constexpr double kTimeLimitMs = 100.0;

  static CScriptFuzzEngine& Get()
  {
    static CScriptFuzzEngine engine;
    return engine;
  }

  void StartInput()
  {
    engine.DiscardModule();
    log.Clear();
  }

  bool HasError() const { return log.GetMessageCount(Core::IMessageLog::kError) > 0; }

  // The string code returns, or "<failed>".
  std::string Evaluate(const std::string& code)
  {
    char* result = nullptr;
    if (!engine.EvaluateString(code.c_str(), &result, nullptr))
      return "<failed>";
    const std::unique_ptr<char[]> owner(result);
    return result;
  }

  CoreUtilities::CMemMessageLog log;
  AngelScriptEngine::CASEngine engine;

private:
  CScriptFuzzEngine()
  {
    engine.SetMessageLog(&log);
    engine.SetTimeLimit(kTimeLimitMs);
    KORVA_FUZZ_CHECK(engine.Setup(nullptr, true, false));
    KORVA_FUZZ_CHECK(engine.RequireAddOn("Kv::GUI"));
    KORVA_FUZZ_CHECK(engine.RequireAddOn("Kv::Graphics"));
    KORVA_FUZZ_CHECK(engine.RequireAddOn("OpenGL"));
  }
};

} // namespace Korva::Fuzzing

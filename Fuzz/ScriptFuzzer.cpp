// Skin and model scripts as the engine gets them: declarations built into
// the module (the text up to the first NUL) and a body compiled and run (the
// rest). Whatever they hold: a build that fails says why in the log as an
// error (one that succeeds may log errors too: its global initialisers run
// code, which may exec broken text); a compilation fails exactly when it
// logs an error; no run outlasts the engine's time limit by more than the
// slack of its checks; and the engine stays usable for the next script.

#include "FuzzCheck.h"
#include "ScriptFuzzEngine.h"
#include "SplitInput.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

using Korva::Fuzzing::CScriptFuzzEngine;

// Generous: the limit is checked every few dozen loop iterations or calls,
// and a sanitizer build runs scripts far slower.
constexpr auto kSlack = std::chrono::seconds(5);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const auto [declarations, body] = Korva::Fuzzing::SplitAtNul(data, size);
  CScriptFuzzEngine& fuzz = CScriptFuzzEngine::Get();
  fuzz.StartInput();

  auto start = std::chrono::steady_clock::now();
  const bool built = fuzz.engine.AddScriptCode("declarations", declarations.c_str(), nullptr, 0) &&
                     fuzz.engine.Build(nullptr);
  KORVA_FUZZ_CHECK(built || fuzz.HasError());
  KORVA_FUZZ_CHECK(std::chrono::steady_clock::now() - start < kSlack);

  if (built)
  {
    fuzz.log.Clear();
    const std::unique_ptr<Korva::AngelScriptEngine::IASScript> script(
      fuzz.engine.CompileScript(body.c_str(), nullptr, "body", 1));
    KORVA_FUZZ_CHECK((script != nullptr) != fuzz.HasError());
    start = std::chrono::steady_clock::now();
    if (script != nullptr)
      script->Execute(nullptr);
    KORVA_FUZZ_CHECK(std::chrono::steady_clock::now() - start < kSlack);
  }

  fuzz.StartInput();
  KORVA_FUZZ_CHECK(fuzz.Evaluate("return \"\" + (1 + 2);") == "3");
  return 0;
}

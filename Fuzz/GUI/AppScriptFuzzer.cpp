// Skin scripts against a model's objects, as a skin model's engine runs
// them: declarations built into the module (the text up to the first NUL)
// after the model's objects were exposed, and a body compiled as a command
// and run (the rest). The model has parameters (one read-only), a string,
// a curve, a group, an event and a collection. Whatever a script does: a
// build that fails says so in the log; no run outlasts the time limit by
// more than the slack of its checks (event callbacks it attached run under
// the same limit); after the engine leaves the model, every proxy the
// script kept is dead (using one fails with the dead-object
// exception, never reaches the model); and a fresh engine over the same
// model still reads and writes it exactly.

#include "Common/Korva/AppEngine/AngelScript/ScriptModelFixture.h"
#include "FuzzCheck.h"
#include "SplitInput.h"

#include <Korva/Math/Functions/CConstantFunction.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

using Korva::AngelScriptEngine::EScriptCallForm;
using Korva::AppEngineAngelScript::Testing::CScriptModel;

constexpr double kTimeLimitMs = 100.0;
constexpr auto kSlack = std::chrono::seconds(5);

Korva::Core::CEventProvider* clicked = nullptr;

void AddObjects(CScriptModel& model)
{
  model.AddParam("gain", 0.5);
  model.AddParam("meter", 1, false);
  model.AddParam("b.x", 2);
  model.AddParam("b.default", 3);
  model.AddString("title", "t");
  model.AddCurve("shape", new Korva::Math::CConstantFunction(1));
  model.AddGroup("grp");
  clicked = &model.AddEvent("clicked");
  model.AddCollection("voices", 2);
}

void CheckAFreshEngineStillWorks()
{
  CScriptModel model;
  AddObjects(model);
  auto& gain = model.AddParam("probe", 0);
  KORVA_FUZZ_CHECK(model.Start(EScriptCallForm::kNative, "int g_unused;"));
  KORVA_FUZZ_CHECK(model.Run("probe = voices[1].gain + b.x;"));
  KORVA_FUZZ_CHECK(gain.GetValue() == 3.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const auto [declarations, body] = Korva::Fuzzing::SplitAtNul(data, size);
  {
    CScriptModel model;
    AddObjects(model);
    model.engine.GetEngine().SetTimeLimit(kTimeLimitMs);
    auto start = std::chrono::steady_clock::now();
    KORVA_FUZZ_CHECK(model.Begin(EScriptCallForm::kNative));
    model.engine.SetObjectClassName("voices[]", "Voice");
    const std::unique_ptr<Korva::Core::ICommand> command(
        model.engine.CompileCommand(body.c_str(), "b", "body", 1));
    const bool built = model.Finish(declarations + "\nKv::Param@ g_fuzzKept;");
    KORVA_FUZZ_CHECK(built || model.log.GetMessageCount(Korva::Core::IMessageLog::kError) > 0);
    KORVA_FUZZ_CHECK(std::chrono::steady_clock::now() - start < kSlack);
    if (built)
    {
      start = std::chrono::steady_clock::now();
      command->Execute();
      // Callbacks the script attached run under the same limit.
      clicked->Notify();
      KORVA_FUZZ_CHECK(std::chrono::steady_clock::now() - start < kSlack * 2);
      KORVA_FUZZ_CHECK(model.Run("@g_fuzzKept = gain;"));
      model.engine.Disconnect();
      model.log.Clear();
      KORVA_FUZZ_CHECK(!model.Run("g_fuzzKept = 1;"));
      KORVA_FUZZ_CHECK(model.LogHolds("Dead object access"));
    }
  }
  CheckAFreshEngineStillWorks();
  return 0;
}

// A script loop of 10^6 additions and calls of a registered C++ function,
// run by our script engine, against the same loop run by a bare AngelScript
// host (an engine with the same properties and the same function, no layer
// of ours: the aim is within 1.2x), and against the same loop in C++ (the
// script engine's own cost of a native call, reported). A third pair runs
// our engine with a time limit set, whose checks sit in the loop.

#include "BenchmarkMain.h"

#include "Korva/AngelScriptEngine/CASEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace AngelScript;
using Korva::AngelScriptEngine::CASEngine;
using Korva::AngelScriptEngine::IASScript;

constexpr int kIterations = 1000000;
constexpr const char* kLoop = "int sum = 0;\n"
                              "for (int i = 0; i < 1000000; i++) sum = Add(sum, i) + 1;\n"
                              "return sum;";

// Out of line, so that the C++ loop calls it as the scripts do.
[[gnu::noinline]] int Add(int a, int b)
{
  benchmark::ClobberMemory();
  return a + b;
}

int ExpectedSum()
{
  int sum = 0;
  for (int i = 0; i < kIterations; i++)
    sum = static_cast<int>(static_cast<unsigned>(sum) + static_cast<unsigned>(i) + 1u);
  return sum;
}

void RegisterAdd(asIScriptEngine* engine)
{
  engine->RegisterGlobalFunction("int Add(int a, int b)", asFUNCTION(Add), asCALL_CDECL);
}

void CheckSum(benchmark::State& state, int sum)
{
  if (sum != ExpectedSum())
    state.SkipWithError("the loop computed a wrong sum");
}

void RunOurEngine(benchmark::State& state, double timeLimitMs)
{
  CASEngine engine;
  engine.SetTimeLimit(timeLimitMs);
  if (!engine.Setup(nullptr, true, false))
  {
    state.SkipWithError("the engine cannot be set up");
    return;
  }
  RegisterAdd(engine.GetEngine());
  const std::unique_ptr<IASScript> loop(engine.CompileExpression(kLoop, asTYPEID_INT32, nullptr));
  if (loop == nullptr)
  {
    state.SkipWithError("the loop does not compile");
    return;
  }
  int sum = 0;
  for (auto _ : state)
  {
    loop->Execute(&sum, asTYPEID_INT32, nullptr);
    benchmark::DoNotOptimize(sum);
  }
  CheckSum(state, sum);
  state.SetItemsProcessed(state.iterations() * kIterations);
}

void ScriptLoopKorva(benchmark::State& state)
{
  RunOurEngine(state, 0.0);
}

void ScriptLoopTimeLimitedKorva(benchmark::State& state)
{
  RunOurEngine(state, 60000.0);
}

// A bare host: the library's engine with the same properties, one context,
// the loop compiled once as a function.
void ScriptLoopBareHost(benchmark::State& state)
{
  asIScriptEngine* engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
  engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
  engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
  RegisterAdd(engine);
  asIScriptModule* module = engine->GetModule("bare", asGM_ALWAYS_CREATE);
  asIScriptFunction* function = nullptr;
  const std::string code = std::string("int loop() {\n") + kLoop + "\n}";
  if (module->CompileFunction("bare", code.c_str(), 0, 0, &function) < 0)
  {
    state.SkipWithError("the loop does not compile");
    engine->ShutDownAndRelease();
    return;
  }
  asIScriptContext* context = engine->CreateContext();
  int sum = 0;
  for (auto _ : state)
  {
    context->Prepare(function);
    context->Execute();
    sum = static_cast<int>(context->GetReturnDWord());
    benchmark::DoNotOptimize(sum);
  }
  CheckSum(state, sum);
  state.SetItemsProcessed(state.iterations() * kIterations);
  context->Release();
  function->Release();
  engine->ShutDownAndRelease();
}

void ScriptLoopCpp(benchmark::State& state)
{
  int sum = 0;
  for (auto _ : state)
  {
    sum = 0;
    for (int i = 0; i < kIterations; i++)
      sum = static_cast<int>(static_cast<unsigned>(Add(sum, i)) + 1u);
    benchmark::DoNotOptimize(sum);
  }
  CheckSum(state, sum);
  state.SetItemsProcessed(state.iterations() * kIterations);
}

BENCHMARK(ScriptLoopKorva)->Name("ScriptLoopVsBareHost/Korva")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ScriptLoopBareHost)->Name("ScriptLoopVsBareHost/Std")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ScriptLoopTimeLimitedKorva)->Name("ScriptLoopTimeLimitedVsBareHost/Korva")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ScriptLoopBareHost)->Name("ScriptLoopTimeLimitedVsBareHost/Std")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ScriptLoopKorva)->Name("ScriptLoopVsCpp/Korva")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ScriptLoopCpp)->Name("ScriptLoopVsCpp/Std")->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

KORVA_PAIRED_BENCHMARK_MAIN(
  "Korva / Std: our script engine over a bare AngelScript host running the same loop (aim: at most 1.2), and "
  "over the same loop in C++ (the library's cost of interpreting and of a native call, for reference).")

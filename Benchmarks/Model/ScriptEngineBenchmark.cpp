// A script loop of 10^6 additions and calls of a registered C++ function,
// run by our script engine, against the same loop run by a bare AngelScript
// host (an engine with the same properties and the same function, no layer
// of ours: the aim is within 1.2x), and against the same loop in C++ (the
// script engine's own cost of a native call, reported). A third pair runs
// a loop of 10^7 additions in our engine with a time limit set, whose checks
// sit in the loop, against a bare host whose line callback reads the clock
// every 64 calls (the least a host that stops long scripts does; aim: within
// 1.2x), both sides interleaved.

#include "BenchmarkMain.h"
#include "InterleavedRun.h"

#include "Korva/AngelScriptEngine/CASEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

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

// The time-limited pair: 10^7 additions, no native call, so that the checks
// of the loop are what the two sides differ in.
constexpr int kAdditions = 10000000;
constexpr const char* kAdditionsLoop = "int sum = 0;\n"
                                       "for (int i = 0; i < 10000000; i++) sum += i;\n"
                                       "return sum;";

int ExpectedAdditionsSum()
{
  unsigned sum = 0;
  for (int i = 0; i < kAdditions; i++)
    sum += static_cast<unsigned>(i);
  return static_cast<int>(sum);
}

// Our engine with a time limit of a minute: every run arms the deadline and
// the loop's checks test it.
class COurTimeLimitedLoop
{
public:
  COurTimeLimitedLoop()
  {
    m_engine.SetTimeLimit(60000.0);
    if (!m_engine.Setup(nullptr, true, false))
      return;
    m_loop.reset(m_engine.CompileExpression(kAdditionsLoop, asTYPEID_INT32, nullptr));
  }

  const char* Error() const { return m_loop == nullptr ? "our loop does not compile" : m_error; }
  void Block()
  {
    int sum = 0;
    if (!m_loop->Execute(&sum, asTYPEID_INT32, nullptr) || sum != ExpectedAdditionsSum())
      m_error = "our loop was stopped or computed a wrong sum";
    benchmark::DoNotOptimize(sum);
  }

private:
  CASEngine m_engine;
  std::unique_ptr<IASScript> m_loop;
  const char* m_error = nullptr;
};

// A bare host with the same engine properties whose line callback counts its
// calls and reads the clock at every 64th, aborting the context past the
// deadline.
class CBareTimeLimitedLoop
{
public:
  CBareTimeLimitedLoop()
  {
    m_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    m_engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
    m_engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
    m_engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
    asIScriptModule* module = m_engine->GetModule("bare", asGM_ALWAYS_CREATE);
    const std::string code = std::string("int loop() {\n") + kAdditionsLoop + "\n}";
    if (module->CompileFunction("bare", code.c_str(), 0, 0, &m_function) < 0)
      return;
    m_context = m_engine->CreateContext();
    m_context->SetLineCallback(asFUNCTION(&CBareTimeLimitedLoop::LineCallback), this, asCALL_CDECL_OBJLAST);
  }
  ~CBareTimeLimitedLoop()
  {
    if (m_context != nullptr)
      m_context->Release();
    if (m_function != nullptr)
      m_function->Release();
    m_engine->ShutDownAndRelease();
  }
  CBareTimeLimitedLoop(const CBareTimeLimitedLoop&) = delete;
  CBareTimeLimitedLoop& operator=(const CBareTimeLimitedLoop&) = delete;

  const char* Error() const { return m_context == nullptr ? "the bare loop does not compile" : m_error; }
  void Block()
  {
    m_deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    m_context->Prepare(m_function);
    const int outcome = m_context->Execute();
    const int sum = static_cast<int>(m_context->GetReturnDWord());
    if (outcome != asEXECUTION_FINISHED || sum != ExpectedAdditionsSum())
      m_error = "the bare loop was stopped or computed a wrong sum";
    benchmark::DoNotOptimize(sum);
  }

private:
  static void LineCallback(asIScriptContext* context, CBareTimeLimitedLoop* self)
  {
    if (++self->m_calls < 64)
      return;
    self->m_calls = 0;
    if (std::chrono::steady_clock::now() >= self->m_deadline)
      context->Abort();
  }

  asIScriptEngine* m_engine = nullptr;
  asIScriptFunction* m_function = nullptr;
  asIScriptContext* m_context = nullptr;
  std::chrono::steady_clock::time_point m_deadline;
  unsigned m_calls = 0;
  const char* m_error = nullptr;
};

// One run of the loop a stretch (some 30 ms), both sides in every iteration.
void TimeLimitedLoop(benchmark::State& state, bool ours)
{
  COurTimeLimitedLoop our;
  CBareTimeLimitedLoop bare;
  if (Korva::Benchmarks::InterleaveBlocks(state, ours, 1, our, bare))
    state.SetItemsProcessed(state.iterations() * kAdditions);
}

BENCHMARK(ScriptLoopKorva)->Name("ScriptLoopVsBareHost/Korva")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ScriptLoopBareHost)->Name("ScriptLoopVsBareHost/Std")->Unit(benchmark::kMillisecond)->MinTime(3.0);
// An interleaved pair: each case runs both sides (see InterleavedRun.h).
BENCHMARK_CAPTURE(TimeLimitedLoop, Korva, true)
    ->Name("ScriptLoopTimeLimitedVsCallbackHost/Korva")
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TimeLimitedLoop, Std, false)
    ->Name("ScriptLoopTimeLimitedVsCallbackHost/Std")
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptLoopKorva)->Name("ScriptLoopVsCpp/Korva")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ScriptLoopCpp)->Name("ScriptLoopVsCpp/Std")->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

KORVA_PAIRED_BENCHMARK_MAIN(
    "Korva / Std: our script engine over a bare AngelScript host running the same loop (aim: at most 1.2), with "
    "the time limit set over a bare host whose line callback reads the clock every 64 calls (aim: at most 1.2), and "
    "over the same loop in C++ (the library's cost of interpreting and of a native call, for reference).")

// Scripts against the same work in C++:
// - a script that reads and writes 1,000 parameter proxies per call (each
//   parameter += 1), against the same through the parameters' C++ capture
//   interfaces (aim: within 5x), and against a bare AngelScript host whose
//   script does the same on the same parameters through the least an
//   uncounted script object can be, under a line callback that reads the
//   clock every 64 calls (what the library itself costs, for reference),
//   and that bare host with no line callback at all against the C++ loop:
//   the least any host of this library spends on the same statements;
// - a script canvas drawing 200 filled shapes through "Kv::Graphics" on the
//   current render's surface, against the same cairo calls on an image of
//   the same size (aim: within 2x).

#include "BenchmarkMain.h"
#include "InterleavedRun.h"

#include "Korva/AngelScriptEngine/CASEngine.h"
#include "Korva/AppEngine/AngelScript/CASAppScriptEngine.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Factories/StoredObjectExposure.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Surfaces/CurrentDrawSurface.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Korva;

constexpr int kParams = 1000;
constexpr int kShapes = 200;
constexpr int kCanvasSize = 200;
// Every script runs under a time limit; this one is never reached.
constexpr double kTimeLimitMs = 60000.0;

// 1,000 writable parameters "bank.p<i>" exposed to an application script
// engine, and a script function that adds 1 to each.
struct CParamsModel
{
  CParamsModel()
  {
    std::string body = "void Step() {\n";
    for (int index = 0; index < kParams; ++index)
    {
      auto* param = new DataModel::Objects::CCaptureParam();
      param->SetClip(false);
      param->GetWritableInfo().SetMax(1e12);
      const std::string id = "bank.p" + std::to_string(index);
      objects.AddObject(
          id.c_str(),
          DataModel::Objects::ExposeStoredObject<DataModel::IConstCaptureParam, DataModel::ICaptureParam>(param, true),
          true);
      params.push_back(static_cast<DataModel::ICaptureParam*>(objects.GetObject(id.c_str())->GetInterface(
          Runtime::TInterfaceTraits<DataModel::ICaptureParam>::GetInterfaceId())));
      body += "  bank.p" + std::to_string(index) + " += 1;\n";
    }
    body += "}\n";
    engine.GetEngine().SetTimeLimit(kTimeLimitMs);
    ready = engine.Initialize(nullptr) && engine.RegisterObjectTypes(objects, nullptr) &&
            engine.Connect(objects, nullptr) && engine.AddScriptCode("step", body.c_str(), nullptr, 0) &&
            engine.Build(nullptr);
    step.reset(engine.GetEngine().CompileScript("Step();", nullptr, "run", 0));
  }
  ~CParamsModel() { engine.Disconnect(); }

  AppEngine::CAppObjectsDictionary objects;
  AppEngineAngelScript::CASAppScriptEngine engine;
  std::vector<DataModel::ICaptureParam*> params;
  std::unique_ptr<AngelScriptEngine::IASScript> step;
  bool ready = false;
};

// The two sides of the pair on one model: each block adds 1 to every
// parameter once, by the script or through the C++ interfaces, and the
// values tell afterwards that every block did its work.
struct CScriptSide
{
  explicit CScriptSide(CParamsModel& model) : model(model) {}
  const char* Error() const
  {
    return model.ready && model.step != nullptr ? nullptr : "the script model cannot be built";
  }
  void Block()
  {
    if (!model.step->Execute(nullptr))
      failed = true;
    ++blocks;
  }

  CParamsModel& model;
  std::int64_t blocks = 0;
  bool failed = false;
};

struct CCppSide
{
  explicit CCppSide(CParamsModel& model) : model(model) {}
  void Block()
  {
    for (DataModel::ICaptureParam* param : model.params)
      param->SetValue(param->GetValue() + 1.0);
    ++blocks;
  }

  CParamsModel& model;
  std::int64_t blocks = 0;
};

// The bare host: the library's engine with our engine's properties, one
// uncounted script type "P" whose generic "+=" calls the parameter's C++
// interface, and a global "bank" holding the 1,000 as indirect members, the
// form our proxies take. Its line callback stops a script the cheapest way a
// host with a time limit can: it reads the clock at every 64th call.
class CBareHostSide
{
public:
  CBareHostSide(const CParamsModel& model, bool timeLimited)
  {
    using namespace AngelScript;
    m_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    m_engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
    m_engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
    m_engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
    m_engine->RegisterObjectType("P", 0, asOBJ_REF | asOBJ_NOCOUNT);
    m_engine->RegisterObjectMethod("P", "P& opAddAssign(double)", asFUNCTION(AddAssign), asCALL_GENERIC);
    m_engine->RegisterObjectType("Bank", 0, asOBJ_REF | asOBJ_NOCOUNT);
    m_objects.resize(model.params.size());
    m_bank.resize(model.params.size());
    std::string body = "void Step() {\n";
    for (std::size_t index = 0; index < model.params.size(); ++index)
    {
      m_objects[index] = {model.params[index]};
      m_bank[index] = &m_objects[index];
      const std::string name = "p" + std::to_string(index);
      m_engine->RegisterObjectProperty("Bank", ("P " + name).c_str(), 0, static_cast<int>(index * sizeof(SObject*)),
                                       true);
      body += "  bank." + name + " += 1;\n";
    }
    body += "}\n";
    m_engine->RegisterGlobalProperty("Bank bank", m_bank.data());
    asIScriptModule* module = m_engine->GetModule("bare", asGM_ALWAYS_CREATE);
    if (module->AddScriptSection("bare", body.c_str()) < 0 || module->Build() < 0)
      return;
    m_step = module->GetFunctionByName("Step");
    m_context = m_engine->CreateContext();
    if (timeLimited)
      m_context->SetLineCallback(asFUNCTION(&CBareHostSide::LineCallback), this, asCALL_CDECL_OBJLAST);
  }
  ~CBareHostSide()
  {
    if (m_context != nullptr)
      m_context->Release();
    m_engine->ShutDownAndRelease();
  }
  CBareHostSide(const CBareHostSide&) = delete;
  CBareHostSide& operator=(const CBareHostSide&) = delete;

  const char* Error() const { return m_context == nullptr ? "the bare host's script does not build" : nullptr; }
  void Block()
  {
    m_deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    m_context->Prepare(m_step);
    if (m_context->Execute() != AngelScript::asEXECUTION_FINISHED)
      failed = true;
    ++blocks;
  }

  std::int64_t blocks = 0;
  bool failed = false;

private:
  struct SObject
  {
    DataModel::ICaptureParam* param;
  };

  static void LineCallback(AngelScript::asIScriptContext* context, CBareHostSide* self)
  {
    if (++self->m_calls < 64)
      return;
    self->m_calls = 0;
    if (std::chrono::steady_clock::now() >= self->m_deadline)
      context->Abort();
  }
  static void AddAssign(AngelScript::asIScriptGeneric* generic)
  {
    auto* object = static_cast<SObject*>(generic->GetObject());
    double value = 0.0;
    std::memcpy(&value, generic->GetAddressOfArg(0), sizeof value);
    object->param->SetValue(object->param->GetValue() + value);
    generic->SetReturnAddress(object);
  }

  AngelScript::asIScriptEngine* m_engine = nullptr;
  AngelScript::asIScriptFunction* m_step = nullptr;
  AngelScript::asIScriptContext* m_context = nullptr;
  std::vector<SObject> m_objects;
  std::vector<SObject*> m_bank;
  std::chrono::steady_clock::time_point m_deadline;
  unsigned m_calls = 0;
};

// Blocks of each side a stretch: about 1 ms of script, so that a stretch is
// long against the clock reads and short against the load's time slices.
constexpr int kParamBlocks = 16;
// Stretches a case: about 2 s for both sides together, so that two runs on a
// loaded machine agree within a few per cent.
constexpr int kParamStretches = 1500;

// Both sides a stretch in every iteration (Korva::Benchmarks::Interleave,
// whose "ratio" is the median of the stretches' ratios: on a loaded machine
// a time slice lost to another process falls on one stretch of one side).
template <class Ours, class Theirs>
void InterleaveStretches(benchmark::State& state, bool ours, Ours& script, Theirs& theirs)
{
  Korva::Benchmarks::Interleave(
      state, ours, [&] { return Korva::Benchmarks::SecondsOf(kParamBlocks, [&] { script.Block(); }); },
      [&] { return Korva::Benchmarks::SecondsOf(kParamBlocks, [&] { theirs.Block(); }); });
}

// Checks that every block of the two sides added its 1 to every parameter.
template <class Ours, class Theirs>
void CheckParams(benchmark::State& state, const CParamsModel& model, const Ours& script, const Theirs& theirs)
{
  const double expected = static_cast<double>(script.blocks + theirs.blocks);
  for (const DataModel::ICaptureParam* param : model.params)
    if (script.failed || param->GetValue() != expected)
    {
      state.SkipWithError("a parameter holds a wrong value");
      return;
    }
  state.SetItemsProcessed(state.iterations() * kParamBlocks * kParams);
}

void ParamProxies(benchmark::State& state, bool ours)
{
  CParamsModel model;
  CScriptSide script(model);
  CCppSide cpp(model);
  if (const char* error = script.Error())
  {
    state.SkipWithError(error);
    return;
  }
  InterleaveStretches(state, ours, script, cpp);
  CheckParams(state, model, script, cpp);
}

void ParamProxiesOverBareHost(benchmark::State& state, bool ours)
{
  CParamsModel model;
  CScriptSide script(model);
  CBareHostSide bare(model, true);
  for (const char* error : {script.Error(), bare.Error()})
    if (error != nullptr)
    {
      state.SkipWithError(error);
      return;
    }
  InterleaveStretches(state, ours, script, bare);
  if (bare.failed)
    state.SkipWithError("the bare host's script failed");
  else
    CheckParams(state, model, script, bare);
}

// The floor under the first pair's aim: the library's interpreter and its
// call to the same C++ work, with nothing of ours and no time limit, over
// the C++ loop.
void BareHostOverCpp(benchmark::State& state, bool bareSide)
{
  CParamsModel model;
  CBareHostSide bare(model, false);
  CCppSide cpp(model);
  if (const char* error = bare.Error())
  {
    state.SkipWithError(error);
    return;
  }
  InterleaveStretches(state, bareSide, bare, cpp);
  CheckParams(state, model, bare, cpp);
}

constexpr const char* kCanvasScript = R"(
  Kv::Graphics::Context@ ctx = Kv::Graphics::GetCurrentContext();
  Kv::Graphics::DrawPath@ path = ctx.path;
  Kv::Graphics::DrawPatternSelect@ source = ctx.source;
  for (int i = 0; i < 200; i++)
  {
    path.Rectangle((i % 20) * 10, (i / 20) * 20, 8, 15);
    source.SetRGBA((i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0, 0.75);
    ctx.FillPath();
    path.Clear();
  }
)";

void ScriptCanvasKorva(benchmark::State& state)
{
  AngelScriptEngine::CASEngine engine;
  if (!engine.Setup(nullptr, true, false) || !engine.RequireAddOn("Kv::Graphics"))
  {
    state.SkipWithError("the engine cannot be set up");
    return;
  }
  const std::unique_ptr<AngelScriptEngine::IASScript> render(engine.CompileScript(kCanvasScript, nullptr, "c", 0));
  Graphics::CDIBBitmap bitmap(Core::C2DSize(kCanvasSize, kCanvasSize), 32);
  const std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
  if (render == nullptr || surface == nullptr)
  {
    state.SkipWithError("the canvas script cannot run");
    return;
  }
  for (auto _ : state)
  {
    const Graphics::CCurrentDrawSurfaceScope scope(surface.get());
    if (!render->Execute(nullptr))
      state.SkipWithError("the canvas script failed");
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void ScriptCanvasCairo(benchmark::State& state)
{
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvasSize, kCanvasSize);
  cairo_t* cr = cairo_create(image);
  for (auto _ : state)
    for (int i = 0; i < kShapes; i++)
    {
      cairo_rectangle(cr, (i % 20) * 10, (i / 20) * 20, 8, 15);
      cairo_set_source_rgba(cr, (i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0, 0.75);
      cairo_fill_preserve(cr);
      cairo_new_path(cr);
    }
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  state.SetItemsProcessed(state.iterations() * kShapes);
}

// An interleaved pair: each case runs both sides (see InterleavedRun.h).
BENCHMARK_CAPTURE(ParamProxies, Korva, true)
    ->Name("ScriptParamProxiesVsCpp/Korva")
    ->UseManualTime()
    ->Iterations(kParamStretches)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParamProxies, Std, false)
    ->Name("ScriptParamProxiesVsCpp/Std")
    ->UseManualTime()
    ->Iterations(kParamStretches)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParamProxiesOverBareHost, Korva, true)
    ->Name("ScriptParamProxiesVsBareHost/Korva")
    ->UseManualTime()
    ->Iterations(kParamStretches / 4)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParamProxiesOverBareHost, Std, false)
    ->Name("ScriptParamProxiesVsBareHost/Std")
    ->UseManualTime()
    ->Iterations(kParamStretches / 4)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareHostOverCpp, Korva, true)
    ->Name("ScriptBareHostVsCpp/Korva")
    ->UseManualTime()
    ->Iterations(kParamStretches / 4)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BareHostOverCpp, Std, false)
    ->Name("ScriptBareHostVsCpp/Std")
    ->UseManualTime()
    ->Iterations(kParamStretches / 4)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ScriptCanvasKorva)->Name("ScriptCanvasVsCairo/Korva")->Unit(benchmark::kMicrosecond);
BENCHMARK(ScriptCanvasCairo)->Name("ScriptCanvasVsCairo/Std")->Unit(benchmark::kMicrosecond);

} // namespace

KORVA_PAIRED_BENCHMARK_MAIN(
    "Korva / Std: a script reading and writing 1,000 parameter proxies over the same through the C++ interfaces "
    "(aim: at most 5) and over a bare AngelScript host doing the same with the least an uncounted script object can be "
    "under a time limit (the library's own cost, for reference); that bare host with no time limit over the C++ "
    "interfaces (\"Korva\" here is the library alone: the floor under the first aim); and a script canvas drawing 200 shapes over the same "
    "cairo calls (aim: at most 2).")

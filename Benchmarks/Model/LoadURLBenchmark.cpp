// URL loading of a body past the 64 MiB limit, from a server on loopback:
// the time the model's thread spends publishing what arrived, and the peak
// of the heap while the transfer runs, beside the ideal of the same work:
// the body received once into one buffer and set once into the model's
// string. Holding the body once, the peak should stay near the ideal's
// (the body and the string's own copy), not three or four bodies.
#include "BenchmarkMain.h"
#include "HeapCounting.h"
#include "InterleavedRun.h"

#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/ModelActions/CLoadURLAction.h"
#include "Korva/AppEngine/ObjectsDictionary/CAppObjectsDictionary.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Exposure/CDynamicObjectBuilder.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Support/CQueueInvoker.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <thread>


namespace {
using namespace Korva;
using Clock = std::chrono::steady_clock;

constexpr size_t kLimit = size_t{64} << 20;
constexpr size_t kSent = size_t{80} << 20;
constexpr size_t kChunk = size_t{1} << 20;

const std::string& Chunk()
{
  static const std::string chunk(kChunk, 'a');
  return chunk;
}

// Sends kSent bytes of text in chunks, without a total size.
class CBodyServer
{
public:
  CBodyServer()
  {
    m_server.Get("/body", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= kSent)
        {
          sink.done();
          return true;
        }
        return sink.write(Chunk().data(), Chunk().size());
      });
    });
    port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~CBodyServer()
  {
    m_server.stop();
    m_thread.join();
  }
  int port = 0;

private:
  httplib::Server m_server;
  std::thread m_thread;
};

// The model the action connects to: its URL and body strings.
class CModel : public AppEngine::IAppModelConnect
{
public:
  CModel()
  {
    url = Add("url");
    body = Add("body");
  }
  Runtime::IDynamicObject* GetObject(const char* id) override { return m_objects.GetObject(id); }
  System::IThreadInvoker* GetThreadInvoker() override { return &invoker; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }

  DataModel::Objects::CCaptureString* url = nullptr;
  DataModel::Objects::CCaptureString* body = nullptr;
  Testing::CQueueInvoker invoker;

private:
  DataModel::Objects::CCaptureString* Add(const char* id)
  {
    auto* string = new DataModel::Objects::CCaptureString("");
    m_objects.AddObject(id, DataModel::CDynamicObjectBuilder().CreateForString(*string, true), true);
    return string;
  }
  AppEngine::CAppObjectsDictionary m_objects;
};

struct SRun
{
  double publishSeconds = 0.0;
  double peakBytes = 0.0;
  bool complete = false;
};

struct CFinished : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

// The action fetches the body; the model's thread runs the queued steps,
// which are what is timed.
SRun RunAction(int port)
{
  CModel model;
  Containers::CNamedAttributes attributes;
  attributes.SetValue("url_string_id", "url");
  attributes.SetValue("response_body_string_id", "body");
  attributes.SetValue("track_undo", "false");
  std::unique_ptr<AppEngine::ModelActions::CLoadURLAction> action(
      AppEngine::ModelActions::CLoadURLActionFactory().CreateTypedAction(attributes));
  action->SetMaxBodyBytes(kLimit);
  action->Connect(model);
  CFinished finished;
  action->GetFinishedEvent()->AddListener(finished);
  model.url->SetValue(("http://127.0.0.1:" + std::to_string(port) + "/body").c_str());
  SRun run;
  const long long start = Korva::Benchmarks::RestartHeapPeak();
  action->Execute();
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (finished.count == 0 && Clock::now() < deadline)
  {
    model.invoker.WaitForCommand();
    const auto before = Clock::now();
    model.invoker.RunAll();
    run.publishSeconds += std::chrono::duration<double>(Clock::now() - before).count();
  }
  run.peakBytes = static_cast<double>(Korva::Benchmarks::HeapPeakBytes() - start);
  run.complete = finished.count == 1 && std::string_view(model.body->GetValue()).size() == kLimit;
  action->Disconnect();
  return run;
}

// The same bytes received once into one buffer of the limit's size and set
// once into the model's string: the least any loader can do.
SRun RunIdeal(int port)
{
  CModel model;
  SRun run;
  const long long start = Korva::Benchmarks::RestartHeapPeak();
  std::string body;
  body.reserve(kLimit);
  httplib::Client client("127.0.0.1", port);
  (void)client.Get("/body", [&](const char* data, size_t size) {
    if (body.size() + size > kLimit)
      return false;
    body.append(data, size);
    return true;
  });
  const auto before = Clock::now();
  model.body->SetValue(body.c_str());
  run.publishSeconds = std::chrono::duration<double>(Clock::now() - before).count();
  run.peakBytes = static_cast<double>(Korva::Benchmarks::HeapPeakBytes() - start);
  run.complete = std::string_view(model.body->GetValue()).size() == kLimit;
  return run;
}

void OverLimitBody(benchmark::State& state, bool ours)
{
  const CBodyServer server;
  double oursPeak = 0.0;
  double idealPeak = 0.0;
  bool complete = true;
  Benchmarks::Interleave(
      state, ours,
      [&] {
        const SRun run = RunAction(server.port);
        oursPeak = std::max(oursPeak, run.peakBytes);
        complete = complete && run.complete;
        return run.publishSeconds;
      },
      [&] {
        const SRun run = RunIdeal(server.port);
        idealPeak = std::max(idealPeak, run.peakBytes);
        complete = complete && run.complete;
        return run.publishSeconds;
      });
  if (!complete)
    state.SkipWithError("a run did not end with the limit's worth of body");
  state.counters["peak_MiB"] = (ours ? oursPeak : idealPeak) / double(1 << 20);
  state.counters["peak_ratio"] = idealPeak > 0.0 ? oursPeak / idealPeak : 0.0;
}

void OverLimitBodyKorva(benchmark::State& state)
{
  OverLimitBody(state, true);
}
void OverLimitBodyIdeal(benchmark::State& state)
{
  OverLimitBody(state, false);
}

BENCHMARK(OverLimitBodyKorva)
    ->Name("OverLimitBody/Korva")
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OverLimitBodyIdeal)->Name("OverLimitBody/Std")->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
} // namespace

KORVA_BENCHMARK_MAIN("ratio is the model thread's publishing time over the ideal's single set of the body; "
                     "peak_ratio is the heap's peak during the transfer over the ideal's (the body and the "
                     "string's copy); near 1 is good for both.")

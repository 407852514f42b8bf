// Cost of one change of a model parameter seen through a multi-thread proxy:
// the proxy's listener marks the copy stale and posts one delivery for any
// number of changes until the target thread runs it. Against the ideal of a
// cross-thread relay: a listener that only raises an atomic flag.
#include "BenchmarkMain.h"

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Proxies/CaptureObjectMTProxies.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"

#include <atomic>
#include <memory>
#include <vector>

namespace {
using Korva::Core::ICommand;

// The model's thread is the benchmark's own.
class CSameThread : public virtual Korva::System::IThreadInvoker
{
public:
  bool InvokeAndWait(ICommand& command, bool deleteAfter) override
  {
    command.Execute();
    if (deleteAfter)
      delete &command;
    return true;
  }
  bool InvokeAsync(ICommand* command, bool deleteAfter) override { return InvokeAndWait(*command, deleteAfter); }
  bool IsCurrentThread() override { return true; }
};

// A target thread that is busy for the whole run: posts wait in its queue.
class CBusyTarget : public virtual Korva::System::IThreadInvoker
{
public:
  ~CBusyTarget() override
  {
    for (ICommand* command : m_queued)
      delete command;
  }
  bool InvokeAndWait(ICommand&, bool) override { return false; }
  bool InvokeAsync(ICommand* command, bool deleteAfter) override
  {
    if (deleteAfter)
      m_queued.push_back(command);
    return true;
  }
  bool IsCurrentThread() override { return false; }
  size_t Queued() const { return m_queued.size(); }

private:
  std::vector<ICommand*> m_queued;
};

void ChangeThroughProxy(benchmark::State& state)
{
  CSameThread model;
  CBusyTarget target;
  Korva::DataModel::Objects::CCaptureParam param;
  param.GetWritableInfo().SetMax(1e9);
  {
    Korva::DataModel::CConstCaptureParamMTProxy proxy(param, &target, &model);
    double value = 0.0;
    for (auto _ : state)
    {
      value += 1.0;
      param.SetValue(value);
    }
    if (target.Queued() != 1)
      state.SkipWithError("changes did not coalesce into one delivery");
  }
  state.SetItemsProcessed(state.iterations());
}

struct CFlag
{
  void Raise() { raised.store(true, std::memory_order_release); }
  std::atomic<bool> raised{false};
};

void ChangeWithFlag(benchmark::State& state)
{
  Korva::DataModel::Objects::CCaptureParam param;
  param.GetWritableInfo().SetMax(1e9);
  CFlag flag;
  Korva::Core::TCommand<CFlag> listener(&flag, &CFlag::Raise);
  param.GetValueChangedEvent().AddListener(listener);
  double value = 0.0;
  for (auto _ : state)
  {
    value += 1.0;
    param.SetValue(value);
    benchmark::DoNotOptimize(flag.raised);
  }
  param.GetValueChangedEvent().RemoveListener(&listener);
  state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(ChangeThroughProxy)->Name("SourceChange/Korva");
BENCHMARK(ChangeWithFlag)->Name("SourceChange/Std");

KORVA_PAIRED_BENCHMARK_MAIN("Korva / Std (a listener raising an atomic flag: the least a cross-thread relay does), "
                            "printed after the table; a few times is the price of the stale marks and the coalescing.")

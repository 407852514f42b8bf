// 2,000 exposed DSP output values that change every block.
// - Block: the audio thread's side of a block, storing the 2,000 values. Ours
//   stores them into a block of published values and ends the block (one
//   generation step); the ideal stores each value and raises a flag by
//   hand. Aim: under 2 us a block (256 frames), no allocation (the exposure
//   test counts allocations and locks on that path). The "ChangeEvents"
//   rows are the values of their own, each with its change event into its
//   timer proxy's listener, which only stores a flag.
// - Tick: one refresh of the skin's view after such a block. Ours runs the
//   2,000 proxies' ticks (generation, read, compare, notify); the ideal
//   copies the 2,000 values into an array by hand and compares them.
#include "BenchmarkMain.h"

#include "Korva/AppEngine/PluginExposure/PluginObjectsExposure.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"
#include "Korva/Audio/Plugin/Atomics/TAtomicValue.h"
#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Params/CPublishedParam.h"
#include "Korva/DataModel/Objects/Params/CPublishedValues.h"
#include "Korva/DataModel/Capture/TCaptureValueWrapper.h"
#include "Korva/System/Invokers/ITimerProvider.h"

#include <atomic>
#include <memory>
#include <vector>

namespace {
using namespace Korva;
constexpr int kValues = 2000;
// The plug-in framework's thread-safe value: its change event takes the
// provider's lock at each notification.
using AtomicDouble = Audio::Plugin::TAtomicValue<double>;

// The same value with an event provider without lock, as a DSP core that
// never adds listeners while it runs can have: what remains is the cost of
// the exposure itself.
class CLockFreeValue : public virtual Core::TIConstValue<double>
{
public:
  explicit CLockFreeValue(double initial) : m_value(initial) {}
  Core::IEventProvider& GetValueChangedEvent() override { return m_changed; }
  double GetValue() const override { return m_value.load(std::memory_order_acquire); }
  void SetValue(double value)
  {
    if (m_value.exchange(value, std::memory_order_acq_rel) != value)
      m_changed.Notify();
  }

private:
  std::atomic<double> m_value;
  Core::CEventProvider m_changed;
};

// The skin model's timers, ticked by the benchmark.
class CManualTimers : public virtual System::ITimerProvider
{
public:
  void AddTimer(int, Core::ICommand* command) override { m_commands.push_back(command); }
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    std::erase(m_commands, command);
    if (deleteIt)
      delete command;
  }
  void Tick()
  {
    for (Core::ICommand* command : m_commands)
      command->Execute();
  }

private:
  std::vector<Core::ICommand*> m_commands;
};

// A plug-in whose DSP core has 2,000 output values, exposed to a skin model.
template <class Value>
struct CExposedPlugin
{
  using DSPOutput = DataModel::TConstCaptureValueWrapper<Value, DataModel::Objects::IConstParamInfo,
                                                         DataModel::Objects::CParamInfo, double>;

  CExposedPlugin()
  {
    for (int i = 0; i < kValues; ++i)
    {
      values.push_back(std::make_unique<Value>(0.0));
      outputs.push_back(
          std::make_unique<DSPOutput>(values.back().get(), &Value::GetValue, &values.back()->GetValueChangedEvent()));
      outputs.back()->GetWritableInfo().SetMax(1e12);
    }
    connections.outputParams = &view;
    AppEngine::ExposePluginObjects(connections, model, nullptr, nullptr, nullptr, false);
  }
  ~CExposedPlugin() { model.Clear(); }
  void Block(double value)
  {
    for (auto& v : values)
      v->SetValue(value);
  }

  std::vector<std::unique_ptr<Value>> values;
  std::vector<std::unique_ptr<DSPOutput>> outputs;
  Containers::TConstPointersVectorView<Audio::Plugin::IPluginGUIConnections::CConstParam, std::unique_ptr<DSPOutput>>
      view{outputs};
  Audio::Plugin::CGUIConnections connections;
  CManualTimers timers;
  AppEngine::CSkinModel model{&timers, nullptr, nullptr, nullptr};
};

// The same plug-in whose DSP core publishes its 2,000 outputs in one block.
struct CPublishingPlugin
{
  CPublishingPlugin()
  {
    for (int i = 0; i < kValues; ++i)
    {
      outputs.push_back(std::make_unique<DataModel::Objects::CPublishedParam>(values, i));
      outputs.back()->GetWritableInfo().SetMax(1e12);
    }
    connections.outputParams = &view;
    AppEngine::ExposePluginObjects(connections, model, nullptr, nullptr, nullptr, false);
  }
  ~CPublishingPlugin() { model.Clear(); }
  void Block(double value)
  {
    DataModel::Objects::CPublishedValues::CBlockWriter block(values);
    for (int i = 0; i < kValues; ++i)
      block.Store(i, value);
  }

  DataModel::Objects::CPublishedValues values{kValues};
  std::vector<std::unique_ptr<DataModel::Objects::CPublishedParam>> outputs;
  Containers::TConstPointersVectorView<Audio::Plugin::IPluginGUIConnections::CConstParam,
                                       std::unique_ptr<DataModel::Objects::CPublishedParam>>
      view{outputs};
  Audio::Plugin::CGUIConnections connections;
  CManualTimers timers;
  AppEngine::CSkinModel model{&timers, nullptr, nullptr, nullptr};
};

// The same values kept by hand: a value and a changed flag each.
struct CHandValues
{
  struct alignas(16) CSlot
  {
    std::atomic<double> value{0.0};
    std::atomic<bool> changed{false};
  };
  void Block(double value)
  {
    for (CSlot& slot : slots)
    {
      slot.value.store(value, std::memory_order_relaxed);
      slot.changed.store(true, std::memory_order_release);
    }
  }
  void Copy()
  {
    for (int i = 0; i < kValues; ++i)
      if (slots[i].changed.exchange(false, std::memory_order_acquire))
      {
        const double value = slots[i].value.load(std::memory_order_relaxed);
        if (value != copies[i])
        {
          copies[i] = value;
          ++notified;
        }
      }
  }
  std::vector<CSlot> slots = std::vector<CSlot>(kValues);
  std::vector<double> copies = std::vector<double>(kValues, 0.0);
  long notified = 0;
};

template <class Plugin>
void BlockThroughProxies(benchmark::State& state)
{
  Plugin plugin;
  double value = 0.0;
  for (auto _ : state)
    plugin.Block(value += 1.0);
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BlockByHand(benchmark::State& state)
{
  CHandValues hand;
  double value = 0.0;
  for (auto _ : state)
  {
    hand.Block(value += 1.0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

// Both sides pay the same block of changes before their refresh, so the
// ratio is of block plus refresh; the block rows above tell the block's part.
template <class Plugin>
void TickThroughProxies(benchmark::State& state)
{
  Plugin plugin;
  double value = 0.0;
  for (auto _ : state)
  {
    plugin.Block(value += 1.0);
    plugin.timers.Tick();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

void TickByHand(benchmark::State& state)
{
  CHandValues hand;
  double value = 0.0;
  for (auto _ : state)
  {
    hand.Block(value += 1.0);
    hand.Copy();
  }
  benchmark::DoNotOptimize(hand.notified);
  state.SetItemsProcessed(state.iterations() * kValues);
}
} // namespace

BENCHMARK(BlockThroughProxies<CPublishingPlugin>)->Name("Block2000/Korva");
BENCHMARK(BlockByHand)->Name("Block2000/Std");
BENCHMARK(BlockThroughProxies<CExposedPlugin<AtomicDouble>>)->Name("Block2000ChangeEvents/Korva");
BENCHMARK(BlockByHand)->Name("Block2000ChangeEvents/Std");
BENCHMARK(BlockThroughProxies<CExposedPlugin<CLockFreeValue>>)->Name("Block2000LockFreeEvents/Korva");
BENCHMARK(BlockByHand)->Name("Block2000LockFreeEvents/Std");
BENCHMARK(TickThroughProxies<CPublishingPlugin>)->Name("BlockAndTick2000/Korva");
BENCHMARK(TickByHand)->Name("BlockAndTick2000/Std");
BENCHMARK(TickThroughProxies<CExposedPlugin<AtomicDouble>>)->Name("BlockAndTick2000ChangeEvents/Korva");
BENCHMARK(TickByHand)->Name("BlockAndTick2000ChangeEvents/Std");

KORVA_PAIRED_BENCHMARK_MAIN("Korva / Std (the values stored with a flag each and copied by hand: the least the "
                            "exchange needs), printed after the table; the block aims at under 2 us for 2,000 values.")

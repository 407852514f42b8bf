// The audio side of the host macros: 40 macros, each mapped onto 8 hosted
// parameters (one per plug-in, mixed curves), all 40 moving in every
// property set, as under full automation.
//
// Counters: ratio is the filter's SetProperties over a hand-written loop
// that applies the same 320 mappings from a flat array prepared beforehand
// (curve, range clamp, the parameter's position mapper and the processor's
// parameter call, as the filter does).
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/PluginHost/Macros/CHostMacroParamsFilter.h"
#include "Korva/Audio/PluginHost/Macros/CParamsMappingTable.h"
#include "Korva/Audio/PluginHost/Macros/IHostMacroPlaces.h"
#include "Korva/Audio/PluginHost/Macros/MappingCurves.h"

#include "Support/CParamsTestPlugin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>
#include "BenchmarkMain.h"

namespace {

using Clock = std::chrono::steady_clock;
using Korva::Audio::PluginHost::CHostMacroParamsFilter;
using Korva::Audio::PluginHost::CParamsMappingTable;
using Korva::DataModel::Objects::CParamInfo;
using Korva::Testing::CParamsTestPlugin;
using Korva::Testing::CParamsTestValue;

// One set is 40 x 8 = 320 parameter calls. A timed round is 50 sets, so 16,000 calls per side, and
// one benchmark iteration runs 40 rounds of each side.
constexpr int kMacros = 40;
constexpr int kPlugins = 8;
constexpr int kRounds = 40;
constexpr int kSetsPerRound = 50;

class CPlaces : public Korva::Audio::PluginHost::IHostMacroPlaces
{
public:
  // Matches the 65 passed to the filter's constructor. Only the first 8 places hold a plug-in;
  // GetProcessorAt answers null for the rest.
  int GetPlacesCount() const override { return 65; }
  Korva::Audio::Plugin::IAudioProcessor* GetProcessorAt(int place) const override
  {
    return place < kPlugins ? plugins[place].get() : nullptr;
  }
  std::shared_ptr<CParamsTestPlugin> plugins[kPlugins];
};

// The pointers are borrowed from the plug-ins in CPlaces, which must outlive the flat array.
struct SFlatMapping
{
  Korva::Audio::Plugin::IAudioProcessor* processor;
  const Korva::DataModel::Objects::IParamPositionMapper* mapper;
  int param;
  double min;
  double max;
  int curve;
};

void FortyMacrosEightParams(benchmark::State& state)
{
  // Declared before the filter, which is handed its address, so it is destroyed after it.
  CPlaces places;
  std::vector<CParamInfo> infos;
  for (int param = 0; param < kMacros; ++param)
    infos.emplace_back(Korva::DataModel::Objects::kReal, "P", "", nullptr, nullptr, -10.0, 10.0, 0.0);
  for (auto& plugin : places.plugins)
    plugin = std::make_shared<CParamsTestPlugin>(infos);

  CHostMacroParamsFilter filter(kMacros, 65);
  filter.SetPlaces(&places);
  CParamsMappingTable table;
  table.SetCount(kMacros);
  std::vector<SFlatMapping> flat;
  for (int macro = 0; macro < kMacros; ++macro)
    for (int plugin = 0; plugin < kPlugins; ++plugin)
    {
      // The minimum rises from 0 for plug-in 0 to 0.0875 for plug-in 7, and a macro's 8 entries
      // use 8 different curve numbers. Macro m drives parameter m of every plug-in, so no two
      // mappings write the same parameter.
      const CParamsMappingTable::PluginParamIndex entry(plugin, macro, 0.1 * plugin / kPlugins, 0.9, (macro + plugin) % 8);
      table.GetAt(macro).entries.push_back(entry);
      auto& processor = *places.plugins[plugin];
      flat.push_back({&processor, processor.GetParameters().GetAt(macro)->GetInfo().GetPositionMapper(), macro,
                      entry.min, entry.max, entry.curve});
    }

  Korva::Audio::DSP::CFilterProperties set;
  set.InitFromFilter(filter);
  set.ClearAllDirty();
  // Slot 0 carries the mapping table, and slot place + 1 the plug-in value of that place. Each
  // Release gives up the creator's reference, leaving the set's own.
  set.GetInputCustomProperties().SetValue(
      0, new Korva::Core::MTRefCountItem<Korva::DataModel::Objects::IDynamicPropertyValue*>(table.Clone()));
  set.GetInputCustomProperties().GetValue(0)->Release();
  for (int place = 0; place < kPlugins; ++place)
  {
    set.GetInputCustomProperties().SetValue(place + 1, CParamsTestValue::MakeItem(places.plugins[place]));
    set.GetInputCustomProperties().GetValue(place + 1)->Release();
  }
  // The first, untimed pass hands over the table and the plug-in values. After it only the 40
  // macro flags are raised, so the timed sets carry parameter changes alone.
  set.SetAllDirty();
  filter.SetProperties(set);
  set.ClearAllDirty();
  for (int macro = 0; macro < kMacros; ++macro)
    set.GetFlags(Korva::Audio::DSP::kInputParamsGroup).GetItem(macro).SetDirty();

  double macroValues[kMacros];
  // Shared by both sides and never reset, so each set continues the sequence. As 7 is no multiple
  // of 101, every macro changes at every step: macro 2 gets (21 + 26) % 101 = 47 at set 3 and 54
  // at set 4.
  int setIndex = 0;
  auto runOurs = [&](int sets) {
    for (int s = 0; s < sets; ++s, ++setIndex)
    {
      for (int macro = 0; macro < kMacros; ++macro)
        set.GetInputParamsValues().SetValue(macro, (setIndex * 7 + macro * 13) % 101);
      filter.SetProperties(set);
    }
  };
  auto runReference = [&](int sets) {
    for (int s = 0; s < sets; ++s, ++setIndex)
    {
      for (int macro = 0; macro < kMacros; ++macro)
        macroValues[macro] = (setIndex * 7 + macro * 13) % 101;
      for (int macro = 0; macro < kMacros; ++macro)
      {
        // Macro values run from 0 to 100; the curves take 0 to 1.
        const double x = macroValues[macro] * 0.01;
        for (int k = 0; k < kPlugins; ++k)
        {
          // Same order as the push above: macro 3, plug-in 5 is entry 29.
          const SFlatMapping& m = flat[static_cast<size_t>(macro * kPlugins + k)];
          // With min 0.05, max 0.9 and a curve result of 0.5, the position is 0.05 + 0.5 * 0.85 =
          // 0.475.
          const double position =
              std::clamp(m.min + Korva::Audio::PluginHost::ApplyMappingCurve(m.curve, x) * (m.max - m.min), 0.0, 1.0);
          m.processor->SetParameterValueAt(m.param, 0, m.mapper->PositionToValue(position));
        }
      }
    }
  };
  // Short alternating rounds, the quickest of each kept: a busy machine
  // preempts one side or the other, never both in every round.
  auto timed = [](auto&& run) {
    const auto start = Clock::now();
    run(kSetsPerRound);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (auto _ : state)
  {
    double ours = 1e9;
    double reference = 1e9;
    for (int round = 0; round < kRounds; ++round)
    {
      ours = std::min(ours, timed(runOurs));
      reference = std::min(reference, timed(runReference));
    }
    // Reading a parameter back keeps the writes observable.
    benchmark::DoNotOptimize(places.plugins[0]->GetValueAt(3));
    // Overwritten at each iteration, so the last one's figures are reported.
    state.counters["ratio"] = ours / reference;
    state.counters["ns_per_set"] = ours / kSetsPerRound * 1e9;
  }
}

} // namespace

// The reported time covers both sides together; the counters separate them.
BENCHMARK(FortyMacrosEightParams)->Iterations(5)->Unit(benchmark::kMillisecond);

KORVA_BENCHMARK_MAIN("ratio = the host macros filter applying 40 macros x 8 mappings over a hand loop over the same mappings; aim: within 2.")

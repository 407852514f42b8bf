// A bare VST2 host that loads a module, makes one plug-in of it, resumes,
// suspends and closes it, and unloads the module, 200 times: what each
// cycle after the tenth leaves in the host's resident size
// ("kB_per_cycle") and in the C heap's bytes in use ("heap_kB_per_cycle";
// aim: 0 for both). Each side runs in a fresh process of its own (so
// neither inherits what the other left), the two sides in turn. Against
// the same cycles of a Debian VST2 plug-in (DPF's 3 Band EQ), when it is
// installed. "unmapped" is 1 when the module really left the process at
// every unload. The time is that of one whole cycle.
#include "BenchmarkMain.h"
#include "ProcessMemory.h"

#include "Platform/VST2/VST2Interface.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {
using Korva::Benchmarks::HeapKilobytes;
using Korva::Benchmarks::MeasureInChild;
using Korva::Benchmarks::ResidentKilobytes;

constexpr int kCycles = 200;
constexpr int kSettled = 10; // cycles before the measured stretch
constexpr const char kDebianVST2[] = "/usr/lib/vst/3BandEQ-vst.so";

intptr_t BareHost(VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
  return opcode == VST2::audioMasterVersion ? 2400 : 0;
}

// One cycle; false when the module did not load or left no plug-in.
bool Cycle(const char* path, bool& unmapped)
{
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr)
    return false;
  void* symbol = dlsym(module, "VSTPluginMain");
  if (symbol == nullptr)
    symbol = dlsym(module, "main"); // the older name of the entry
  auto entry = reinterpret_cast<VST2::EntryProc>(symbol);
  VST2::AEffect* effect = entry != nullptr ? entry(&BareHost) : nullptr;
  if (effect != nullptr)
  {
    const auto dispatch = [effect](int32_t opcode, intptr_t value, float opt) {
      return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
    };
    dispatch(VST2::effOpen, 0, 0.0f);
    dispatch(VST2::effSetSampleRate, 0, 48000.0f);
    dispatch(VST2::effSetBlockSize, 256, 0.0f);
    dispatch(VST2::effMainsChanged, 1, 0.0f);
    dispatch(VST2::effMainsChanged, 0, 0.0f);
    dispatch(VST2::effClose, 0, 0.0f);
  }
  dlclose(module);
  void* still = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (still != nullptr)
  {
    unmapped = false;
    dlclose(still);
  }
  return effect != nullptr;
}

struct SFigures
{
  double residentPerCycle = 0.0;
  double heapPerCycle = 0.0;
  double secondsPerCycle = 0.0;
  double unmapped = 0.0;
  bool ok = false;
};

// The cycles in a child process, which sends its figures back.
SFigures RunInAChild(const char* path)
{
  return MeasureInChild<SFigures>([&] {
    SFigures measured;
    bool unmapped = true;
    bool ok = true;
    long residentAtStart = 0;
    double heapAtStart = 0.0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCycles && ok; ++i)
    {
      if (i == kSettled)
      {
        residentAtStart = ResidentKilobytes();
        heapAtStart = HeapKilobytes();
        start = std::chrono::steady_clock::now();
      }
      ok = Cycle(path, unmapped);
    }
    const int measuredCycles = kCycles - kSettled;
    measured.secondsPerCycle =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / measuredCycles;
    measured.residentPerCycle = static_cast<double>(ResidentKilobytes() - residentAtStart) / measuredCycles;
    measured.heapPerCycle = (HeapKilobytes() - heapAtStart) / measuredCycles;
    measured.unmapped = unmapped ? 1.0 : 0.0;
    measured.ok = ok;
    return measured;
  });
}

// Both sides in every iteration, in turn; the case reports its own side.
void RunPair(benchmark::State& state, bool ours)
{
  if (!std::filesystem::exists(kDebianVST2))
  {
    state.SkipWithError("Debian's 3 Band EQ (dpf-plugins-vst) is not installed");
    return;
  }
  SFigures own;
  SFigures sum;
  int runs = 0;
  bool oursFirst = true;
  for (auto _ : state)
  {
    SFigures first = RunInAChild(oursFirst ? KORVA_VST_EFFECT_MODULE : kDebianVST2);
    SFigures second = RunInAChild(oursFirst ? kDebianVST2 : KORVA_VST_EFFECT_MODULE);
    own = (oursFirst == ours) ? first : second;
    if (!first.ok || !second.ok)
    {
      state.SkipWithError("a module did not load or made no plug-in");
      return;
    }
    state.SetIterationTime(own.secondsPerCycle);
    sum.residentPerCycle += own.residentPerCycle;
    sum.heapPerCycle += own.heapPerCycle;
    sum.unmapped += own.unmapped;
    ++runs;
    oursFirst = !oursFirst;
  }
  state.counters["kB_per_cycle"] = sum.residentPerCycle / runs;
  state.counters["heap_kB_per_cycle"] = sum.heapPerCycle / runs;
  state.counters["unmapped"] = sum.unmapped / runs;
}

void TrellionKorva(benchmark::State& state)
{
  RunPair(state, true);
}
void TrellionStd(benchmark::State& state)
{
  RunPair(state, false);
}

BENCHMARK(TrellionKorva)->Name("ModuleUnload200/Korva")->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TrellionStd)->Name("ModuleUnload200/Std")->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  Korva::Benchmarking::CPairReporter reporter(
      "Korva / Std: one load, plug-in, resume, suspend, close and unload of our VST2 effect module in a bare "
      "host, against the same cycle of Debian's 3 Band EQ; the memory counters are what each cycle leaves "
      "behind (aim: 0 kB).");
  return Korva::Benchmarking::RunBenchmarks(argc, argv, reporter);
}

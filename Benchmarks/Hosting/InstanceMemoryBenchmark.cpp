// What one more instance of a deliverable costs its host, beyond what the
// loaded module shares: 16 instances of the VST2 effect (a bare host: the
// module's entry, effOpen, a resumed 512-frame setup) and of the VST3
// effect (the module's factory, initialize, setupProcessing, setActive),
// each with its default, empty grid, in a fresh process of their own. The
// counters are the resident size ("kB_per_instance") and the C heap's bytes
// in use ("heap_kB_per_instance") that each instance after the first adds
// (aim: under 4096 kB). Against the same instances of Debian's 3 Band EQ
// (DPF, VST2) and of the JUCE-built VST3 peer, the sides in turn. The time
// is that of making one instance.
#include "BenchmarkMain.h"
#include "JucePeerDisplay.h"
#include "ProcessMemory.h"

#include "Korva/Audio/VST3Host/Module/CVST3HostApplication.h"
#include "Korva/Audio/VST3Host/Module/CVST3Module.h"
#include "Platform/VST2/VST2Interface.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace {
using namespace Korva;
using Benchmarks::HeapKilobytes;
using Benchmarks::MeasureInChild;
using Benchmarks::ResidentKilobytes;
namespace VST3 = Audio::VST3Host;

constexpr int kInstances = 16;
constexpr int kBlock = 512;
constexpr const char kDebianVST2[] = "/usr/lib/vst/3BandEQ-vst.so";

intptr_t BareHost(VST2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
  return opcode == VST2::audioMasterVersion ? 2400 : 0;
}

// Makes one more instance and keeps it; false when it cannot.
using CMaker = std::function<bool()>;

CMaker VST2Maker(const char* path)
{
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  void* symbol = module != nullptr ? dlsym(module, "VSTPluginMain") : nullptr;
  if (module != nullptr && symbol == nullptr)
    symbol = dlsym(module, "main");
  auto entry = reinterpret_cast<VST2::EntryProc>(symbol);
  return [entry] {
    VST2::AEffect* effect = entry != nullptr ? entry(&BareHost) : nullptr;
    if (effect == nullptr)
      return false;
    effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, VST2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, VST2::effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    effect->dispatcher(effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
    return true;
  };
}

CMaker VST3Maker(const char* bundle)
{
  // Kept for the child's life: the instances are never released.
  auto* module = VST3::CVST3Module::Open(bundle).release();
  auto* host = static_cast<Steinberg::Vst::IHostApplication*>(new VST3::CVST3HostApplication());
  Steinberg::TUID classId{};
  const bool found = module != nullptr && module->FindClass(kVstAudioEffectClass, classId);
  return [=] {
    if (!found)
      return false;
    auto component = module->CreateInstance<Steinberg::Vst::IComponent>(classId);
    // The host object is an FUnknown twice over: one of its interfaces is handed.
    auto* hostInterface = static_cast<Steinberg::Vst::IHostApplication*>(host);
    if (!component || component->initialize(hostInterface) != Steinberg::kResultOk)
      return false;
    auto processor = VST3::TVST3Ptr<Steinberg::Vst::IAudioProcessor>::Query(component.Get());
    if (!processor)
      return false;
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, kBlock, 48000.0};
    processor->setupProcessing(setup);
    component->setActive(true);
    component.Forget();
    processor.Forget();
    return true;
  };
}

struct SFigures
{
  double residentPerInstance = 0.0;
  double heapPerInstance = 0.0;
  double secondsPerInstance = 0.0;
  bool ok = false;
};

SFigures RunInAChild(bool vst3, const char* path)
{
  return MeasureInChild<SFigures>([&] {
    SFigures measured;
    const CMaker make = vst3 ? VST3Maker(path) : VST2Maker(path);
    bool ok = make();
    const long resident = ResidentKilobytes();
    const double heap = HeapKilobytes();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i < kInstances && ok; ++i)
      ok = make();
    const int added = kInstances - 1;
    measured.secondsPerInstance = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / added;
    measured.residentPerInstance = static_cast<double>(ResidentKilobytes() - resident) / added;
    measured.heapPerInstance = (HeapKilobytes() - heap) / added;
    measured.ok = ok;
    return measured;
  });
}

void RunPair(benchmark::State& state, bool vst3, bool ours)
{
  const char* mine = vst3 ? KORVA_VST3_EFFECT_BUNDLE : KORVA_VST_EFFECT_MODULE;
  const char* peer = vst3 ? KORVA_JUCE_VST3_PEER : kDebianVST2;
  if (!std::filesystem::exists(peer))
  {
    state.SkipWithError("the peer plug-in is not installed");
    return;
  }
  SFigures sum;
  int runs = 0;
  bool oursFirst = true;
  for (auto _ : state)
  {
    const SFigures first = RunInAChild(vst3, oursFirst ? mine : peer);
    const SFigures second = RunInAChild(vst3, oursFirst ? peer : mine);
    if (!first.ok || !second.ok)
    {
      state.SkipWithError("an instance could not be made");
      return;
    }
    const SFigures& own = (oursFirst == ours) ? first : second;
    state.SetIterationTime(own.secondsPerInstance);
    sum.residentPerInstance += own.residentPerInstance;
    sum.heapPerInstance += own.heapPerInstance;
    ++runs;
    oursFirst = !oursFirst;
  }
  state.counters["kB_per_instance"] = sum.residentPerInstance / runs;
  state.counters["heap_kB_per_instance"] = sum.heapPerInstance / runs;
}

void VST2Korva(benchmark::State& state)
{
  RunPair(state, false, true);
}
void VST2Std(benchmark::State& state)
{
  RunPair(state, false, false);
}
void VST3Korva(benchmark::State& state)
{
  RunPair(state, true, true);
}
void VST3Std(benchmark::State& state)
{
  RunPair(state, true, false);
}

BENCHMARK(VST2Korva)->Name("Instance.VST2/Korva")->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(VST2Std)->Name("Instance.VST2/Std")->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(VST3Korva)->Name("Instance.VST3/Korva")->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(VST3Std)->Name("Instance.VST3/Std")->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  Korva::Benchmarks::KeepTheJucePeerHeadless();
  Korva::Benchmarking::CPairReporter reporter(
      "Korva / Std: making one more instance of our effect (VST2 in a bare host, VST3 through its factory), "
      "against one more of Debian's 3 Band EQ and of the JUCE-built VST3 peer; the memory counters are what "
      "each instance adds beyond the module (aim: under 4096 kB).");
  return Korva::Benchmarking::RunBenchmarks(argc, argv, reporter);
}

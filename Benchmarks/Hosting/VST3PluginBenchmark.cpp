// The product as a VST3 component against the same plug-in driven directly
// through the plug-in framework (the road the standalone program and the
// product's own cells take):
//
// - EmptyGrid64, EmptyGrid256: the effect in its default state (the grid
//   with no cells), the host's bus buffers through process() against
//   IAudioProcessor::Process of an identical plug-in (aim: within 1.05x).
//   Each block carries what a host hands also when nothing changes: empty
//   parameter changes and event lists both ways and the context of a
//   playing transport; the direct run gets the same transport.
// - Gains8x64, Gains8x256: the same with 8 built-in Gain effects in two rows
//   of four cells of the grid (both outputs checked against the input through the 8
//   gains before the measure; aim: within 1.05x).
// Both sides of those run in every iteration, 100 blocks each, in
// alternating order (times are per 100 blocks); "ratio" is the ratio of
// their totals.
// - Lifetime: create, set up, activate and release one component against
//   building, preparing and destroying the plug-in directly.
#include "BenchmarkMain.h"
#include "DirectPluginRun.h"
#include "InterleavedRun.h"
#include "PluginGridGains.h"
#include "RatioReporter.h"

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Audio/VST3Host/Module/TVST3Object.h"
#include "Korva/Audio/VST3Host/Processing/CVST3EventList.h"
#include "Korva/Audio/VST3Host/Processing/CVST3ParameterChanges.h"
#include "KorvaExt/VST3Plugin/CVST3Plug.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/TestAudioStreams.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {
using namespace Steinberg;
using namespace Steinberg::Vst;
namespace Definition = PluginsFilters::TrellionDefinition;

constexpr double kRate = 48000.0;

void FillRecord(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  Korva::Audio::Plugin::ResetPluginCreationRecord(record);
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
}

float Signal(int channel, int k)
{
  return 0.3f * std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel));
}

KorvaExt::VST3Plugin::CVST3Plug* OpenComponent(int frames)
{
  Korva::Audio::Plugin::PluginCreationRecord record;
  FillRecord(record);
  auto* component = new KorvaExt::VST3Plugin::CVST3Plug(record);
  ProcessSetup setup{kRealtime, kSample32, frames, kRate};
  component->setupProcessing(setup);
  component->setActive(true);
  component->setProcessing(true);
  return component;
}

constexpr int kGains = 8;
// Blocks of each side in a stretch: times are per kBlocks blocks.
constexpr int kBlocks = 100;
constexpr double kTempo = 120.0;

// What a host hands with every block, also one that changes nothing: empty
// parameter changes and event lists in both directions (a host's lists
// keep room for a block's worth) and the context of a playing transport,
// moved on by the block after each.
class CHostBlockLists
{
public:
  CHostBlockLists()
      : m_inputChanges(new Korva::Audio::VST3Host::CVST3ParameterChanges({})),
        m_outputChanges(new Korva::Audio::VST3Host::CVST3ParameterChanges({})),
        m_inputEvents(new Korva::Audio::VST3Host::CVST3EventList(kEventsRoom)),
        m_outputEvents(new Korva::Audio::VST3Host::CVST3EventList(kEventsRoom))
  {
    m_context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                      ProcessContext::kProjectTimeMusicValid;
    m_context.sampleRate = kRate;
    m_context.tempo = kTempo;
    m_context.timeSigNumerator = 4;
    m_context.timeSigDenominator = 4;
  }

  void Attach(ProcessData& data)
  {
    data.inputParameterChanges = m_inputChanges.Get();
    data.outputParameterChanges = m_outputChanges.Get();
    data.inputEvents = m_inputEvents.Get();
    data.outputEvents = m_outputEvents.Get();
    data.processContext = &m_context;
  }
  // After a block: the host empties the lists the plug-in filled and moves
  // its transport on.
  void Advance(int frames)
  {
    m_outputChanges->Clear();
    m_outputEvents->Clear();
    m_context.projectTimeSamples += frames;
    m_context.projectTimeMusic += frames * kTempo / (60.0 * kRate);
  }

private:
  static constexpr int kEventsRoom = 4096;
  Korva::Audio::VST3Host::TVST3Ptr<Korva::Audio::VST3Host::CVST3ParameterChanges> m_inputChanges;
  Korva::Audio::VST3Host::TVST3Ptr<Korva::Audio::VST3Host::CVST3ParameterChanges> m_outputChanges;
  Korva::Audio::VST3Host::TVST3Ptr<Korva::Audio::VST3Host::CVST3EventList> m_inputEvents;
  Korva::Audio::VST3Host::TVST3Ptr<Korva::Audio::VST3Host::CVST3EventList> m_outputEvents;
  ProcessContext m_context{};
};

struct SGainsSetup
{
  Korva::Audio::Plugin::CAudioPluginFromCore& plugin;
  int frames;
  bool operator()() const
  {
    return Korva::Benchmarks::PutRowsOfGains(plugin.GetInternals(), plugin.GetAudioProcessor(), kGains, kRate, frames);
  }
  bool Check(const float* input, const float* output) const
  {
    return Korva::Benchmarks::IsRowsOfGainsOutput(input, output, frames);
  }
};

// The effect component as a host drives it, over the direct run's buffers
// (see SharedStreams), its output checked after warm-up blocks.
class CComponentRun
{
public:
  CComponentRun(int frames, int gains) : m_component(OpenComponent(frames)), m_frames(frames)
  {
    if (gains > 0 && !Korva::Benchmarks::PutRowsOfGains(m_component->GetInternals(), m_component->GetProcessor(),
                                                        gains, kRate, frames))
    {
      m_error = "the built-in Gain is not registered";
      return;
    }
    for (int dir = 0; dir < 2; ++dir)
    {
      BusInfo info{};
      m_component->getBusInfo(kAudio, dir == 0 ? kInput : kOutput, 0, info);
      Korva::Testing::CTestAudioStreams& streams =
          Korva::Benchmarks::SharedStreams(dir == 0, info.channelCount, frames);
      if (dir == 0)
        streams.Fill([](int c, int k) { return c < 2 ? Signal(c, k) : 0.0f; });
      for (int c = 0; c < info.channelCount; ++c)
        m_pointers[dir].push_back(streams.Stream(c).GetWriteData());
      m_buses[dir].numChannels = info.channelCount;
      m_buses[dir].channelBuffers32 = m_pointers[dir].data();
    }
    m_data.processMode = kRealtime;
    m_data.symbolicSampleSize = kSample32;
    m_data.numSamples = frames;
    m_data.numInputs = 1;
    m_data.numOutputs = 1;
    m_data.inputs = &m_buses[0];
    m_data.outputs = &m_buses[1];
    m_lists.Attach(m_data);
    for (int warmUp = 0; warmUp < Korva::Benchmarks::kWarmUpBlocks; ++warmUp)
      Block();
    if (gains > 0 && !Korva::Benchmarks::IsRowsOfGainsOutput(m_pointers[0][0], m_pointers[1][0], frames))
      m_error = "the component's output is not the input through the gains";
  }
  ~CComponentRun() { m_component->release(); }
  CComponentRun(const CComponentRun&) = delete;
  CComponentRun& operator=(const CComponentRun&) = delete;

  const char* Error() const { return m_error; }
  void Block()
  {
    m_component->process(m_data);
    m_lists.Advance(m_frames);
  }

private:
  KorvaExt::VST3Plugin::CVST3Plug* m_component;
  int m_frames;
  std::vector<float*> m_pointers[2];
  AudioBusBuffers m_buses[2]{};
  ProcessData m_data{};
  CHostBlockLists m_lists;
  const char* m_error = nullptr;
};

// An identical plug-in driven through the framework's processor, over the
// same buffers, with the host's playing transport as the component's
// context says it.
class CDirectPlugin
{
public:
  CDirectPlugin(int frames, int gains) : m_transport(kRate)
  {
    Korva::Audio::Plugin::PluginCreationRecord record;
    FillRecord(record);
    m_plugin = std::make_unique<Korva::Audio::Plugin::CAudioPluginFromCore>(
        std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "VST3"));
    m_transport.tempo = kTempo;
    m_transport.playing = true;
    Korva::Audio::Plugin::IAudioProcessor& processor = m_plugin->GetAudioProcessor();
    Korva::Benchmarks::PrepareDirectly(processor, frames, kRate, true);
    Korva::Testing::CTestAudioStreams& in =
        Korva::Benchmarks::SharedStreams(true, processor.GetProcessInfo().GetInputsInfo().GetCount(), frames);
    Korva::Testing::CTestAudioStreams& out =
        Korva::Benchmarks::SharedStreams(false, processor.GetProcessInfo().GetOutputsInfo().GetCount(), frames);
    if (gains > 0)
      m_run.emplace(processor, in, out, frames, Signal, SGainsSetup{*m_plugin, frames}, &m_transport);
    else
      m_run.emplace(processor, in, out, frames, Signal, Korva::Benchmarks::SNoSetup{}, &m_transport);
  }

  const char* Error() const { return m_run->Error(); }
  void Block() { m_run->Block(); }

private:
  std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> m_plugin;
  Korva::Testing::CFakeTransport m_transport;
  std::optional<Korva::Benchmarks::CDirectRun> m_run;
};

// Both sides in every iteration, kBlocks blocks each (see Interleave).
void Grid(benchmark::State& state, bool ours, int frames, int gains)
{
  CComponentRun component(frames, gains);
  CDirectPlugin direct(frames, gains);
  Korva::Benchmarks::InterleaveBlocks(state, ours, kBlocks, component, direct);
}

void LifetimeKorva(benchmark::State& state)
{
  for (auto _ : state)
    OpenComponent(256)->release();
}

void LifetimeStd(benchmark::State& state)
{
  for (auto _ : state)
  {
    Korva::Audio::Plugin::PluginCreationRecord record;
    FillRecord(record);
    Korva::Audio::Plugin::CAudioPluginFromCore plugin(
        std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "VST3"));
    Korva::Audio::Plugin::ProcessingSettings settings;
    settings.maxBlockSize = 256;
    plugin.GetAudioProcessor().Initialize(settings, kRate);
    plugin.GetAudioProcessor().Start();
  }
}

[[maybe_unused]] const bool kGridPairs = Korva::Benchmarks::RegisterGridPairs(Grid, kGains);
BENCHMARK(LifetimeKorva)->Name("Lifetime/Korva")->Unit(benchmark::kMillisecond);
BENCHMARK(LifetimeStd)->Name("Lifetime/Std")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std, process() of the VST3 component over the same plug-in's processor called directly; near 1 "
      "means the VST3 layer costs nothing (aim: within 1.05x).");
}

// The VST3 host's block road against calling the plug-in's processor
// directly with the same data.
//
// JucePeer/<frames>: the JUCE-built peer (Tests/Modules/JuceVST3Peer) in our
// audio processor (parameter diff, bus mapping, events, transport, output
// copies) against its IAudioProcessor::process called on prepared buffers,
// 64 to 4096 frames per block (aim: within 1.1x from 256 frames on), both
// sides interleaved in each iteration; times are per 100 blocks.
// ParamDiff/<parameters>: a 64-frame block of our test module with 100,
// 1000 and 10,000 parameters, one changing per block, against the direct
// process call plus the ideal diff (one compare per parameter) queuing the
// same change.

#include "InterleavedRun.h"
#include "JucePeerDisplay.h"
#include "RatioReporter.h"

#include "VST3TestPluginControl.h"

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Audio/VST3Host/Processing/CVST3AudioProcessor.h"
#include "Korva/Audio/VST3Host/Processing/CVST3EventList.h"
#include "Korva/Audio/VST3Host/Module/CVST3HostApplication.h"
#include "Korva/Audio/VST3Host/Module/CVST3Module.h"
#include "Korva/Audio/VST3Host/Processing/CVST3ParameterChanges.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/Core/Buffers/TDynamicVector.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
using namespace Korva::Audio;
using namespace Korva::Audio::VST3Host;
using Steinberg::Vst::AudioBusBuffers;
using Steinberg::Vst::ProcessData;

constexpr double kRate = 48000.0;
constexpr int kChannels = 2;

using CStreams = DSP::CDynamicAudioStreams;

// One instance of a module's first audio class, set up as a host does.
struct SPlugin
{
  // Declared ahead of the interface pointers because members are destroyed in reverse order, so
  // the host context outlives the component and controller that were initialized with it.
  TVST3Ptr<Steinberg::FUnknown> host{static_cast<Steinberg::Vst::IHostApplication*>(new CVST3HostApplication())};
  TVST3Ptr<Steinberg::Vst::IComponent> component;
  TVST3Ptr<Steinberg::Vst::IAudioProcessor> processor;
  TVST3Ptr<Steinberg::Vst::IEditController> controller;
  std::string classId;

  explicit SPlugin(const CVST3Module& module)
  {
    // The constructor cannot report failure. When the class is missing or cannot be created it
    // returns early and leaves the remaining pointers null, and classId stays empty if the class
    // was not found.
    Steinberg::TUID cid{};
    if (!module.FindClass(kVstAudioEffectClass, cid))
      return;
    classId = ClassIdToText(cid);
    component = module.CreateInstance<Steinberg::Vst::IComponent>(cid);
    if (!component)
      return;
    // The component gets its host context before it is queried for its processor or asked for its
    // controller class.
    component->initialize(host.Get());
    processor = TVST3Ptr<Steinberg::Vst::IAudioProcessor>::Query(component.Get());
    // The controller is a separate class created from the id the component names. If the component
    // names none, the pointer stays null and the steps that need a controller are passed over.
    Steinberg::TUID controllerId{};
    if (component->getControllerClassId(controllerId) == Steinberg::kResultOk)
      controller = module.CreateInstance<Steinberg::Vst::IEditController>(controllerId);
    if (controller)
      controller->initialize(host.Get());
    auto componentPoint = TVST3Ptr<Steinberg::Vst::IConnectionPoint>::Query(component.Get());
    auto controllerPoint = TVST3Ptr<Steinberg::Vst::IConnectionPoint>::Query(controller.Get());
    if (componentPoint && controllerPoint)
    {
      // The two halves exchange messages through these connection points, so the link is made in
      // both directions and only when both sides offer the interface.
      controllerPoint->connect(componentPoint.Get());
      componentPoint->connect(controllerPoint.Get());
    }
  }
  // Undoes the setup backwards: the halves are disconnected while both are still initialized, then
  // the controller and the component are terminated, and the member pointers let go after this
  // body. A CDirectCall or CHostedCall on this plug-in must be gone by then, which the benchmarks
  // ensure by declaring it later in the same scope.
  ~SPlugin()
  {
    auto componentPoint = TVST3Ptr<Steinberg::Vst::IConnectionPoint>::Query(component.Get());
    auto controllerPoint = TVST3Ptr<Steinberg::Vst::IConnectionPoint>::Query(controller.Get());
    if (componentPoint && controllerPoint)
    {
      controllerPoint->disconnect(componentPoint.Get());
      componentPoint->disconnect(controllerPoint.Get());
    }
    if (controller)
      controller->terminate();
    if (component)
      component->terminate();
  }
};

// The plug-in's processor called directly: stereo in and out, prepared once.
class CDirectCall
{
public:
  // knownIds: the parameters the input changes have queues for.
  CDirectCall(SPlugin& plugin, int frames, const std::vector<Steinberg::Vst::ParamID>& knownIds = {})
      : m_plugin(plugin), m_input(kChannels), m_output(kChannels),
        m_inChanges(new CVST3ParameterChanges(knownIds))
  {
    // VST3 expects the sample format, block size, bus layout and bus activation while the
    // component is inactive, so setActive and then setProcessing come last. The setup's maximum
    // block is the same frame count that each process call passes.
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, frames, kRate};
    plugin.processor->setupProcessing(setup);
    // setBusArrangements takes writable pointers, so input and output each get a variable of their
    // own.
    Steinberg::Vst::SpeakerArrangement stereo = Steinberg::Vst::SpeakerArr::kStereo;
    Steinberg::Vst::SpeakerArrangement out = stereo;
    plugin.processor->setBusArrangements(&stereo, 1, &out, 1);
    plugin.component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true);
    plugin.component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);
    plugin.component->setActive(true);
    plugin.processor->setProcessing(true);
    for (int c = 0; c < kChannels; ++c)
    {
      // The channel buffers get their final size here and are not resized afterwards, which keeps
      // the raw pointers taken below valid for as long as the object lives.
      m_input[c].assign(static_cast<size_t>(frames), 0.25f);
      m_output[c].assign(static_cast<size_t>(frames), 0.0f);
      m_inputPointers[c] = m_input[c].data();
      m_outputPointers[c] = m_output[c].data();
    }
    m_inputBus.numChannels = kChannels;
    m_inputBus.channelBuffers32 = m_inputPointers;
    m_outputBus.numChannels = kChannels;
    m_outputBus.channelBuffers32 = m_outputPointers;
    m_data.processMode = Steinberg::Vst::kRealtime;
    m_data.symbolicSampleSize = Steinberg::Vst::kSample32;
    m_data.numSamples = frames;
    m_data.numInputs = 1;
    m_data.numOutputs = 1;
    // The process data points into this object's own members, as do the bus structures, so the
    // object must stay where it was built.
    m_data.inputs = &m_inputBus;
    m_data.outputs = &m_outputBus;
    m_data.inputParameterChanges = m_inChanges.Get();
    m_data.outputParameterChanges = m_outChanges.Get();
    m_data.inputEvents = m_inEvents.Get();
    m_data.outputEvents = m_outEvents.Get();
    m_data.processContext = &m_context;
    // The rest of the context stays zero, so no state flag is set: the transport is stopped, and
    // tempo and position are not marked as valid.
    m_context.sampleRate = kRate;
  }
  // Processing stops before the component is deactivated, the reverse of the constructor. The
  // referenced SPlugin must therefore still be alive.
  ~CDirectCall()
  {
    m_plugin.processor->setProcessing(false);
    m_plugin.component->setActive(false);
  }
  void Run()
  {
    m_plugin.processor->process(m_data);
    // Whatever the plug-in wrote is dropped after the block, so output does not pile up from call
    // to call. Input changes are left alone: a caller that fills them has to clear them before the
    // next block.
    m_outEvents->Clear();
    m_outChanges->Clear();
  }
  CVST3ParameterChanges& InputChanges() { return *m_inChanges.Get(); }

private:
  SPlugin& m_plugin;
  std::vector<std::vector<float>> m_input;
  std::vector<std::vector<float>> m_output;
  float* m_inputPointers[kChannels] = {};
  float* m_outputPointers[kChannels] = {};
  AudioBusBuffers m_inputBus{};
  AudioBusBuffers m_outputBus{};
  TVST3Ptr<CVST3ParameterChanges> m_inChanges;
  TVST3Ptr<CVST3ParameterChanges> m_outChanges{new CVST3ParameterChanges({})};
  TVST3Ptr<CVST3EventList> m_inEvents{new CVST3EventList(4096)};
  TVST3Ptr<CVST3EventList> m_outEvents{new CVST3EventList(4096)};
  Steinberg::Vst::ProcessContext m_context{};
  ProcessData m_data{};
};

// The same plug-in class in our audio processor, fed contiguous streams.
class CHostedCall
{
public:
  CHostedCall(SPlugin& plugin, int frames)
  {
    // The processor works on the interfaces the SPlugin already created and initialized, so both
    // calls start from plug-ins set up in the same way.
    m_processor = std::make_unique<CVST3AudioProcessor>(plugin.processor.Get(), plugin.component.Get(),
                                                        plugin.controller.Get(), plugin.classId);
    Plugin::ProcessingSettings settings;
    // Equal to samplesCount in the record below, so a block exactly fills the size announced here.
    settings.maxBlockSize = frames;
    m_processor->Initialize(settings, kRate);
    for (CStreams* streams : {&m_inputs, &m_outputs})
    {
      streams->SetSize(kChannels);
      for (int c = 0; c < kChannels; ++c)
      {
        // The size is set before the write pointer is taken, since the fill below covers all the
        // frames. The value matches the input of CDirectCall.
        streams->GetItem(c).SetSize(frames);
        float* data = streams->GetItem(c).GetWriteData();
        std::fill(data, data + frames, 0.25f);
      }
    }
    // The record refers to the member streams and is reused for every block, so Run has nothing to
    // prepare.
    m_record.inputs = &m_inputs;
    m_record.outputs = &m_outputs;
    m_record.samplesCount = frames;
  }
  // The interfaces are given back here, before the SPlugin declared earlier terminates the
  // component and controller behind them.
  ~CHostedCall() { m_processor->ReleaseInterfaces(); }
  void Run()
  {
    m_processor->Process(m_record);
  }
  CVST3AudioProcessor& Processor() { return *m_processor; }

private:
  std::unique_ptr<CVST3AudioProcessor> m_processor;
  CStreams m_inputs;
  CStreams m_outputs;
  DSP::FilterProcessRecord m_record;
};

// SkipWithError marks the case as failed but does not leave the function, so callers must test for
// null and return before their measuring loop.
std::unique_ptr<CVST3Module> OpenOrSkip(benchmark::State& state, const char* path)
{
  auto module = CVST3Module::Open(path);
  if (module == nullptr)
    state.SkipWithError("the module does not open");
  return module;
}

// Both sides run in every iteration, kBlocks blocks each, one after the
// other and in alternating order, each on its own instance of the peer, so
// the load of a shared machine falls on both alike. Each case reports its
// own side's time, and the ratio of the totals as a counter.
void JucePeer(benchmark::State& state, bool ours)
{
  constexpr int kBlocks = 100;
  auto module = OpenOrSkip(state, KORVA_JUCE_VST3_PEER);
  if (module == nullptr)
    return;
  const int frames = static_cast<int>(state.range(0));
  // The module is declared before the plug-ins and the plug-ins before the calls. Destruction runs
  // the other way, so the library is the last to go.
  SPlugin hostedPlugin(*module);
  SPlugin directPlugin(*module);
  CHostedCall hosted(hostedPlugin, frames);
  CDirectCall direct(directPlugin, frames);
  // Interleave gets one timing function per side, and each call runs a stretch of 100 blocks: at
  // 64 frames that is 6400 frames per side. The flag tells it which side this case stands for.
  Korva::Benchmarks::Interleave(
      state, ours, [&] { return Korva::Benchmarks::SecondsOf(kBlocks, [&] { hosted.Run(); }); },
      [&] { return Korva::Benchmarks::SecondsOf(kBlocks, [&] { direct.Run(); }); });
}

void JucePeerKorva(benchmark::State& state)
{
  JucePeer(state, true);
}

void JucePeerStd(benchmark::State& state)
{
  JucePeer(state, false);
}

// The bundle is opened just to look up the exported function and is released before that function
// is called. The caller must therefore already hold the module open, as OpenTestModule does. Null
// means the export was not found.
KorvaTests::VST3::STestControl* TestControl()
{
  auto* bundle = PluginHost::OpenPluginBundle(KORVA_VST3_TEST_BUNDLE);
  auto control = reinterpret_cast<KorvaTests::VST3::CGetControl>(
      PluginHost::GetBundleFunction(bundle, "KorvaVST3TestControl"));
  PluginHost::ReleasePluginBundle(bundle);
  return control != nullptr ? control() : nullptr;
}

// Our module with that many parameters and no process record.
std::unique_ptr<CVST3Module> OpenTestModule(benchmark::State& state, int parameters)
{
  auto module = OpenOrSkip(state, KORVA_VST3_TEST_BUNDLE);
  KorvaTests::VST3::STestControl* control = module != nullptr ? TestControl() : nullptr;
  if (control == nullptr)
    return nullptr;
  // The control belongs to the loaded module and may carry settings from an earlier case, so it is
  // reset first. The configuration is written before the caller creates its SPlugin from the
  // returned module.
  control->Reset();
  control->config.recordProcess = false;
  control->config.extraParams = parameters;
  // Stereo at most, so the processor's own choice is the stereo layout the
  // direct call uses.
  control->config.maxChannelsPerBus = 2;
  return module;
}

void ParamDiffKorva(benchmark::State& state)
{
  const int parameters = static_cast<int>(state.range(0));
  auto module = OpenTestModule(state, parameters);
  if (module == nullptr)
    return;
  SPlugin plugin(*module);
  CHostedCall call(plugin, 64);
  // Edits enter here as a user's would, and the next Run has to find them among all the
  // parameters. That search is the cost under measure.
  auto& params = call.Processor().GetHostParameters();
  int block = 0;
  for (auto _ : state)
  {
    params.OnPerformEdit(100000u + static_cast<unsigned>(block % parameters), (block & 1) ? 0.25 : 0.75);
    ++block;
    call.Run();
  }
}

void ParamDiffStd(benchmark::State& state)
{
  const int parameters = static_cast<int>(state.range(0));
  auto module = OpenTestModule(state, parameters);
  if (module == nullptr)
    return;
  SPlugin plugin(*module);
  // Both tables start at zero, so a parameter does not count as changed until a value has been
  // written to it. In block 0, index 0 becomes 0.75 against a sent 0.0 and is queued.
  std::vector<double> current(static_cast<size_t>(parameters), 0.0);
  std::vector<double> sent(static_cast<size_t>(parameters), 0.0);
  std::vector<Steinberg::Vst::ParamID> ids(static_cast<size_t>(parameters));
  // The same id range that ParamDiffKorva edits: index 0 is 100000, and with 100 parameters the
  // last is 100099.
  for (int i = 0; i < parameters; ++i)
    ids[static_cast<size_t>(i)] = 100000u + static_cast<unsigned>(i);
  CDirectCall call(plugin, 64, ids);
  int block = 0;
  for (auto _ : state)
  {
    current[static_cast<size_t>(block % parameters)] = (block & 1) ? 0.25 : 0.75;
    ++block;
    // Run leaves the input changes in place, so without this the points of the previous block
    // would be delivered again.
    call.InputChanges().Clear();
    for (int i = 0; i < parameters; ++i)
      if (current[static_cast<size_t>(i)] != sent[static_cast<size_t>(i)])
      {
        // Remembering the sent value keeps it from being queued again in later blocks until the
        // current value differs.
        sent[static_cast<size_t>(i)] = current[static_cast<size_t>(i)];
        (void)call.InputChanges().AddPoint(ids[static_cast<size_t>(i)], 0, current[static_cast<size_t>(i)]);
      }
    call.Run();
  }
}

void Frames(benchmark::internal::Benchmark* benchmark)
{
  // The argument reaches the benchmark as state.range(0), so each size becomes a case of its own.
  for (int frames : {64, 256, 1024, 4096})
    benchmark->Arg(frames);
}

void Parameters(benchmark::internal::Benchmark* benchmark)
{
  for (int parameters : {100, 1000, 10000})
    benchmark->Arg(parameters);
}
} // namespace

// An iteration runs both sides, so wall time would charge each case for the other's work. Manual
// time lets a case report its own stretch.
BENCHMARK(JucePeerKorva)->Name("JucePeer/Korva")->Apply(Frames)->UseManualTime();
BENCHMARK(JucePeerStd)->Name("JucePeer/Std")->Apply(Frames)->UseManualTime();
// These two cases run one side each, so the library's own timer covers the loop, including the
// edit or the diff ahead of the block.
BENCHMARK(ParamDiffKorva)->Name("ParamDiff/Korva")->Apply(Parameters);
BENCHMARK(ParamDiffStd)->Name("ParamDiff/Std")->Apply(Parameters);

int main(int argc, char** argv)
{
  // Has to come before the benchmarks run, because they load the peer and create its instances.
  Korva::Benchmarks::KeepTheJucePeerHeadless();
  return Korva::Benchmarks::RunWithRatios(argc, argv);
}

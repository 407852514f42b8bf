// The product as a VST2 effect against the same plug-in driven directly
// through the plug-in framework (the road the standalone program and the
// product's own cells take):
//
// - EmptyGrid64, EmptyGrid256: the effect deliverable in its default state
//   (the grid with no cells), stereo host buffers through processReplacing
//   against IAudioProcessor::Process of an identical plug-in over the very
//   same buffers (aim: within 1.05x).
// - Gains8x64, Gains8x256: the same with 8 built-in Gain effects in two rows
//   of four cells of the grid (both outputs checked against the input through the 8
//   gains before the measure; aim: within 1.05x).
// Both report bytes_per_instance: what one more instance takes from the
// allocator (mallinfo2), the module-wide state of the first one left out
// (the Std plug-in is not the first); the difference is the VST2 layer's.
// Both sides run in every iteration, 100 blocks each, in alternating order
// (times are per 100 blocks); "ratio" is the ratio of their totals.
#include "BenchmarkMain.h"
#include "DirectPluginRun.h"
#include "InterleavedRun.h"
#include "PluginGridGains.h"
#include "RatioReporter.h"

#include "Common/KorvaExt/VSTPlugin/CFakeAudioMaster.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "KorvaExt/VSTPlugin/CVSTPlug.h"
#include "KorvaExt/VSTPlugin/VSTPluginEntry.h"
#include "Products/Trellion/TrellionDefinition.h"
#include "Support/TestAudioStreams.h"

#include <malloc.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {
using KorvaExt::VSTPlugin::Testing::CFakeAudioMaster;
namespace Definition = PluginsFilters::TrellionDefinition;

constexpr double kRate = 48000.0;

void FillRecord(Korva::Audio::Plugin::PluginCreationRecord& record)
{
  record.core = Definition::CreateCore(PluginsFilters::EDeliverable::kEffect);
  record.productInfo = &Definition::GetProductInfo(PluginsFilters::EDeliverable::kEffect);
  record.packageInfo = &Definition::GetPackageInfo();
  record.options = Definition::GetOptions(PluginsFilters::EDeliverable::kEffect);
}

CFakeAudioMaster& Host()
{
  static CFakeAudioMaster host;
  host.sendsTimeInfo = false;
  return host;
}

VST2::AEffect* OpenEffect(int frames)
{
  VST2::AEffect* effect = KorvaExt::VSTPlugin::CreateVSTPlugInstance(&CFakeAudioMaster::Callback, 1, &FillRecord);
  // The fake host is not called from the timer's thread.
  KorvaExt::VSTPlugin::CVSTPlug::FromEffect(effect)->StopTimer();
  effect->dispatcher(effect, VST2::effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  effect->dispatcher(effect, VST2::effSetBlockSize, 0, frames, nullptr, 0.0f);
  effect->dispatcher(effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
  return effect;
}

float Signal(int channel, int k)
{
  return 0.3f * std::sin(0.01f * static_cast<float>(k) + static_cast<float>(channel));
}

constexpr int kGains = 8;
// Blocks of each side in a stretch: times are per kBlocks blocks.
constexpr int kBlocks = 100;

// The direct run's setup: a row of gains in the grid.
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

// The effect deliverable as a host drives it, over the direct run's
// buffers (see SharedStreams), its output checked after warm-up blocks.
class CEffectRun
{
public:
  CEffectRun(int frames, int gains) : m_frames(frames)
  {
    Host();
    // The first instance sets up what the module shares; the second's cost
    // is what one more instance takes.
    VST2::AEffect* warm = OpenEffect(frames);
    const size_t before = mallinfo2().uordblks;
    m_effect = OpenEffect(frames);
    m_bytes = mallinfo2().uordblks - before;
    warm->dispatcher(warm, VST2::effClose, 0, 0, nullptr, 0.0f);
    if (gains > 0)
    {
      KorvaExt::VSTPlugin::CVSTPlug* plug = KorvaExt::VSTPlugin::CVSTPlug::FromEffect(m_effect);
      if (!Korva::Benchmarks::PutRowsOfGains(plug->GetInternals(), plug->GetProcessor(), gains, kRate, frames))
      {
        m_error = "the built-in Gain is not registered";
        return;
      }
    }
    Korva::Testing::CTestAudioStreams& in = Korva::Benchmarks::SharedStreams(true, m_effect->numInputs, frames);
    Korva::Testing::CTestAudioStreams& out = Korva::Benchmarks::SharedStreams(false, m_effect->numOutputs, frames);
    in.Fill([](int c, int k) { return c < 2 ? Signal(c, k) : 0.0f; });
    for (int c = 0; c < m_effect->numInputs; ++c)
      m_inputs.push_back(in.Stream(c).GetWriteData());
    for (int c = 0; c < m_effect->numOutputs; ++c)
      m_outputs.push_back(out.Stream(c).GetWriteData());
    for (int warmUp = 0; warmUp < Korva::Benchmarks::kWarmUpBlocks; ++warmUp)
      Block();
    if (gains > 0 && !Korva::Benchmarks::IsRowsOfGainsOutput(m_inputs[0], m_outputs[0], frames))
      m_error = "the effect's output is not the input through the gains";
  }
  ~CEffectRun() { m_effect->dispatcher(m_effect, VST2::effClose, 0, 0, nullptr, 0.0f); }
  CEffectRun(const CEffectRun&) = delete;
  CEffectRun& operator=(const CEffectRun&) = delete;

  const char* Error() const { return m_error; }
  size_t Bytes() const { return m_bytes; }
  void Block() { m_effect->processReplacing(m_effect, m_inputs.data(), m_outputs.data(), m_frames); }

private:
  int m_frames;
  VST2::AEffect* m_effect = nullptr;
  size_t m_bytes = 0;
  std::vector<float*> m_inputs;
  std::vector<float*> m_outputs;
  const char* m_error = nullptr;
};

// An identical plug-in driven through the framework's processor, over the
// same buffers.
class CDirectPlugin
{
public:
  CDirectPlugin(int frames, int gains)
  {
    Korva::Audio::Plugin::PluginCreationRecord record;
    Korva::Audio::Plugin::ResetPluginCreationRecord(record);
    const size_t before = mallinfo2().uordblks;
    FillRecord(record);
    m_plugin = std::make_unique<Korva::Audio::Plugin::CAudioPluginFromCore>(
        std::make_unique<Korva::Audio::Plugin::CAudioPluginInternals>(record, "VST"));
    m_bytes = mallinfo2().uordblks - before;
    Korva::Audio::Plugin::IAudioProcessor& processor = m_plugin->GetAudioProcessor();
    Korva::Benchmarks::PrepareDirectly(processor, frames, kRate, false);
    Korva::Testing::CTestAudioStreams& in =
        Korva::Benchmarks::SharedStreams(true, processor.GetProcessInfo().GetInputsInfo().GetCount(), frames);
    Korva::Testing::CTestAudioStreams& out =
        Korva::Benchmarks::SharedStreams(false, processor.GetProcessInfo().GetOutputsInfo().GetCount(), frames);
    if (gains > 0)
      m_run.emplace(processor, in, out, frames, Signal, SGainsSetup{*m_plugin, frames});
    else
      m_run.emplace(processor, in, out, frames, Signal);
  }

  const char* Error() const { return m_run->Error(); }
  size_t Bytes() const { return m_bytes; }
  void Block() { m_run->Block(); }

private:
  std::unique_ptr<Korva::Audio::Plugin::CAudioPluginFromCore> m_plugin;
  size_t m_bytes = 0;
  std::optional<Korva::Benchmarks::CDirectRun> m_run;
};

// Both sides in every iteration, kBlocks blocks each (see Interleave).
void Grid(benchmark::State& state, bool ours, int frames, int gains)
{
  CEffectRun effect(frames, gains);
  CDirectPlugin direct(frames, gains);
  if (Korva::Benchmarks::InterleaveBlocks(state, ours, kBlocks, effect, direct))
    state.counters["bytes_per_instance"] = static_cast<double>(ours ? effect.Bytes() : direct.Bytes());
}

[[maybe_unused]] const bool kGridPairs = Korva::Benchmarks::RegisterGridPairs(Grid, kGains);
} // namespace

int main(int argc, char** argv)
{
  return Korva::Benchmarks::RunWithRatios(
      argc, argv,
      "Korva / Std, processReplacing of the VST2 effect over the same plug-in's processor called directly; near 1 "
      "means the VST2 layer costs nothing (aim: within 1.05x).");
}

#pragma once

// The ideal the plug-in deliverables' benchmarks compare with: the same
// plug-in driven directly through the plug-in framework's processor, with
// the records a format's wrapper hands it (an empty MIDI input, a MIDI
// output and, where the host has one, its transport) and a stereo signal on
// the first two inputs.
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Common/Korva/Audio/MIDI/FakeTransport.h"
#include "Support/TestAudioStreams.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <tuple>

namespace Korva::Benchmarks {

// Blocks run before the measure: a setup's values reach the core over them.
inline constexpr int kWarmUpBlocks = 8;

// Does nothing: the plug-in runs as it was prepared.
struct SNoSetup
{
  bool operator()() const { return true; }
  bool Check(const float*, const float*) const { return true; }
};

// The channel buffers both sides of a pair may run over: one set per role
// and shape, made on first use and kept for the program's life, so that a
// plug-in through a format and the same plug-in called directly read and
// write the very same memory. Where the heap puts buffers made apart moves
// their cache conflicts, and the time with them, by more than a format's
// layer costs.
inline Testing::CTestAudioStreams& SharedStreams(bool input, int channels, int frames)
{
  static std::map<std::tuple<bool, int, int>, std::unique_ptr<Testing::CTestAudioStreams>> sets;
  std::unique_ptr<Testing::CTestAudioStreams>& set = sets[{input, channels, frames}];
  if (set == nullptr)
    set = std::make_unique<Testing::CTestAudioStreams>(channels, frames);
  return *set;
}

// Prepares processor for blocks of frames at rate and starts it.
inline void PrepareDirectly(Audio::Plugin::IAudioProcessor& processor, int frames, double rate, bool resetToDefaults)
{
  Audio::Plugin::ProcessingSettings settings;
  settings.resetToDefaults = resetToDefaults;
  settings.maxBlockSize = frames;
  processor.Initialize(settings, rate);
  processor.Start();
}

// A prepared processor's blocks over in and out, with the records a
// format's wrapper hands it. signal(channel, frame) fills the first two
// inputs; setup() runs first (Error says when it failed); then warm-up
// blocks, after which setup.Check(input, output) of the first channel must
// hold. A transport, when given, is the block's and moves on by the block
// after each (a host's playing transport).
class CDirectRun
{
public:
  template <typename TSignal, typename TSetup = SNoSetup>
  CDirectRun(Audio::Plugin::IAudioProcessor& processor, Testing::CTestAudioStreams& in,
             Testing::CTestAudioStreams& out, int frames, TSignal signal, TSetup setup = {},
             Testing::CFakeTransport* transport = nullptr)
      : m_processor(processor), m_frames(frames), m_transport(transport)
  {
    in.Fill([&](int c, int k) { return c < 2 ? signal(c, k) : 0.0f; });
    m_block.midiInput = &m_midiIn.GetEvents();
    m_block.midiOutput = &m_midiOut;
    m_block.inputs = &in.Streams();
    m_block.outputs = &out.Streams();
    m_block.samplesCount = frames;
    m_block.transport = transport;
    if (!setup())
    {
      m_error = "the plug-in could not be set up";
      return;
    }
    for (int warmUp = 0; warmUp < kWarmUpBlocks; ++warmUp)
    {
      processor.Process(m_block);
      m_midiOut.Clear();
    }
    if (!setup.Check(in.Stream(0).GetReadData(), out.Stream(0).GetReadData()))
      m_error = "the plug-in's output is not what the setup computes";
  }
  CDirectRun(const CDirectRun&) = delete;
  CDirectRun& operator=(const CDirectRun&) = delete;

  // Null when the run is ready, else why not.
  const char* Error() const { return m_error; }
  void Block()
  {
    m_processor.Process(m_block);
    m_midiOut.Clear();
    if (m_transport != nullptr)
      m_transport->Advance(m_frames);
  }

private:
  Audio::Plugin::IAudioProcessor& m_processor;
  int m_frames;
  Testing::CFakeTransport* m_transport;
  Audio::MIDI::CBufferMIDITarget m_midiIn;
  Audio::MIDI::CBufferMIDITarget m_midiOut;
  Audio::DSP::FilterProcessRecord m_block;
  const char* m_error = nullptr;
};

// Processes one block of the prepared processor over in and out a
// benchmark iteration (see CDirectRun).
template <typename TSignal, typename TSetup = SNoSetup>
void RunDirectly(benchmark::State& state, Audio::Plugin::IAudioProcessor& processor, Testing::CTestAudioStreams& in,
                 Testing::CTestAudioStreams& out, int frames, TSignal signal, TSetup setup = {},
                 Testing::CFakeTransport* transport = nullptr)
{
  CDirectRun run(processor, in, out, frames, signal, setup, transport);
  if (run.Error() != nullptr)
  {
    state.SkipWithError(run.Error());
    return;
  }
  for (auto _ : state)
  {
    run.Block();
    benchmark::ClobberMemory();
  }
}

// Both of the above, over buffers of the call's own: prepares processor for
// blocks of frames at rate and processes one block a benchmark iteration.
template <typename TSignal, typename TSetup = SNoSetup>
void ProcessDirectly(benchmark::State& state, Audio::Plugin::IAudioProcessor& processor, int frames, double rate,
                     bool resetToDefaults, TSignal signal, TSetup setup = {},
                     Testing::CFakeTransport* transport = nullptr)
{
  PrepareDirectly(processor, frames, rate, resetToDefaults);
  const int inputsCount = processor.GetProcessInfo().GetInputsInfo().GetCount();
  const int outputsCount = processor.GetProcessInfo().GetOutputsInfo().GetCount();
  Testing::CTestAudioStreams in(inputsCount, frames), out(outputsCount, frames);
  RunDirectly(state, processor, in, out, frames, signal, setup, transport);
}
} // namespace Korva::Benchmarks

// The standalone engine on real streams.
// - EngineCallback<N>/Korva: the process's CPU time per device buffer while a
//   PortAudio stream on JACK's dummy driver (a server of the benchmark's own)
//   runs the session's buffer handling and the engine's I/O callback around
//   an empty processor, N frames a buffer. EngineCallback<N>/Std: the same
//   stream with a bare callback that zeroes its outputs. Both include what
//   PortAudio and the JACK client cost in this process; the ratio is the
//   engine's overhead on top of a stream that does nothing.
// - BufferCode<N>/Korva: the same two code paths called directly, without a
//   stream: the session's buffer handling and the engine's I/O callback
//   around the empty processor; BufferCode<N>/Std the bare callback's
//   zeroing. The difference is the engine's own cost per buffer, which the
//   stream figures above carry on top of PortAudio's and JACK's.
// - DeviceLessJitter/Korva: the mean absolute deviation of the device-less
//   session's block intervals from its period (256 frames at 48 kHz);
//   DeviceLessJitter/Std: the same for a thread paced by clock_nanosleep on
//   absolute times, the ideal pacing.
#include "BenchmarkMain.h"

#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"
#include "Korva/Audio/IO/PortAudio/CAudioSession.h"
#include "KorvaExt/StandAlonePlugin/Engine/CDummyAudioSession.h"
#include "KorvaExt/StandAlonePlugin/Engine/CProcessorAudioIOCallback.h"
#include "Support/CJackServer.h"
#include "Support/CTestCellPlugin.h"

namespace {
constexpr double kRate = 48000.0;

Korva::Testing::CJackServer& GetServer()
{
  // Before PortAudio starts: its JACK host API finds the server by name.
  static Korva::Testing::CJackServer server(48000, 64, 2);
  static const bool initialized = server.IsRunning() && Pa_Initialize() == paNoError;
  (void)initialized;
  return server;
}

PaDeviceIndex FindJackDevice()
{
  for (PaHostApiIndex api = 0; api < Pa_GetHostApiCount(); ++api)
  {
    const PaHostApiInfo* info = Pa_GetHostApiInfo(api);
    if (info != nullptr && info->type == paJACK && info->deviceCount > 0)
      return Pa_HostApiDeviceIndexToDeviceIndex(api, 0);
  }
  return paNoDevice;
}

double ProcessCpuSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// A processor that does nothing: what is measured is the engine around it.
class CEmptyProcessor : public Korva::Testing::CTestCellPlugin
{
public:
  CEmptyProcessor() : CTestCellPlugin(Korva::Testing::STestPluginShape{}, std::make_shared<Korva::Testing::STestPluginLog>()) {}
  void Process(const Korva::Audio::DSP::FilterProcessRecord&) override {}
};

// The session's prepared values, for the I/O callback's preparation.
class CPreparedSession : public Korva::Audio::IOPortAudioImpl::CAudioSession
{
public:
  explicit CPreparedSession(int frames) : CAudioSession(nullptr, nullptr, 2, 2, frames, kRate) {}
  double GetSampleRate() const override { return kRate; }
};

struct SStreamState
{
  CPreparedSession* session = nullptr;
  std::atomic<int64_t> buffers{0};
};

int BareCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                 PaStreamCallbackFlags, void* user)
{
  auto* channels = static_cast<float* const*>(output);
  for (int channel = 0; channel < 2; ++channel)
    std::memset(channels[channel], 0, sizeof(float) * frames);
  static_cast<SStreamState*>(user)->buffers.fetch_add(1, std::memory_order_relaxed);
  return paContinue;
}

int EngineCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                   PaStreamCallbackFlags, void* user)
{
  auto* state = static_cast<SStreamState*>(user);
  const int result = state->session->HandleDeviceBuffer(static_cast<const float* const*>(input),
                                                        static_cast<float* const*>(output), static_cast<int>(frames), time);
  state->buffers.fetch_add(1, std::memory_order_relaxed);
  return result;
}

void RunStream(benchmark::State& state, bool engine)
{
  const int frames = static_cast<int>(state.range(0));
  if (!GetServer().IsRunning() || FindJackDevice() == paNoDevice)
  {
    state.SkipWithError("no JACK server");
    return;
  }
  CEmptyProcessor processor;
  KorvaExt::StandAlonePlugin::CProcessorAudioIOCallback callback(nullptr);
  CPreparedSession session(frames);
  callback.SetProcessor(&processor);
  callback.SetInputMap({0, 1});
  callback.SetOutputMap({0, 1});
  callback.Prepare(&session);
  callback.SetPlaying(true);
  session.SetIOCallback(&callback);
  SStreamState streamState;
  streamState.session = &session;
  PaStreamParameters in{FindJackDevice(), 2, paFloat32 | paNonInterleaved, frames / kRate, nullptr};
  PaStreamParameters out{FindJackDevice(), 2, paFloat32 | paNonInterleaved, frames / kRate, nullptr};
  PaStream* stream = nullptr;
  if (Pa_OpenStream(&stream, &in, &out, kRate, static_cast<unsigned long>(frames), paNoFlag,
                    engine ? &EngineCallback : &BareCallback, &streamState) != paNoError ||
      Pa_StartStream(stream) != paNoError)
  {
    state.SkipWithError("the stream did not open");
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (auto _ : state)
  {
    const int64_t firstBuffer = streamState.buffers.load();
    const double firstCpu = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int64_t buffers = streamState.buffers.load() - firstBuffer;
    state.SetIterationTime((ProcessCpuSeconds() - firstCpu) / std::max<int64_t>(1, buffers));
  }
  Pa_StopStream(stream);
  Pa_CloseStream(stream);
  session.SetIOCallback(nullptr);
}

void BufferCode(benchmark::State& state, bool engine)
{
  const int frames = static_cast<int>(state.range(0));
  CEmptyProcessor processor;
  KorvaExt::StandAlonePlugin::CProcessorAudioIOCallback callback(nullptr);
  CPreparedSession session(frames);
  callback.SetProcessor(&processor);
  callback.SetInputMap({0, 1});
  callback.SetOutputMap({0, 1});
  callback.Prepare(&session);
  callback.SetPlaying(true);
  session.SetIOCallback(&callback);
  SStreamState streamState;
  streamState.session = &session;
  std::vector<float> in0(frames), in1(frames), out0(frames), out1(frames);
  const float* inputs[2] = {in0.data(), in1.data()};
  float* outputs[2] = {out0.data(), out1.data()};
  const PaStreamCallbackTimeInfo time{0.0, 0.0, 0.0};
  for (auto _ : state)
  {
    if (engine)
      EngineCallback(inputs, outputs, static_cast<unsigned long>(frames), &time, 0, &streamState);
    else
      BareCallback(inputs, outputs, static_cast<unsigned long>(frames), &time, 0, &streamState);
    benchmark::DoNotOptimize(out0.data());
  }
  session.SetIOCallback(nullptr);
}

// Mean absolute deviation, in seconds, of the intervals between the times.
double IntervalDeviation(const std::vector<double>& times, double period)
{
  double sum = 0.0;
  for (size_t at = 1; at < times.size(); ++at)
    sum += std::fabs(times[at] - times[at - 1] - period);
  return times.size() > 1 ? sum / static_cast<double>(times.size() - 1) : 0.0;
}

double Now()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

constexpr int kJitterBlock = 256;
constexpr int kJitterBlocks = 100;

class CTimeRecorder : public Korva::Audio::IO::IAudioIOCallback
{
public:
  CTimeRecorder() { times.reserve(kJitterBlocks); }
  bool Process(Korva::Audio::DSP::IAudioStreams&, Korva::Audio::DSP::IAudioStreams&, int,
               const Korva::Audio::IO::AudioIOTimeInfo*) override
  {
    if (count.load() < kJitterBlocks)
    {
      times.push_back(Now());
      count.fetch_add(1);
    }
    return true;
  }
  int GetLatency() override { return 0; }
  std::vector<double> times;
  std::atomic<int> count{0};
};

void DeviceLessJitterKorva(benchmark::State& state)
{
  for (auto _ : state)
  {
    KorvaExt::StandAlonePlugin::CDummyAudioSession session(0, 2);
    session.SetSampleRate(kRate);
    session.SetBufferSize(kJitterBlock);
    CTimeRecorder recorder;
    session.SetIOCallback(&recorder);
    session.Start();
    while (recorder.count.load() < kJitterBlocks)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    session.Stop();
    state.SetIterationTime(IntervalDeviation(recorder.times, kJitterBlock / kRate));
  }
}

void DeviceLessJitterStd(benchmark::State& state)
{
  const double period = kJitterBlock / kRate;
  for (auto _ : state)
  {
    std::vector<double> times;
    times.reserve(kJitterBlocks);
    std::thread pacer([&] {
      sched_param priority{};
      priority.sched_priority = 70;
      pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
      timespec next{};
      clock_gettime(CLOCK_MONOTONIC, &next);
      const auto step = static_cast<long>(period * 1e9);
      for (int block = 0; block < kJitterBlocks; ++block)
      {
        next.tv_nsec += step;
        while (next.tv_nsec >= 1000000000L)
        {
          next.tv_nsec -= 1000000000L;
          ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        times.push_back(Now());
      }
    });
    pacer.join();
    state.SetIterationTime(IntervalDeviation(times, period));
  }
}
} // namespace

BENCHMARK_CAPTURE(RunStream, engine, true)->Name("EngineCallback64/Korva")->Arg(64)->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(RunStream, bare, false)->Name("EngineCallback64/Std")->Arg(64)->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(RunStream, engine, true)->Name("EngineCallback256/Korva")->Arg(256)->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(RunStream, bare, false)->Name("EngineCallback256/Std")->Arg(256)->UseManualTime()->Iterations(6);
BENCHMARK_CAPTURE(BufferCode, engine, true)->Name("BufferCode64/Korva")->Arg(64);
BENCHMARK_CAPTURE(BufferCode, bare, false)->Name("BufferCode64/Std")->Arg(64);
BENCHMARK_CAPTURE(BufferCode, engine, true)->Name("BufferCode256/Korva")->Arg(256);
BENCHMARK_CAPTURE(BufferCode, bare, false)->Name("BufferCode256/Std")->Arg(256);
BENCHMARK(DeviceLessJitterKorva)->Name("DeviceLessJitter/Korva")->UseManualTime()->Iterations(4);
BENCHMARK(DeviceLessJitterStd)->Name("DeviceLessJitter/Std")->UseManualTime()->Iterations(4);

KORVA_PAIRED_BENCHMARK_MAIN("Korva / Std: the engine's CPU time per device buffer over a bare PortAudio callback on "
                            "the same JACK dummy device (aim: within 1.1); the same code without a stream (the engine's own cost); and the device-less session's interval "
                            "jitter over clock_nanosleep pacing (1 is the ideal's).")

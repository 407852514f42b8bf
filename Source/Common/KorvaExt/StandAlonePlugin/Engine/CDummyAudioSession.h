#pragma once

#include <atomic>
#include <cstdint>

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/IO/Devices/IAudioSession.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/System/Threads/CMessageLoop.h"

namespace KorvaExt::StandAlonePlugin {
// The session the engine runs when no audio device could be opened: a
// precise timer on a loop thread of its own calls the I/O callback once per
// buffer period with silent inputs, and its output is discarded. One block
// per timer event; a missed period is not caught up, while the clock keeps
// running.
//
// Threads: Execute runs on the loop thread; Start, Stop, the setters and the
// getters on the main thread, the setters only while stopped. Stop waits for
// the loop thread to end, so no block runs after it answers. No lock.
class CDummyAudioSession : public virtual Korva::Audio::IO::IAudioSession, public virtual Korva::Core::ICommand
{
public:
  CDummyAudioSession(int inputsCount, int outputsCount);
  CDummyAudioSession(const CDummyAudioSession&) = delete;
  CDummyAudioSession& operator=(const CDummyAudioSession&) = delete;
  ~CDummyAudioSession() override;

  // Seconds since the last Start; 0 before it and after a Stop.
  double GetTime() const override;
  int GetInputsCount() const override { return m_inputs.GetCount(); }
  int GetOutputsCount() const override { return m_outputs.GetCount(); }
  void SetIOCallback(Korva::Audio::IO::IAudioIOCallback* callback) override { m_callback = callback; }
  // This session never reports device events.
  void SetEventsCallback(Korva::Audio::IO::IAudioSessionEventsCallback*) override {}
  // False without a sample rate or block size to run at, or when the loop
  // thread cannot start.
  bool Start() override;
  bool Stop() override;
  bool Abort() override { return Stop(); }
  bool IsRunning() const override { return m_loop.IsActive(); }
  double GetSampleRate() const override { return m_sampleRate; }
  double GetInputLatency() const override { return GetBlockDuration(); }
  double GetOutputLatency() const override { return GetBlockDuration(); }
  int GetBufferSize() const override { return m_bufferSize; }
  const Korva::System::CWorkGroupRef* GetWorkGroup() const override { return &m_workGroup; }

  // While stopped. The streams are resized to the buffer size here.
  void SetSampleRate(double sampleRate) { m_sampleRate = sampleRate; }
  void SetBufferSize(int bufferSize);
  // A sine of this frequency at -12 dBFS on every input from the next Start
  // (0: silence).
  void SetTestSignal(double frequency) { m_testSignalHz = frequency; }
  double GetTestSignal() const { return m_testSignalHz; }
  // The largest output magnitude of the blocks since the last Start.
  double GetOutputPeak() const { return m_outputPeak.load(); }
  // When the first block since the last Start ran, in seconds of the
  // machine's boot clock (CLOCK_BOOTTIME); 0 before it.
  double GetFirstBlockBootTime() const { return m_firstBlockNs.load() * 1e-9; }
  // The timer period in milliseconds.
  double GetPeriodMs() const;

  // One block (the timer command); loop thread.
  void Execute() override;

private:
  static uint64_t NowNanoseconds();
  void FillInputs();
  void MeasureOutputs();
  double GetBlockDuration() const;

  double m_sampleRate = 0.0;
  int m_bufferSize = 0;
  Korva::Audio::IO::IAudioIOCallback* m_callback = nullptr;
  Korva::Audio::DSP::CDynamicAudioStreams m_inputs;
  Korva::Audio::DSP::CDynamicAudioStreams m_outputs;
  // The clock: written on the main thread while the loop is stopped, read by
  // any thread (the MIDI sessions' time procedure among them).
  std::atomic<uint64_t> m_startNs{0};
  std::atomic<uint64_t> m_stopNs{0};
  std::atomic<bool> m_clockRunning{false};
  Korva::System::CWorkGroupRef m_workGroup;
  double m_testSignalHz = 0.0;
  // The sine's phase (loop thread) and the peak it led to (read by any).
  double m_phase = 0.0;
  std::atomic<double> m_outputPeak{0.0};
  std::atomic<uint64_t> m_firstBlockNs{0};
  // Last: its thread stops before the members it uses go.
  Korva::System::CMessageLoop m_loop;
};
} // namespace KorvaExt::StandAlonePlugin

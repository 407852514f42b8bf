#pragma once

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/IO/Devices/IAudioSession.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Threads/CAudioWorkInterval.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Clocks/CPreciseCPUWatch.h"
#include "Korva/System/Threads/CWorkerThread.h"

#include <atomic>
#include <memory>

namespace Korva::Audio::DSP::Filters {
class CNetworkClientFilter;
} // namespace Korva::Audio::DSP::Filters

namespace Korva::Audio::IO::TCPIO {
class CNetworkStreamBuffer;
class ThreadedTCPAudioMIDIServer;
} // namespace Korva::Audio::IO::TCPIO

namespace Korva::Audio::IO {

class CGatewayMappingTask;
class CNetworkAudioDevice;
class IAudioIOCallback;

// The audio session of the network device. No sound card: its clock is the
// incoming stream. A processing thread wakes whenever the server pushed
// audio, pulls blocks as long as there are any, runs the engine's callback
// on each and sends the engine's output back through a send filter.
// The engine is therefore called only while audio arrives, with blocks of at
// most the buffer size.
//
// Threads and locks:
// - The main thread opens, starts, stops and sets the callback (under
//   m_lock, which the processing thread holds while the engine runs).
// - The server thread pushes and fires the buffer's notifications: the
//   wake, and the reset and flush requests (atomics).
// - The processing thread (priority 1.0, in the session's work interval) is
//   this device's audio thread; it alone touches the streams, the MIDI
//   buffer, the client filter's processing and the network MIDI sessions.
// - The gateway mapping task searches for the gateway and maps the port on
//   a thread of its own, once per session; deleting the session does not
//   wait for the search.
class CNetworkAudioSession final : public virtual IAudioSession
{
public:
  CNetworkAudioSession(CNetworkAudioDevice& device, int bufferSize, int inputChannels, int outputChannels,
                       double sampleRate);
  CNetworkAudioSession(const CNetworkAudioSession&) = delete;
  CNetworkAudioSession& operator=(const CNetworkAudioSession&) = delete;
  ~CNetworkAudioSession() override;

  double GetTime() const override;
  int GetInputsCount() const override { return m_inputs.GetCount(); }
  int GetOutputsCount() const override { return m_outputs.GetCount(); }
  void SetIOCallback(IAudioIOCallback* callback) override;
  void SetEventsCallback(IAudioSessionEventsCallback*) override {}
  bool Start() override;
  bool Stop() override;
  bool Abort() override { return Stop(); }
  bool IsRunning() const override { return m_running.load(); }
  double GetSampleRate() const override { return m_sampleRate; }
  double GetInputLatency() const override { return 0.0; }
  double GetOutputLatency() const override { return m_sampleRate != 0 ? m_bufferSize / m_sampleRate : 0.0; }
  int GetBufferSize() const override { return m_bufferSize; }
  const System::CWorkGroupRef* GetWorkGroup() const override { return &m_workInterval.GetWorkGroup(); }

  // For the owner and tests: the server's port (0 while stopped), whether a
  // send filter exists, and the gateway mapping when one was made.
  int GetServerPort() const;
  bool HasClient() const { return m_client != nullptr; }
  bool IsGatewayMappingRequested() const { return m_gatewayRequested; }

private:
  void ProcessArrivedAudio();
  void ProcessBlock(TCPIO::CNetworkStreamBuffer& buffer, int frames, double blockStartMs);
  void SendOutput(int frames, double referenceTime, double blockStartMs, TCPIO::CNetworkStreamBuffer& buffer);
  void HandOverClientTail();
  void CreateClient();
  // Say in the device's log that the server could not be started, or the
  // port the system chose for it.
  void ReportServerRefused() const;
  void ReportChosenPort() const;
  void SetStreamSizes(int frames);
  double NowSeconds() const;

  CNetworkAudioDevice& m_device;
  const bool m_fullBlockMode;
  const int m_bufferSize;
  const double m_sampleRate;

  System::CCriticalSection m_lock;
  IAudioIOCallback* m_callback KORVA_GUARDED_BY(m_lock) = nullptr;

  // The processing thread's.
  DSP::CDynamicAudioStreams m_inputs;
  DSP::CDynamicAudioStreams m_outputs;
  MIDI::CBufferMIDITarget m_midi;
  double m_streamTime = 0;
  bool m_extraLatencySent = false;

  std::unique_ptr<TCPIO::ThreadedTCPAudioMIDIServer> m_server;
  std::unique_ptr<DSP::Filters::CNetworkClientFilter> m_client;
  std::unique_ptr<CGatewayMappingTask> m_gatewayMapping;
  bool m_gatewayRequested = false;

  System::CAudioWorkInterval m_workInterval{"Network Audio Device"};
  System::CWorkerThread m_processingThread{false, 1.0f};
  Core::TCommand<CNetworkAudioSession> m_processCommand{this, &CNetworkAudioSession::ProcessArrivedAudio};
  Core::TCommand<System::CWorkerThread> m_wakeCommand{&m_processingThread, &System::CWorkerThread::Wake};
  struct CFlagCommand : Core::ICommand
  {
    explicit CFlagCommand(std::atomic<bool>& flag) : m_flag(flag) {}
    void Execute() override { m_flag.store(true); }
    std::atomic<bool>& m_flag;
  };
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_resetPending{false};
  std::atomic<bool> m_flushPending{false};
  CFlagCommand m_resetCommand{m_resetPending};
  CFlagCommand m_flushCommand{m_flushPending};

  // The session clock: base time plus the time since the current run began.
  std::atomic<double> m_baseTime{0};
  std::atomic<uint64_t> m_runStart{0};
  std::atomic<bool> m_runActive{false};
  std::atomic<uint64_t> m_runStop{0};
  System::CPreciseCPUWatch m_clockWatch;
};

} // namespace Korva::Audio::IO

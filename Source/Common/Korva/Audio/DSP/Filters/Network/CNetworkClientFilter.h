#pragma once

#include "Korva/Audio/DSP/Buffers/CBackgroundProcessBuffer.h"
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Frames/CFixedTextValues.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamSender.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIClockGenerator.h"
#include "Korva/Audio/MIDI/CMTCGenerator.h"
#include "Korva/Core/Values/CDirty.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/CoreUtilities/TDynamicCollection.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <memory>
#include <string>

namespace Korva::System {
class CAudioWorkInterval;
class CWorkerThreadsPool;
} // namespace Korva::System

namespace Korva::Audio::IO::TCPIO {
class CNetworkStreamBuffer;
} // namespace Korva::Audio::IO::TCPIO

namespace Korva::Audio::DSP::Filters {

// Sends the audio and MIDI it is given to a network audio server, packet by
// packet ("Network Send"). Produces no audio of its own.
//
// Threads and locks:
// - The audio thread (DoProcess, SetProperties, OnReset) only hands its
//   blocks and changed values to the exchange, without waiting, and in the
//   "Application" scope pushes into the shared buffer under m_lock.
// - The worker (RunNetworkTask) runs on the filter's own pool of one thread
//   at priority 1.0: connects, encodes, sends, reads replies. The task body
//   runs on one thread at a time. With a work interval of its own, the pool
//   joins it and each run with fixed packets is one interval of the
//   packets' duration (systems without work intervals skip that).
// - Offline rendering with "Offline Support" on waits for the network: each
//   wake from the audio thread returns once the worker has sent what it was
//   woken for (run there when no pool thread took it), so a render sends
//   every block. With it off, offline blocks are queued as in realtime and
//   the audio thread never waits.
// - Requests from the audio thread to the worker (reconnect, flush) and the
//   server latency the other way are atomics; the status text travels under
//   the exchange's output lock.
class CNetworkClientFilter : public CBaseCoreDSPFilter
{
public:
  enum EParam
  {
    kSend,
    kSendScope,
    kSendPort,
    kSendPacket,
    kSendAudio,
    kSendMIDI,
    kCompression,
    kSendClock,
    kLatencyComp,
    kParamsCount
  };
  enum EScope
  {
    kApplication,
    kLocalMachine,
    kNetwork
  };
  enum EClock
  {
    kClockOff,
    kClockUnaltered,
    kClockAhead,
    kClockRoundtrip
  };
  enum EString
  {
    kNickname,
    kHostname,
    kFirstChannelName
  };

  // The private parameter.
  enum EPrivateParam
  {
    kOfflineSupport,
    kPrivateParamsCount
  };

  // With withWorkInterval, the pool joins an audio work interval of the
  // filter's own (the default name).
  explicit CNetworkClientFilter(int channelsCount, bool withWorkInterval = false);
  CNetworkClientFilter(const CNetworkClientFilter& source);
  ~CNetworkClientFilter() override;

  IFilter* Clone() const override { return new CNetworkClientFilter(*this); }
  const IConstFilterProductInfo& GetProductInfo() const override;
  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  void SetProperties(const IConstFilterProperties& properties) override;
  int GetLatency() const override;
  int GetTailSize() const override { return -1; }
  void OnHostEvent(int) override { RequestReset(); }
  bool UpdateOutputData() override;
  const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override { return m_strings; }
  const DirtyFlags& GetOutputStringsDirtyFlags() const override { return m_stringsDirty; }
  void OnInitialize(const FilterInitRecord& record, bool changed) override;
  void OnReset() override;
  void DoProcess(const FilterProcessRecord& record) override;
  bool IsGenerator() const override { return true; }
  bool AcceptsMIDIInput() const override { return true; }

  // The owner asks for a new connection (a reset of the shared buffer in the
  // "Application" scope).
  void RequestReset();
  // The owner's extra latency in milliseconds, added to the first packet's
  // client delay.
  void SetExtraLatency(double ms) { m_extraLatencyMs.store(ms); }
  // Any thread: the connection state the worker last saw.
  bool IsConnected() const { return m_connected.load(); }
  double GetServerLatencyMs() const { return m_serverLatencyMs.load(); }
  // Audio thread, after its last block for a while: offers what is staged
  // to the worker again (the hand-over of the last block may have met a busy
  // worker) and wakes it. Never waits.
  // Answers whether audio still waits for the hand-over.
  bool HandOverStaged();
  // How far ahead the generated clock runs, in seconds: not at all
  // ("Unaltered"), by the server's latency, the time the receiving end holds
  // the audio back ("Ahead"), or by that and the network's round trip
  // ("Roundtrip").
  static double ClockOffsetSeconds(int mode, double serverLatencyMs, double roundTripMs);
  // Worker entry; public for owners that render offline on their own thread.
  void RunNetworkTask();

private:
  using CDirtyFlags =
      CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

  struct Target
  {
    int scope = -1;
    int port = -1;
    std::string host;
    bool send = false;
    bool operator==(const Target&) const = default;
  };

  void InstallInfos();
  void ReadAudioThreadParameters(const IConstFilterProperties& properties);
  void Wake(bool changed);
  // Audio thread: the block's MIDI with the generated clock, or the block
  // itself without a clock.
  const FilterProcessRecord& WithClock(const FilterProcessRecord& record, FilterProcessRecord& copy);
  // Worker.
  void ApplyTarget(const IConstFilterProperties& properties);
  void AcquireSharedBuffer(const IConstFilterProperties& properties);
  void ReleaseSharedBuffer();
  void SendTaken();
  void PublishStatus();
  // The packets' work interval: started when the run sends fixed packets on
  // a thread that joined the interval; answers whether it started.
  bool StartPacketInterval();

  const int m_channelsCount;
  CProcessInfo m_processInfo;
  std::unique_ptr<System::CAudioWorkInterval> m_workInterval;
  std::unique_ptr<System::CWorkerThreadsPool> m_pool;
  CBackgroundProcessBuffer m_exchange;
  Core::TCommand<CNetworkClientFilter> m_work{this, &CNetworkClientFilter::RunNetworkTask};

  // The audio thread's.
  bool m_sendAudio = true;
  bool m_sendMIDI = true;
  bool m_send = false;
  bool m_latencyCompensation = false;
  bool m_applicationScope = false;
  bool m_offline = false;
  bool m_offlineSupport = false;
  int m_clockMode = kClockOff;
  // Read by GetLatency on the host's thread.
  std::atomic<double> m_latency{0};
  MIDI::CMIDIClockGenerator m_clockGenerator;
  MIDI::CMTCGenerator m_timeCodeGenerator{MIDI::CMTCGenerator::ETempoAnnouncements::kOn};
  MIDI::CBufferMIDITarget m_outgoingMIDI;

  // Shared between the two sides.
  std::atomic<bool> m_reconnectRequested{false};
  std::atomic<bool> m_flushRequested{false};
  std::atomic<bool> m_sharedResetRequested{false};
  std::atomic<bool> m_connected{false};
  std::atomic<double> m_serverLatencyMs{0};
  std::atomic<double> m_roundTripMs{0};
  std::atomic<double> m_extraLatencyMs{0};
  // The audio thread's rendering state, for the protocol's "offlineMode"
  // (the exchange's own flag is set only with "Offline Support").
  std::atomic<bool> m_renderingOffline{false};

  // The worker's.
  IO::TCPIO::CNetworkStreamSender m_sender;
  Target m_target;
  int m_packetSize = 0;
  // The sample rate the worker sends at: written only while no worker runs
  // (before OnInitialize starts one), since Initialize sets the filter's
  // own rate before OnInitialize could stop a running worker.
  double m_workerSampleRate = 0.0;

  // The buffer of the "Application" scope.
  System::CCriticalSection m_lock;
  IO::TCPIO::CNetworkStreamBuffer* m_shared KORVA_GUARDED_BY(m_lock) = nullptr;

  std::string m_status KORVA_GUARDED_BY(m_exchange.GetOutputLock()) = "[NOT CONNECTED]";
  bool m_statusChanged KORVA_GUARDED_BY(m_exchange.GetOutputLock()) = true;
  CFixedTextValues m_strings{1, 256};
  CDirtyFlags m_stringsDirty;
};

} // namespace Korva::Audio::DSP::Filters

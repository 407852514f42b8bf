#pragma once

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Clocks/CPreciseCPUWatch.h"

#include <atomic>
#include <string>
#include <vector>

namespace Korva::Core {
class ICommand;
} // namespace Korva::Core

namespace Korva::Audio::IO::TCPIO {

// Received network audio and MIDI between the thread that receives packets of
// irregular size and timing (Push) and an audio thread that takes exactly one
// block per call (Pull).
//
// Play-out starts once a target fill has arrived (the larger of the pulled
// block and the last pushed packet); all channels share one read position;
// a backlog beyond the target is skipped when play-out starts; play-out
// stops and refills after an overflow past the maximum fill.
//
// Threads and locks:
// - Push: the receiving thread (the server's, or the sending filter's audio
//   thread in the in-process scope); Pull: the consuming audio thread. Both
//   take the data lock, which is held only for copying samples: the audio
//   thread may wait that long.
// - Names take the name lock.
// - The fill ratio, underrun count, MIDI activity and connected value are
//   atomics read without a lock.
// - Notifications run after the data lock is released, on the thread that
//   pushed, reset or flushed.
class CNetworkStreamBuffer
{
public:
  explicit CNetworkStreamBuffer(int id);
  CNetworkStreamBuffer(const CNetworkStreamBuffer&) = delete;
  CNetworkStreamBuffer& operator=(const CNetworkStreamBuffer&) = delete;
  ~CNetworkStreamBuffer();

  int GetId() const { return m_id; }

  // Set-up, before streaming: allocates. Rings of ringSize samples rounded up
  // to a power of two; false when that size does not fit (no storage then).
  bool SetChannels(int channels, int ringSize);
  // Forgets play-out, timing and latency; keeps the ring contents and MIDI.
  void Reset(double sampleRate);
  // Empties the fill and the MIDI and restarts play-out (a "Flush" message).
  void Flush();

  // Appends the block's inputs and MIDI (times are offsets in the block).
  void Push(const DSP::FilterProcessRecord& block, double arrivalDelayMs);
  // Writes the block's outputs and MIDI. Answers one way: true exactly when
  // play-out runs and a whole block of samplesCount samples (or, with
  // `produced`, *produced samples, at least one) was delivered from
  // buffered audio. A pull that finds too little delivers what there is,
  // pads with silence and answers false; a live pull keeps playing then,
  // a pull that is not live stops play-out and refills.
  bool Pull(DSP::FilterProcessRecord& block, bool live, int* produced);
  // Samples of latency the receiving end adds for a network delay.
  double GetLatency(bool offline, double networkDelayMs);

  void SetServerName(const char* name);
  void SetClientName(const char* name);
  std::string GetServerName() const;
  std::string GetClientName() const;
  // Channel names: empty after SetChannels; SetChannelName answers whether
  // the name changed and marks the names changed then.
  bool SetChannelName(int channel, const char* name);
  std::string GetChannelName(int channel) const;
  // Reads and clears the changed mark.
  bool TakeChannelNamesChanged();

  void SetConnected(int connected) { m_connected.store(connected, std::memory_order_relaxed); }
  int GetConnected() const { return m_connected.load(std::memory_order_relaxed); }
  double GetClockPosition();

  // Not owned; set before streaming.
  void SetDataNotification(Core::ICommand* command) { m_dataNotification = command; }
  void SetResetNotification(Core::ICommand* command) { m_resetNotification = command; }
  void SetFlushNotification(Core::ICommand* command) { m_flushNotification = command; }

  int GetChannelsCount();
  int GetRingSize();
  int GetFill();
  bool IsStarted();
  double GetJitter();
  void SetResamplerLatency(double samples);
  void SetOutputLatency(double samples);
  void SetMaxFillFactor(double factor);
  void SetAudioEnabled(bool enabled);
  void SetMIDIEnabled(bool enabled);
  void SetActivityDecayLength(double samples);

  double GetFillRatio() const { return m_fillRatio.load(std::memory_order_relaxed); }
  int GetUnderrunCount() const { return m_underrunCount.load(std::memory_order_relaxed); }
  double GetMIDIActivity() const { return m_midiActivity.load(std::memory_order_relaxed); }

private:
  struct Ring
  {
    std::vector<float> samples;
    int mask = 0;
    int writeIndex = 0;
    void Write(float value)
    {
      writeIndex = (writeIndex + 1) & mask;
      samples[static_cast<size_t>(writeIndex)] = value;
    }
  };

  void WriteChannel(Ring& ring, const DSP::IAudioStream& stream, int count) KORVA_REQUIRES(m_dataLock);
  void WriteSilence(Ring& ring, int count) KORVA_REQUIRES(m_dataLock);
  void StartPlayout(int pulled, int target, bool live, bool withProduced) KORVA_REQUIRES(m_dataLock);
  void CopyToOutputs(DSP::IAudioStreams& outputs, int count, int available) KORVA_REQUIRES(m_dataLock);
  void DeliverMIDI(MIDI::IMIDITarget& target, int count) KORVA_REQUIRES(m_dataLock);
  bool HasStorage() const KORVA_REQUIRES(m_dataLock);
  double ElapsedMs() const KORVA_REQUIRES(m_dataLock);
  void StopPlayout() KORVA_REQUIRES(m_dataLock);

  const int m_id;

  mutable System::CCriticalSection m_nameLock;
  std::string m_clientName KORVA_GUARDED_BY(m_nameLock);
  std::string m_serverName KORVA_GUARDED_BY(m_nameLock);
  std::vector<std::string> m_channelNames KORVA_GUARDED_BY(m_nameLock);
  bool m_channelNamesChanged KORVA_GUARDED_BY(m_nameLock) = true;

  System::CCriticalSection m_dataLock;
  std::vector<Ring> m_rings KORVA_GUARDED_BY(m_dataLock);
  int m_ringSize KORVA_GUARDED_BY(m_dataLock) = 0;
  int m_readIndex KORVA_GUARDED_BY(m_dataLock) = 0;
  int m_fill KORVA_GUARDED_BY(m_dataLock) = 0;
  MIDI::CBufferMIDITarget m_midi KORVA_GUARDED_BY(m_dataLock);
  bool m_started KORVA_GUARDED_BY(m_dataLock) = false;
  bool m_wasStarted KORVA_GUARDED_BY(m_dataLock) = false;
  bool m_restarted KORVA_GUARDED_BY(m_dataLock) = false;
  bool m_audioEnabled KORVA_GUARDED_BY(m_dataLock) = true;
  bool m_midiEnabled KORVA_GUARDED_BY(m_dataLock) = true;
  int m_lastPushedSize KORVA_GUARDED_BY(m_dataLock) = 0;
  int m_lastPushedChannels KORVA_GUARDED_BY(m_dataLock) = 0;
  int m_latencyTarget KORVA_GUARDED_BY(m_dataLock) = 0;
  int m_extraLatency KORVA_GUARDED_BY(m_dataLock) = 0;
  int m_pullBlockSize KORVA_GUARDED_BY(m_dataLock) = 0;
  double m_resamplerLatency KORVA_GUARDED_BY(m_dataLock) = 0;
  double m_outputLatency KORVA_GUARDED_BY(m_dataLock) = 0;
  double m_maxFillFactor KORVA_GUARDED_BY(m_dataLock) = 2.0;
  double m_sampleRate KORVA_GUARDED_BY(m_dataLock) = 0;
  double m_firstArrivalDelay KORVA_GUARDED_BY(m_dataLock) = 0;
  double m_jitter KORVA_GUARDED_BY(m_dataLock) = 0;
  double m_clockPosition KORVA_GUARDED_BY(m_dataLock) = 0;
  System::CPreciseCPUWatch m_watch KORVA_GUARDED_BY(m_dataLock);
  double m_activityDecayLength KORVA_GUARDED_BY(m_dataLock) = 1.0;

  std::atomic<double> m_fillRatio{0};
  std::atomic<int> m_underrunCount{0};
  std::atomic<double> m_midiActivity{0};
  std::atomic<int> m_connected{0};

  Core::ICommand* m_dataNotification = nullptr;
  Core::ICommand* m_resetNotification = nullptr;
  Core::ICommand* m_flushNotification = nullptr;
};

} // namespace Korva::Audio::IO::TCPIO

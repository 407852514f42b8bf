#pragma once

#include <atomic>
#include <limits>
#include <vector>

#include "Korva/Audio/DSP/Streams/CAudioStream.h"
#include "Korva/Audio/IO/Devices/AudioIOTimeInfo.h"
#include "Korva/Audio/IO/Devices/IAudioSession.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

typedef void PaStream;
struct PaStreamCallbackTimeInfo;

namespace Korva::Audio::IO {
class IAudioDevice;
} // namespace Korva::Audio::IO

namespace Korva::Audio::IOPortAudioImpl {
// A PortAudio stream between an input and an output device that calls its
// I/O callback once per sub-block of at most the buffer size asked at
// opening, in place on PortAudio's own (non-interleaved) buffers.
//
// A stream ends without being stopped when its device goes away (a JACK
// server that quits, a device unplugged): IsRunning then answers false. Stop,
// Abort and closing are bounded in time whatever the device does: a stream
// whose JACK server is gone is not stopped at all (PortAudio would wait ten
// minutes for the server's answer), and a stop that takes longer than
// kStopTimeoutMs is given up. Such a stream is left to PortAudio, open, for
// the rest of the process: closing it would wait the same way.
//
// Threads and locks:
// - PortAudio's callback thread runs HandleDeviceBuffer. It only tries the
//   session lock: when the main thread holds it (SetIOCallback), that device
//   buffer is output as silence rather than waiting.
// - SetIOCallback takes the lock on the main thread, so once it answers the
//   old callback is not in a block any more.
// - Everything else runs on the main thread without the lock; Start, Stop
//   and Abort wait only for PortAudio, and at most kStopTimeoutMs, except
//   that a stream given up is unlinked under the lock (UnlinkStream).
class CAudioSession : public virtual IO::IAudioSession
{
public:
  // Null for a sample rate of 0 or when PortAudio refuses either opening.
  // A channel count of -1 means every channel of the device.
  static CAudioSession* Open(IO::IAudioDevice* input, IO::IAudioDevice* output, int bufferSize, int inputChannels,
                             int outputChannels, double sampleRate);

  // A session without stream, with its channel arrays sized: what Open
  // builds before it opens the stream, and what tests drive directly.
  CAudioSession(IO::IAudioDevice* input, IO::IAudioDevice* output, int inputChannels, int outputChannels,
                int bufferSize, double sampleRate);
  CAudioSession(const CAudioSession&) = delete;
  CAudioSession& operator=(const CAudioSession&) = delete;
  // The longest Stop or Abort waits for PortAudio.
  static constexpr int kStopTimeoutMs = 2000;

  // Closes the stream (PortAudio aborts a running one first), unless the
  // stream was left to PortAudio.
  ~CAudioSession() override;

  double GetTime() const override;
  int GetInputsCount() const override { return static_cast<int>(m_inputStreams.size()); }
  int GetOutputsCount() const override { return static_cast<int>(m_outputStreams.size()); }
  void SetIOCallback(IO::IAudioIOCallback* callback) override;
  void SetEventsCallback(IO::IAudioSessionEventsCallback* callback) override { m_eventsCallback = callback; }
  bool Start() override;
  bool Stop() override;
  bool Abort() override;
  // False once the stream ended by itself, though it was not stopped.
  bool IsRunning() const override;
  double GetSampleRate() const override;
  double GetInputLatency() const override;
  double GetOutputLatency() const override;
  int GetBufferSize() const override { return m_bufferSize; }
  const System::CWorkGroupRef* GetWorkGroup() const override { return &m_workGroup; }
  // PortAudio's CPU load estimate; 0 without stream.
  double GetCpuLoad() const;

  // One device buffer of frames samples per channel, cut into sub-blocks;
  // answers paContinue, or paAbort once the callback asked to stop. Audio
  // thread: allocates nothing, waits for no lock.
  int HandleDeviceBuffer(const float* const* inputs, float* const* outputs, int frames,
                         const PaStreamCallbackTimeInfo* deviceTime);

  // Streams left open to PortAudio in this process (their stop did not
  // answer, or their server is gone): PortAudio cannot be terminated safely
  // while there is one. Main thread.
  static int GetLeftStreamsCount();
  // Whether a stream's JACK server went away in this process: from then on
  // no JACK stream opens (PortAudio's JACK client cannot reach another
  // server), and Open refuses one without asking PortAudio.
  static bool HasLostJackClient();

private:
  struct SStreamLink;

  // PortAudio's stream callback; userData is the session's link.
  static int StreamCallback(const void* input, void* output, unsigned long frames,
                            const PaStreamCallbackTimeInfo* timeInfo, unsigned long flags, void* userData);
  bool OpenStream(const void* inputParameters, const void* outputParameters, double sampleRate);
  IO::AudioIOTimeInfo MakeTimeInfo(const PaStreamCallbackTimeInfo* deviceTime, int frames) const;
  void PointStreams(std::vector<DSP::CAudioStream>& streams, const float* const* channels, int offset, int frames);
  void ClearOutputs(float* const* outputs, int frames) const;
  // The stream was started and has ended by itself while its JACK server is
  // gone: PortAudio's stop would wait for the server's answer.
  bool HasLostItsServer() const;
  // Stops or aborts the stream on a thread of its own, waiting at most
  // kStopTimeoutMs; a call that does not answer in time leaves the stream
  // (paTimedOut). PortAudio's answer.
  int CallWithinTimeout(int (*call)(PaStream*));
  // Stop and Abort: call (Pa_StopStream or Pa_AbortStream) ends the stream,
  // bounded in time; a stream given up or whose server went counts as
  // ended. True when it ended (or, with stoppedCounts, was stopped already).
  bool EndStream(int (*call)(PaStream*), bool stoppedCounts);
  // Gives the stream up and unlinks the session from it (see UnlinkStream).
  void LeaveStream();
  // A stream given up may still call back, and the caller of Stop goes on
  // to stop its client: the link drops the session, so a late callback
  // plays silence, and a block in progress ends before Stop answers (its
  // lock orders the client's last block before what follows). The wait is
  // for that block only, at most kUnlinkWaitMs: a client that hangs in its
  // block keeps the link, and the stream it blocks calls back no more.
  void UnlinkStream();
  static constexpr int kUnlinkWaitMs = 200;

  PaStream* m_stream = nullptr;
  // What PortAudio's callback reaches: it stays valid after the session when
  // the stream is left open (the callback then finds no session).
  SStreamLink* m_link;
  // The stream's devices belong to PortAudio's JACK host API.
  bool m_onJack = false;
  bool m_started = false;
  // The stream was given up: nothing calls PortAudio on it any more. Written
  // on the main thread, read by GetTime on any thread.
  std::atomic<bool> m_left{false};
  IO::IAudioDevice* m_inputDevice;
  IO::IAudioDevice* m_outputDevice;
  int m_bufferSize;
  // The stream's actual rate once opened, read here rather than asked of
  // PortAudio in every callback.
  double m_streamSampleRate;
  // Sized at opening, re-pointed per sub-block on the audio thread.
  std::vector<DSP::CAudioStream> m_inputStreams;
  std::vector<DSP::CAudioStream> m_outputStreams;
  System::CWorkGroupRef m_workGroup;
  IO::IAudioSessionEventsCallback* m_eventsCallback = nullptr;
  System::CCriticalSection& m_lock;
  IO::IAudioIOCallback* m_callback KORVA_GUARDED_BY(m_lock) = nullptr;
  // The current time last handed to the callback: the device's clock is an
  // estimate that may step back (JACK's after an xrun), the times handed on
  // never do.
  double m_lastCurrentTime KORVA_GUARDED_BY(m_lock) = -std::numeric_limits<double>::infinity();
};
} // namespace Korva::Audio::IOPortAudioImpl

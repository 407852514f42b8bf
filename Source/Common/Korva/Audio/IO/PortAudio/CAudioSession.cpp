/*
 * Opens a PortAudio stream and feeds its device buffers to a client in sub-blocks. Open builds the
 * session first, then the stream, and gives PortAudio the link rather than the session as user
 * data. Once started, audio goes from StreamCallback through HandleDeviceBuffer to the client's
 * Process, under the one lock in the link that SetIOCallback and unlinking also take. Stop, Abort
 * and the destructor of a started session end the stream through EndStream, which may give it up;
 * the link then outlives the session.
 */
#include "Korva/Audio/IO/PortAudio/CAudioSession.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include <pa_jack.h>
#include <portaudio.h>

#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Audio/IO/Devices/IAudioDevice.h"
#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"
#include "Korva/Audio/IO/PortAudio/CJackRouting.h"

namespace Korva::Audio::IOPortAudioImpl {
// The lock of the session's blocks, and the session while it exists: a
// stream left open to PortAudio keeps its link, so a late callback finds no
// session rather than a deleted one.
struct CAudioSession::SStreamLink
{
  System::CCriticalSection lock;
  CAudioSession* session KORVA_GUARDED_BY(lock) = nullptr;
  // Fixed at opening.
  int outputs = 0;
};

namespace {
// Only grows: a stream given up is never closed, so it counts until the process ends.
std::atomic<int> g_leftStreams{0};
// Set once a stream's JACK server went away under it. PortAudio's one JACK
// client belongs to that server for the rest of the process: every later
// opening of a JACK stream would fail inside PortAudio, which says so on the
// process's stderr, where no log of ours can take it.
std::atomic<bool> g_jackClientLost{false};

void ClearChannels(float* const* outputs, int channels, int frames)
{
  // PortAudio passes no output array for a stream that only records.
  if (outputs == nullptr)
    return;
  for (int channel = 0; channel < channels; ++channel)
    std::memset(outputs[channel], 0, sizeof(float) * static_cast<size_t>(frames));
}

// The name of PortAudio's JACK client, which owns every stream's ports.
std::string JackClientName()
{
  const char* name = nullptr;
  return PaJack_GetClientName(&name) == paNoError && name != nullptr ? std::string(name) : std::string();
}

bool IsJackDevice(const IO::IAudioDevice* device)
{
  // Goes from the device index to its host API and compares the type, not the name. An unknown
  // index or a missing record counts as not JACK.
  const PaDeviceInfo* info = device != nullptr ? Pa_GetDeviceInfo(device->GetIndex()) : nullptr;
  const PaHostApiInfo* api = info != nullptr ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
  return api != nullptr && api->type == paJACK;
}

// The channel count the stream opens in one direction: -1 is every channel
// of the device, 0 or below none.
int ChannelsToOpen(IO::IAudioDevice* device, int asked, bool input)
{
  if (device == nullptr)
    return 0;
  // For a device with 2 outputs, -1 gives 2, while 0 or -3 gives 0. A count above the device's own
  // is not cut down here; PortAudio refuses it at opening.
  const int channels = asked == -1 ? (input ? device->GetInputsCount() : device->GetOutputsCount()) : asked;
  return std::max(0, channels);
}

PaStreamParameters MakeParameters(IO::IAudioDevice* device, int channels, int bufferSize, double sampleRate)
{
  PaStreamParameters parameters = {};
  parameters.device = device->GetIndex();
  parameters.channelCount = channels;
  parameters.sampleFormat = paFloat32 | paNonInterleaved;
  // In seconds: 480 frames at 48000 Hz ask for 0.01. Open has already turned away a rate of 0.
  parameters.suggestedLatency = bufferSize / sampleRate;
  parameters.hostApiSpecificStreamInfo = nullptr;
  return parameters;
}
} // namespace

CAudioSession* CAudioSession::Open(IO::IAudioDevice* input, IO::IAudioDevice* output, int bufferSize,
                                   int inputChannels, int outputChannels, double sampleRate)
{
  if (sampleRate == 0.0)
    return nullptr;
  const int inputs = ChannelsToOpen(input, inputChannels, true);
  const int outputs = ChannelsToOpen(output, outputChannels, false);
  const PaStreamParameters inputParameters =
      inputs > 0 ? MakeParameters(input, inputs, bufferSize, sampleRate) : PaStreamParameters{};
  const PaStreamParameters outputParameters =
      outputs > 0 ? MakeParameters(output, outputs, bufferSize, sampleRate) : PaStreamParameters{};
  // The session must exist before the stream, because PortAudio gets its link as user data and may
  // call back as soon as the stream starts.
  auto* session = new CAudioSession(input, output, inputs, outputs, bufferSize, sampleRate);
  // A null pointer tells PortAudio that the stream lacks that direction. After a refusal the
  // session has no stream, so deleting it frees only the link.
  if (!session->OpenStream(inputs > 0 ? &inputParameters : nullptr, outputs > 0 ? &outputParameters : nullptr,
                           sampleRate))
  {
    delete session;
    return nullptr;
  }
  return session;
}

int CAudioSession::StreamCallback(const void* input, void* output, unsigned long frames,
                                  const PaStreamCallbackTimeInfo* timeInfo, unsigned long, void* userData)
{
  auto* link = static_cast<SStreamLink*>(userData);
  if (link == nullptr)
    return paAbort;
  auto* outputs = static_cast<float* const*>(output);
  // The session pointer may be read only under the lock, so the silence here relies on the output
  // count kept in the link.
  if (!link->lock.TryLock())
  {
    ClearChannels(outputs, link->outputs, static_cast<int>(frames));
    return paContinue;
  }
  // Stays paAbort when the session is gone, so a stream left open stops calling back after one
  // silent buffer.
  int result = paAbort;
  if (link->session != nullptr)
    result = link->session->HandleDeviceBuffer(static_cast<const float* const*>(input), outputs,
                                               static_cast<int>(frames), timeInfo);
  else
    ClearChannels(outputs, link->outputs, static_cast<int>(frames));
  link->lock.Unlock();
  return result;
}

// m_lock is a reference to the lock inside the link, so m_link must stay declared before it:
// members are initialised in order of declaration.
CAudioSession::CAudioSession(IO::IAudioDevice* input, IO::IAudioDevice* output, int inputChannels,
                             int outputChannels, int bufferSize, double sampleRate)
    : m_link(new SStreamLink), m_inputDevice(input), m_outputDevice(output), m_bufferSize(bufferSize),
      m_streamSampleRate(sampleRate), m_inputStreams(static_cast<size_t>(std::max(0, inputChannels))),
      m_outputStreams(static_cast<size_t>(std::max(0, outputChannels))), m_lock(m_link->lock)
{
  m_link->lock.Lock();
  m_link->session = this;
  m_link->outputs = static_cast<int>(m_outputStreams.size());
  m_link->lock.Unlock();
}

bool CAudioSession::OpenStream(const void* inputParameters, const void* outputParameters, double sampleRate)
{
  const auto* in = static_cast<const PaStreamParameters*>(inputParameters);
  const auto* out = static_cast<const PaStreamParameters*>(outputParameters);
  // Checked before PortAudio is asked at all, since its JACK client cannot recover in this
  // process.
  if ((IsJackDevice(m_inputDevice) || IsJackDevice(m_outputDevice)) && HasLostJackClient())
    return false;
  if (Pa_OpenStream(&m_stream, in, out, sampleRate, static_cast<unsigned long>(m_bufferSize), paNoFlag,
                    &StreamCallback, m_link) != paNoError)
  {
    m_stream = nullptr;
    return false;
  }
  m_onJack = IsJackDevice(m_inputDevice) || IsJackDevice(m_outputDevice);
  // No work group to ask for on Linux: the session runs without one.
  if (const PaStreamInfo* info = Pa_GetStreamInfo(m_stream); info != nullptr && info->sampleRate > 0.0)
    m_streamSampleRate = info->sampleRate;
  return true;
}

CAudioSession::~CAudioSession()
{
  // Closing a running stream aborts it first: that wait is bounded too.
  if (m_stream != nullptr && m_started && !m_left)
    (void)Abort();
  // Read after the abort above, which may itself have given the stream up. PortAudio then still
  // holds the link's address, so the link is deliberately not deleted, only emptied. Taking the
  // lock waits for a block in progress, which would otherwise run on a deleted session.
  if (m_left)
  {
    m_link->lock.Lock();
    m_link->session = nullptr;
    m_link->lock.Unlock();
    return;
  }
  if (m_stream != nullptr)
    Pa_CloseStream(m_stream);
  // Safe to free only after Pa_CloseStream, when no callback can use the link any more.
  delete m_link;
}

int CAudioSession::GetLeftStreamsCount()
{
  return g_leftStreams.load();
}

bool CAudioSession::HasLostJackClient()
{
  return g_jackClientLost.load();
}

void CAudioSession::LeaveStream()
{
  // Set first, so that GetTime on another thread stops asking PortAudio about this stream before
  // the unlinking, which may take a while.
  m_left.store(true);
  m_started = false;
  g_leftStreams.fetch_add(1);
  UnlinkStream();
}

void CAudioSession::UnlinkStream()
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kUnlinkWaitMs);
  for (;;)
  {
    // Tries and sleeps instead of locking, because a client stuck in its block would hold the lock
    // forever. When the deadline passes, the session stays linked and the destructor unlinks it.
    if (m_link->lock.TryLock())
    {
      m_link->session = nullptr;
      m_link->lock.Unlock();
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool CAudioSession::HasLostItsServer() const
{
  // PortAudio calls a stream stopped only after a stop or abort call, so neither stopped nor
  // active means that its callbacks ended without one. Error codes are negative and match neither
  // test.
  return m_onJack && m_started && Pa_IsStreamStopped(m_stream) == 0 && Pa_IsStreamActive(m_stream) == 0;
}

int CAudioSession::CallWithinTimeout(int (*call)(PaStream*))
{
  // Shared with the thread, because after a timeout this method returns while the call may still
  // be running and will set its answer later.
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> result = answer->get_future();
  try
  {
    // Captures the stream and not the session, which may be deleted before PortAudio answers.
    std::thread([call, stream = m_stream, answer] { answer->set_value(call(stream)); }).detach();
  }
  catch (const std::system_error&)
  {
    // No thread to spare: wait for PortAudio here.
    return call(m_stream);
  }
  if (result.wait_for(std::chrono::milliseconds(kStopTimeoutMs)) == std::future_status::ready)
    return result.get();
  // From here the detached thread is the last one to work on the stream, and the session must not
  // touch it again.
  LeaveStream();
  return paTimedOut;
}

void CAudioSession::SetIOCallback(IO::IAudioIOCallback* callback)
{
  m_lock.Lock();
  m_callback = callback;
  m_lock.Unlock();
}

bool CAudioSession::Start()
{
  m_lock.Lock();
  // Forgets the previous run's clock. A kept value larger than the new stream time would push
  // every time of the new run forward. The lock is needed because the audio thread reads the
  // value.
  m_lastCurrentTime = -std::numeric_limits<double>::infinity();
  m_lock.Unlock();
  if (m_stream == nullptr || m_left || Pa_StartStream(m_stream) != paNoError)
    return false;
  m_started = true;
  if (m_onJack)
    CJackRouting::Get().Restore(JackClientName());
  return true;
}

bool CAudioSession::EndStream(int (*call)(PaStream*), bool stoppedCounts)
{
  if (m_stream == nullptr)
    return false;
  // A stream given up stops nothing any more.
  if (m_left)
    return true;
  if (HasLostItsServer())
  {
    g_jackClientLost.store(true);
    LeaveStream();
    return true;
  }
  // PortAudio disconnects the ports when the stream ends.
  if (m_onJack && m_started)
    CJackRouting::Get().Remember(JackClientName());
  // Only a started stream can keep PortAudio waiting, so one that was not started is called
  // directly. Stop then gets paStreamIsStopped and answers true, while Abort answers false.
  const PaError result = m_started ? CallWithinTimeout(call) : call(m_stream);
  const bool ended = result == paNoError || (stoppedCounts && result == paStreamIsStopped);
  if (ended)
    m_started = false;
  return ended;
}

bool CAudioSession::Stop()
{
  return EndStream(&Pa_StopStream, true);
}

bool CAudioSession::Abort()
{
  return EndStream(&Pa_AbortStream, false);
}

bool CAudioSession::IsRunning() const
{
  return m_stream != nullptr && !m_left && Pa_IsStreamStopped(m_stream) == 0 && Pa_IsStreamActive(m_stream) == 1;
}

double CAudioSession::GetTime() const
{
  return m_stream != nullptr && !m_left ? Pa_GetStreamTime(m_stream) : 0.0;
}

double CAudioSession::GetSampleRate() const
{
  const PaStreamInfo* info = m_stream != nullptr ? Pa_GetStreamInfo(m_stream) : nullptr;
  return info != nullptr ? info->sampleRate : 0.0;
}

double CAudioSession::GetInputLatency() const
{
  const PaStreamInfo* info = m_stream != nullptr ? Pa_GetStreamInfo(m_stream) : nullptr;
  return info != nullptr ? info->inputLatency : 0.0;
}

double CAudioSession::GetOutputLatency() const
{
  const PaStreamInfo* info = m_stream != nullptr ? Pa_GetStreamInfo(m_stream) : nullptr;
  return info != nullptr ? info->outputLatency : 0.0;
}

double CAudioSession::GetCpuLoad() const
{
  return m_stream != nullptr ? Pa_GetStreamCpuLoad(m_stream) : 0.0;
}

IO::AudioIOTimeInfo CAudioSession::MakeTimeInfo(const PaStreamCallbackTimeInfo* deviceTime, int frames) const
{
  IO::AudioIOTimeInfo time;
  if (deviceTime == nullptr)
    return time;
  const double rate = m_streamSampleRate;
  // The length of the device buffer in seconds stands in for a missing direction. With 480 frames
  // at 48000 Hz and a current time of 5.00, the input time becomes 4.99 without an input device
  // and the output time 5.01 without an output device.
  const double span = rate != 0.0 ? frames / rate : 0.0;
  time.currentTime = deviceTime->currentTime;
  time.inputTime = m_inputDevice != nullptr ? deviceTime->inputBufferAdcTime
                                            : (rate != 0.0 ? deviceTime->currentTime - span : 0.0);
  time.outputTime = m_outputDevice != nullptr ? deviceTime->outputBufferDacTime
                                              : (rate != 0.0 ? deviceTime->currentTime + span : 0.0);
  return time;
}

void CAudioSession::PointStreams(std::vector<DSP::CAudioStream>& streams, const float* const* channels, int offset,
                                 int frames)
{
  for (size_t channel = 0; channel < streams.size(); ++channel)
  {
    // The const_cast lets inputs use the same stream type as outputs. The stream objects are
    // reused for each sub-block, so their position and silent flag are set anew every time.
    streams[channel].Attach(const_cast<float*>(channels[channel]), frames, offset, 1, false);
    streams[channel].SetSilent(false);
  }
}

void CAudioSession::ClearOutputs(float* const* outputs, int frames) const
{
  ClearChannels(outputs, static_cast<int>(m_outputStreams.size()), frames);
}

int CAudioSession::HandleDeviceBuffer(const float* const* inputs, float* const* outputs, int frames,
                                      const PaStreamCallbackTimeInfo* deviceTime)
{
  // This is the link's lock, which StreamCallback already holds on this thread; tests that call
  // this method directly arrive without it.
  if (!m_lock.TryLock())
  {
    ClearOutputs(outputs, frames);
    return paContinue;
  }
  // Without a client the device plays silence, not what PortAudio's buffer
  // held before.
  if (m_callback == nullptr || m_bufferSize <= 0)
  {
    ClearOutputs(outputs, frames);
    m_lock.Unlock();
    return paContinue;
  }
  IO::AudioIOTimeInfo time = MakeTimeInfo(deviceTime, frames);
  // If the last time handed on was 10.02 and the device now says 10.00, all three times move by
  // 0.02, which keeps the distances between them. The first block after Start is never moved, as
  // minus infinity gives no positive difference.
  if (const double back = m_lastCurrentTime - time.currentTime; back > 0.0)
  {
    time.inputTime += back;
    time.currentTime += back;
    time.outputTime += back;
  }
  bool goOn = true;
  for (int remaining = frames; remaining > 0 && goOn;)
  {
    // With 1000 frames and a buffer size of 256 the client gets 256, 256, 256 and 232 frames at
    // offsets 0, 256, 512 and 768. The last block may therefore be shorter than the buffer size.
    const int count = std::min(remaining, m_bufferSize);
    const int offset = frames - remaining;
    if (!m_inputStreams.empty())
      PointStreams(m_inputStreams, inputs, offset, count);
    if (!m_outputStreams.empty())
      PointStreams(m_outputStreams, outputs, offset, count);
    DSP::CAudioStreams inputStreams(static_cast<int>(m_inputStreams.size()), m_inputStreams.data());
    DSP::CAudioStreams outputStreams(static_cast<int>(m_outputStreams.size()), m_outputStreams.data());
    goOn = m_callback->Process(inputStreams, outputStreams, count, &time);
    // Stored before the step below, so it is the time the client saw and not the start of the next
    // block.
    m_lastCurrentTime = time.currentTime;
    remaining -= count;
    if (m_streamSampleRate != 0.0)
    {
      const double step = count / m_streamSampleRate;
      time.inputTime += step;
      time.currentTime += step;
      time.outputTime += step;
    }
  }
  m_lock.Unlock();
  return goOn ? paContinue : paAbort;
}
} // namespace Korva::Audio::IOPortAudioImpl

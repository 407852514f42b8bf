#include "Korva/Audio/IO/PortAudio/CAudioSession.h"

#include <cstring>

#include <portaudio.h>

#include "Korva/Audio/DSP/CAudioStreams.h"
#include "Korva/Audio/IO/Devices/IAudioDevice.h"
#include "Korva/Audio/IO/Devices/IAudioIOCallback.h"

namespace Korva::Audio::IOPortAudioImpl {
namespace {
int StreamCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* timeInfo,
                   PaStreamCallbackFlags, void* userData)
{
  if (userData == nullptr)
    return paAbort;
  return static_cast<CAudioSession*>(userData)->HandleDeviceBuffer(
      static_cast<const float* const*>(input), static_cast<float* const*>(output), static_cast<int>(frames), timeInfo);
}

// The channel count the stream opens in one direction: -1 is every channel
// of the device, 0 or below none.
int ChannelsToOpen(IO::IAudioDevice* device, int asked, bool input)
{
  if (device == nullptr)
    return 0;
  const int channels = asked == -1 ? (input ? device->GetInputsCount() : device->GetOutputsCount()) : asked;
  return std::max(0, channels);
}

PaStreamParameters MakeParameters(IO::IAudioDevice* device, int channels, int bufferSize, double sampleRate)
{
  PaStreamParameters parameters = {};
  parameters.device = device->GetIndex();
  parameters.channelCount = channels;
  parameters.sampleFormat = paFloat32 | paNonInterleaved;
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
  auto* session = new CAudioSession(input, output, inputs, outputs, bufferSize, sampleRate);
  if (!session->OpenStream(inputs > 0 ? &inputParameters : nullptr, outputs > 0 ? &outputParameters : nullptr,
                           sampleRate))
  {
    delete session;
    return nullptr;
  }
  return session;
}

CAudioSession::CAudioSession(IO::IAudioDevice* input, IO::IAudioDevice* output, int inputChannels,
                             int outputChannels, int bufferSize, double sampleRate)
    : m_inputDevice(input), m_outputDevice(output), m_bufferSize(bufferSize), m_streamSampleRate(sampleRate),
      m_inputStreams(static_cast<size_t>(std::max(0, inputChannels))),
      m_outputStreams(static_cast<size_t>(std::max(0, outputChannels)))
{}

bool CAudioSession::OpenStream(const void* inputParameters, const void* outputParameters, double sampleRate)
{
  const auto* in = static_cast<const PaStreamParameters*>(inputParameters);
  const auto* out = static_cast<const PaStreamParameters*>(outputParameters);
  if (Pa_OpenStream(&m_stream, in, out, sampleRate, static_cast<unsigned long>(m_bufferSize), paNoFlag,
                    &StreamCallback, this) != paNoError)
  {
    m_stream = nullptr;
    return false;
  }
  // No work group to ask for on Linux: the session runs without one.
  if (const PaStreamInfo* info = Pa_GetStreamInfo(m_stream); info != nullptr && info->sampleRate > 0.0)
    m_streamSampleRate = info->sampleRate;
  return true;
}

CAudioSession::~CAudioSession()
{
  if (m_stream != nullptr)
    Pa_CloseStream(m_stream);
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
  m_lastCurrentTime = -std::numeric_limits<double>::infinity();
  m_lock.Unlock();
  return m_stream != nullptr && Pa_StartStream(m_stream) == paNoError;
}

bool CAudioSession::Stop()
{
  if (m_stream == nullptr)
    return false;
  const PaError result = Pa_StopStream(m_stream);
  return result == paNoError || result == paStreamIsStopped;
}

bool CAudioSession::Abort()
{
  return m_stream != nullptr && Pa_AbortStream(m_stream) == paNoError;
}

bool CAudioSession::IsRunning() const
{
  return m_stream != nullptr && Pa_IsStreamStopped(m_stream) == 0;
}

double CAudioSession::GetTime() const
{
  return m_stream != nullptr ? Pa_GetStreamTime(m_stream) : 0.0;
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
    streams[channel].Attach(const_cast<float*>(channels[channel]), frames, offset, 1, false);
    streams[channel].SetSilent(false);
  }
}

void CAudioSession::ClearOutputs(float* const* outputs, int frames) const
{
  if (outputs == nullptr)
    return;
  for (size_t channel = 0; channel < m_outputStreams.size(); ++channel)
    std::memset(outputs[channel], 0, sizeof(float) * static_cast<size_t>(frames));
}

int CAudioSession::HandleDeviceBuffer(const float* const* inputs, float* const* outputs, int frames,
                                      const PaStreamCallbackTimeInfo* deviceTime)
{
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
  if (const double back = m_lastCurrentTime - time.currentTime; back > 0.0)
  {
    time.inputTime += back;
    time.currentTime += back;
    time.outputTime += back;
  }
  bool goOn = true;
  for (int remaining = frames; remaining > 0 && goOn;)
  {
    const int count = std::min(remaining, m_bufferSize);
    const int offset = frames - remaining;
    if (!m_inputStreams.empty())
      PointStreams(m_inputStreams, inputs, offset, count);
    if (!m_outputStreams.empty())
      PointStreams(m_outputStreams, outputs, offset, count);
    DSP::CAudioStreams inputStreams(static_cast<int>(m_inputStreams.size()), m_inputStreams.data());
    DSP::CAudioStreams outputStreams(static_cast<int>(m_outputStreams.size()), m_outputStreams.data());
    goOn = m_callback->Process(inputStreams, outputStreams, count, &time);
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

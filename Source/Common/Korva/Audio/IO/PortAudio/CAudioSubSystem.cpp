/*
 * Presents one PortAudio host API as a list of devices and answers format checks and openings for
 * pairs of them. Initialize fills the list and gives each device a pointer back to this object, so
 * calls on a device return here. Openings go on to CAudioSession, while format checks ask
 * PortAudio directly.
 */
#include "Korva/Audio/IO/PortAudio/CAudioSubSystem.h"

#include <portaudio.h>

#include "Korva/Audio/IO/PortAudio/CAudioSession.h"

namespace Korva::Audio::IOPortAudioImpl {
namespace {
// Every channel of the device in the given direction, or nothing.
bool FillFullDeviceParameters(IO::IAudioDevice* device, bool input, PaStreamParameters& parameters)
{
  if (device == nullptr)
    return false;
  const int channels = input ? device->GetInputsCount() : device->GetOutputsCount();
  if (channels <= 0)
    return false;
  parameters = {};
  parameters.device = device->GetIndex();
  parameters.channelCount = channels;
  parameters.sampleFormat = paFloat32 | paNonInterleaved;
  // Pa_IsFormatSupported ignores the latency, so any value serves here.
  parameters.suggestedLatency = 0.0;
  parameters.hostApiSpecificStreamInfo = nullptr;
  return true;
}
} // namespace

void CAudioSubSystem::Initialize(int index)
{
  m_index = index;
  m_info = Pa_GetHostApiInfo(index);
  // Emptied before the check, so an unknown host API leaves no devices of an earlier one behind.
  m_devices.SetCount(0);
  if (m_info == nullptr)
    return;
  m_devices.SetCount(m_info->deviceCount);
  for (int device = 0; device < m_info->deviceCount; ++device)
  {
    // Devices keep PortAudio's global index, since that is what opening a stream expects. Device 0
    // of this host API may, for instance, be device 4 globally.
    const PaDeviceIndex global = Pa_HostApiDeviceIndexToDeviceIndex(index, device);
    m_devices[device].Initialize(global, Pa_GetDeviceInfo(global), this);
  }
}

const char* CAudioSubSystem::GetName() const
{
  return m_info != nullptr ? m_info->name : nullptr;
}

bool CAudioSubSystem::SupportsSeparateDevices() const
{
  return m_info != nullptr && m_info->type != paASIO;
}

bool CAudioSubSystem::IsSampleRateSupported(IO::IAudioDevice* input, IO::IAudioDevice* output,
                                            double sampleRate) const
{
  if (sampleRate == 0.0)
    return false;
  PaStreamParameters inputParameters;
  PaStreamParameters outputParameters;
  const bool hasInput = FillFullDeviceParameters(input, true, inputParameters);
  const bool hasOutput = FillFullDeviceParameters(output, false, outputParameters);
  // A direction without device or channels is passed as null and left out of the check; its
  // parameters were never filled in.
  return Pa_IsFormatSupported(hasInput ? &inputParameters : nullptr, hasOutput ? &outputParameters : nullptr,
                              sampleRate) == paFormatIsSupported;
}

IO::IAudioSession* CAudioSubSystem::OpenSession(IO::IAudioDevice* input, IO::IAudioDevice* output, int bufferSize,
                                                int inputChannels, int outputChannels, double sampleRate)
{
  return CAudioSession::Open(input, output, bufferSize, inputChannels, outputChannels, sampleRate);
}
} // namespace Korva::Audio::IOPortAudioImpl

/*
 * Offers the single network device and turns an input and output pair into a session. The input
 * decides: without one, or with its server disabled, no session is opened.
 */
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioSubSystem.h"

#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioSession.h"

namespace Korva::Audio::IO {

CNetworkAudioSubSystem& CNetworkAudioSubSystem::Get()
{
  static CNetworkAudioSubSystem subSystem;
  return subSystem;
}

CNetworkAudioSubSystem::CNetworkAudioSubSystem()
{
  m_devices.SetCount(1);
  m_devices[0] = &m_device;
}

CNetworkAudioDevice* CNetworkAudioSubSystem::GetNetworkDevice(int index)
{
  return index == 0 ? &m_device : nullptr;
}

bool CNetworkAudioSubSystem::IsSampleRateSupported(IAudioDevice* input, IAudioDevice* output, double) const
{
  if (input == nullptr)
    return false;
  // The rate plays no part here; only the pairing counts, and an output passes when it is absent
  // or shares the input's index.
  return output == nullptr || output == input || output->GetIndex() == input->GetIndex();
}

IAudioSession* CNetworkAudioSubSystem::OpenSession(IAudioDevice* input, IAudioDevice* output, int bufferSize,
                                                   int inputChannels, int outputChannels, double sampleRate)
{
  CNetworkAudioDevice* device = input != nullptr ? GetNetworkDevice(input->GetIndex()) : nullptr;
  if (device == nullptr || !device->IsServerEnabled())
    return nullptr;
  // Without an output device the requested channel count is dropped, so a request for 2 outputs
  // opens the session with 0.
  const int outputs = output != nullptr ? outputChannels : 0;
  return new CNetworkAudioSession(*device, bufferSize, inputChannels, outputs, sampleRate);
}

} // namespace Korva::Audio::IO

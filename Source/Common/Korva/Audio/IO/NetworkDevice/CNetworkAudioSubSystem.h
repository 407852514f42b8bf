#pragma once

#include "Korva/Audio/IO/Devices/IAudioSubSystem.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Containers/Vector.h"

#include <memory>

namespace Korva::Audio::IO {

// The sub-system "Network Audio", listed last by the audio system, with its
// one device. One per process (Get), created on first use. Main thread.
class CNetworkAudioSubSystem final : public virtual IAudioSubSystem
{
public:
  static CNetworkAudioSubSystem& Get();

  CNetworkAudioSubSystem();
  CNetworkAudioSubSystem(const CNetworkAudioSubSystem&) = delete;
  CNetworkAudioSubSystem& operator=(const CNetworkAudioSubSystem&) = delete;
  ~CNetworkAudioSubSystem() override = default;

  const char* GetName() const override { return "Network Audio"; }
  Containers::IVector<IAudioDevice>& GetDevices() override { return m_devices; }
  bool SupportsSeparateDevices() const override { return false; }
  bool IsSampleRateSupported(IAudioDevice* input, IAudioDevice* output, double sampleRate) const override;
  IAudioSession* OpenSession(IAudioDevice* input, IAudioDevice* output, int bufferSize, int inputChannels,
                             int outputChannels, double sampleRate) override;

  // The device at a position of the list, null outside it.
  CNetworkAudioDevice* GetNetworkDevice(int index);

private:
  CNetworkAudioDevice m_device{this};
  Containers::Vector<IAudioDevice, IAudioDevice*> m_devices;
};

} // namespace Korva::Audio::IO

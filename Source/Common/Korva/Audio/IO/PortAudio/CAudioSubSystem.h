#pragma once

#include "Korva/Audio/IO/Devices/IAudioSubSystem.h"
#include "Korva/Audio/IO/PortAudio/CAudioDevice.h"
#include "Korva/Containers/Vector.h"

struct PaHostApiInfo;

namespace Korva::Audio::IOPortAudioImpl {
// One PortAudio host API with its devices, in the host API's own order.
// Main thread.
class CAudioSubSystem : public virtual IO::IAudioSubSystem
{
public:
  CAudioSubSystem() = default;
  CAudioSubSystem(const CAudioSubSystem&) = default;
  CAudioSubSystem& operator=(const CAudioSubSystem&) = default;
  ~CAudioSubSystem() override = default;

  // Reads host API index and its devices afresh.
  void Initialize(int index);

  const char* GetName() const override;
  Containers::IVector<IO::IAudioDevice>& GetDevices() override { return m_devices; }
  bool SupportsSeparateDevices() const override;
  bool IsSampleRateSupported(IO::IAudioDevice* input, IO::IAudioDevice* output, double sampleRate) const override;
  IO::IAudioSession* OpenSession(IO::IAudioDevice* input, IO::IAudioDevice* output, int bufferSize, int inputChannels,
                                 int outputChannels, double sampleRate) override;

private:
  const PaHostApiInfo* m_info = nullptr;
  int m_index = -1;
  Containers::Vector<IO::IAudioDevice, CAudioDevice> m_devices;
};
} // namespace Korva::Audio::IOPortAudioImpl

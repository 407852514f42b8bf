#pragma once

#include <string>

#include "Korva/Audio/IO/Devices/IAudioDevice.h"

struct PaDeviceInfo;

namespace Korva::Audio::IOPortAudioImpl {
// A PortAudio device. It is listed twice, in its sub-system and in the
// system's list, as two objects with the same index. Main thread.
class CAudioDevice : public virtual IO::IAudioDevice
{
public:
  CAudioDevice() = default;
  CAudioDevice(const CAudioDevice&) = default;
  CAudioDevice& operator=(const CAudioDevice&) = default;
  ~CAudioDevice() override = default;

  void Initialize(int index, const PaDeviceInfo* info, IO::IAudioSubSystem* owner);

  bool IsVirtualDevice() const override { return false; }
  const char* GetName() const override;
  int GetIndex() const override { return m_index; }
  IO::IAudioSubSystem* GetSubSystem() const override { return m_owner; }
  int GetInputsCount() const override;
  const char* GetInputName(int channel) const override { return GetChannelName(channel); }
  int GetOutputsCount() const override;
  const char* GetOutputName(int channel) const override { return GetChannelName(channel); }
  bool HasSettingsDialog() const override { return false; }
  void ShowSettingsDialog(GUI::IWindow*) override {}
  bool HasPreferredBufferSize() const override { return false; }
  int GetPreferredBufferSize() const override { return 0; }
  bool IsSampleRateSupported(double sampleRate) const override;
  double GetDefaultSampleRate() const override;
  IO::IAudioSession* OpenSession(int bufferSize, int inputChannels, int outputChannels, double sampleRate) override;
  Serialization::ISerializable* GetSettings() override { return nullptr; }
  Core::IEventProvider* GetSettingsChangedEvent() override { return nullptr; }

private:
  // PortAudio names no channels on Linux: "<device name>: <channel from 1>".
  const char* GetChannelName(int channel) const;

  const PaDeviceInfo* m_info = nullptr;
  int m_index = -1;
  IO::IAudioSubSystem* m_owner = nullptr;
  mutable std::string m_channelName;
};
} // namespace Korva::Audio::IOPortAudioImpl

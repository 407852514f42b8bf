#pragma once

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core
namespace Korva::Serialization {
class ISerializable;
} // namespace Korva::Serialization
namespace Korva::GUI {
class IWindow;
} // namespace Korva::GUI

namespace Korva::Audio::IO {
class IAudioSession;
class IAudioSubSystem;

// An audio device as the standalone program lists and opens it. Main thread.
class IAudioDevice
{
public:
  // True for devices that are no hardware (the network device).
  virtual bool IsVirtualDevice() const = 0;
  // Null without device information.
  virtual const char* GetName() const = 0;
  // The driver's global device index; -1 before enumeration.
  virtual int GetIndex() const = 0;
  virtual IAudioSubSystem* GetSubSystem() const = 0;
  virtual int GetInputsCount() const = 0;
  // The text stays valid until the next channel-name query: copy it at once.
  virtual const char* GetInputName(int channel) const = 0;
  virtual int GetOutputsCount() const = 0;
  virtual const char* GetOutputName(int channel) const = 0;
  virtual bool HasSettingsDialog() const = 0;
  virtual void ShowSettingsDialog(GUI::IWindow* parent) = 0;
  virtual bool HasPreferredBufferSize() const = 0;
  virtual int GetPreferredBufferSize() const = 0;
  // The sub-system's check with this device for both directions.
  virtual bool IsSampleRateSupported(double sampleRate) const = 0;
  // The rate the device runs at when nothing asks otherwise (a JACK
  // server's own rate); 0 when it has none.
  virtual double GetDefaultSampleRate() const { return 0.0; }
  // The sub-system's OpenSession with this device for both directions.
  virtual IAudioSession* OpenSession(int bufferSize, int inputChannels, int outputChannels, double sampleRate) = 0;
  // The device's own settings, or null.
  virtual Serialization::ISerializable* GetSettings() = 0;
  virtual Core::IEventProvider* GetSettingsChangedEvent() = 0;
  virtual ~IAudioDevice() = default;
};
} // namespace Korva::Audio::IO

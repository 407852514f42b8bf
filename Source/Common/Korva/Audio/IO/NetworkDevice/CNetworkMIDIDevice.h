#pragma once

#include "Korva/Audio/IO/MIDIDevices/IMIDIDevice.h"

namespace Korva::Audio::IO {
class CNetworkAudioDevice;
} // namespace Korva::Audio::IO

namespace Korva::Audio::MIDIIO {

// The MIDI that travels with the network audio link, listed by the MIDI
// system after PortMidi's ports: one per network audio device. Main thread.
class CNetworkMIDIDevice final : public virtual IMIDIDevice
{
public:
  explicit CNetworkMIDIDevice(IO::CNetworkAudioDevice& device) : m_device(device) {}

  const char* GetName() const override;
  const char* GetInterfaceName() const override { return "Network MIDI"; }
  int GetIndex() const override { return -1; }
  bool IsInput() const override { return true; }
  bool IsOutput() const override { return true; }
  IMIDIInputSession* OpenInput(int bufferSize, System::ITimeProvider* clock) override;
  IMIDIOutputSession* OpenOutput(int bufferSize, System::ITimeProvider* clock, double latencyMs) override;

private:
  IO::CNetworkAudioDevice& m_device;
};

} // namespace Korva::Audio::MIDIIO

#pragma once

#include "Korva/Audio/IO/MIDIDevices/IMIDISystem.h"
#include "Korva/Audio/IO/PortMidi/CMIDIDevice.h"
#include "Korva/Containers/Vector.h"

namespace Korva::Audio::MIDIIO {
// PortMidi's ports in id order, then the devices of an optional provider of
// other MIDI devices (network MIDI), not owned. Main thread.
class CMIDISystem : public virtual IMIDISystem
{
public:
  CMIDISystem() = default;
  CMIDISystem(const CMIDISystem&) = delete;
  CMIDISystem& operator=(const CMIDISystem&) = delete;
  ~CMIDISystem() override = default;

  // Devices listed after PortMidi's from the next Initialize on; they are
  // listed also when PortMidi cannot start.
  void SetTrailingDevices(Containers::IVector<IMIDIDevice>* devices) { m_trailingDevices = devices; }

  bool Initialize() override;
  bool Terminate() override;
  bool IsInitialized() const override { return m_initialized; }
  Containers::IVector<IMIDIDevice>& GetDevices() override { return m_devices; }
  Containers::IVector<IMIDIDevice>& GetInputDevices() override { return m_inputs; }
  Containers::IVector<IMIDIDevice>& GetOutputDevices() override { return m_outputs; }

private:
  using CDevicePointers = Containers::Vector<IMIDIDevice, IMIDIDevice*>;

  void ListPortMidiDevices();
  void ListDirections();

  bool m_initialized = false;
  Containers::IVector<IMIDIDevice>* m_trailingDevices = nullptr;
  Containers::Vector<IMIDIDevice, CMIDIDevice> m_portMidiDevices;
  CDevicePointers m_devices;
  CDevicePointers m_inputs;
  CDevicePointers m_outputs;
};
} // namespace Korva::Audio::MIDIIO

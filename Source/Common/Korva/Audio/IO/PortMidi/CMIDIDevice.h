/*
 * Describes one port by its id, its PortMidi record and a repaired copy of its name, and opens
 * sessions on it. Until Initialize finds a record, both direction queries answer false, so both
 * opens return null.
 */
#pragma once

#include <portmidi.h>

#include <string>

#include "Korva/Audio/IO/MIDIDevices/IMIDIDevice.h"

namespace Korva::Audio::MIDIIO {
// A PortMidi port. Main thread.
class CMIDIDevice : public virtual IMIDIDevice
{
public:
  CMIDIDevice() = default;
  CMIDIDevice(const CMIDIDevice&) = default;
  CMIDIDevice& operator=(const CMIDIDevice&) = default;
  ~CMIDIDevice() override = default;

  // Reads the record of the id afresh (none for an id out of range).
  void Initialize(PmDeviceID id);

  // Null means there is no record; a record without a name gives an empty string.
  const char* GetName() const override { return m_info != nullptr ? m_name.c_str() : nullptr; }
  const char* GetInterfaceName() const override { return m_info != nullptr ? m_info->interf : nullptr; }
  int GetIndex() const override { return m_id; }
  bool IsInput() const override { return m_info != nullptr && m_info->input != 0; }
  bool IsOutput() const override { return m_info != nullptr && m_info->output != 0; }
  IMIDIInputSession* OpenInput(int bufferSize, System::ITimeProvider* clock) override;
  IMIDIOutputSession* OpenOutput(int bufferSize, System::ITimeProvider* clock, double latencyMs) override;

private:
  // Points to PortMidi's own record, so it is never freed here, and copies of the device share it.
  const PmDeviceInfo* m_info = nullptr;
  PmDeviceID m_id = -1;
  std::string m_name;
};
} // namespace Korva::Audio::MIDIIO

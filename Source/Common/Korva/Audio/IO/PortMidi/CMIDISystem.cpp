/*
 * Builds the lists of MIDI ports. The full device list comes first and the input and output lists
 * are derived from it, so the order in Initialize matters. All three hold bare pointers to devices
 * that live elsewhere.
 */
#include "Korva/Audio/IO/PortMidi/CMIDISystem.h"

namespace Korva::Audio::MIDIIO {
namespace {
void Append(Containers::Vector<IMIDIDevice, IMIDIDevice*>& list, IMIDIDevice* device)
{
  const int count = list.GetCount();
  list.SetCount(count + 1);
  list[count] = device;
}
} // namespace

bool CMIDISystem::Initialize()
{
  if (m_initialized)
    return true;
  m_initialized = Pm_Initialize() == pmNoError;
  // After a failed start the next call comes through here again; without this reset the trailing
  // devices would be listed twice.
  m_devices.SetCount(0);
  if (m_initialized)
    ListPortMidiDevices();
  for (int index = 0; m_trailingDevices != nullptr && index < m_trailingDevices->GetCount(); ++index)
    Append(m_devices, m_trailingDevices->GetAt(index));
  ListDirections();
  return m_initialized;
}

void CMIDISystem::ListPortMidiDevices()
{
  const int count = std::max(0, Pm_CountDevices());
  // Sized before any address is taken, since m_devices points at these elements.
  m_portMidiDevices.SetCount(count);
  m_devices.SetCount(count);
  for (int id = 0; id < count; ++id)
  {
    m_portMidiDevices[id].Initialize(id);
    m_devices[id] = &m_portMidiDevices[id];
  }
}

void CMIDISystem::ListDirections()
{
  m_inputs.SetCount(0);
  m_outputs.SetCount(0);
  for (int index = 0; index < m_devices.GetCount(); ++index)
  {
    IMIDIDevice* device = m_devices[index];
    // Two separate tests, so a device that works both ways appears in both lists.
    if (device->IsInput())
      Append(m_inputs, device);
    if (device->IsOutput())
      Append(m_outputs, device);
  }
}

bool CMIDISystem::Terminate()
{
  if (!m_initialized)
    return true;
  m_initialized = Pm_Terminate() != pmNoError;
  m_portMidiDevices.SetCount(0);
  m_devices.SetCount(0);
  m_inputs.SetCount(0);
  m_outputs.SetCount(0);
  return !m_initialized;
}

IMIDISystem& GetMIDISystem()
{
  static CMIDISystem system;
  return system;
}
} // namespace Korva::Audio::MIDIIO

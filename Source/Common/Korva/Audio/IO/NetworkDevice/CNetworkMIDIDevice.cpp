/*
 * Opens the MIDI sessions of a network audio device: each call creates a new session bound to that
 * device, with the caller's buffer size and clock.
 */
#include "Korva/Audio/IO/NetworkDevice/CNetworkMIDIDevice.h"

#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkMIDISession.h"

namespace Korva::Audio::MIDIIO {

const char* CNetworkMIDIDevice::GetName() const
{
  return m_device.GetName();
}

IMIDIInputSession* CNetworkMIDIDevice::OpenInput(int bufferSize, System::ITimeProvider* clock)
{
  return new CNetworkMIDISession(m_device, CNetworkMIDISession::EDirection::Input, bufferSize, clock);
}

IMIDIOutputSession* CNetworkMIDIDevice::OpenOutput(int bufferSize, System::ITimeProvider* clock, double)
{
  // The latency argument is ignored; only the direction differs from OpenInput.
  return new CNetworkMIDISession(m_device, CNetworkMIDISession::EDirection::Output, bufferSize, clock);
}

} // namespace Korva::Audio::MIDIIO

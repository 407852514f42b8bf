#pragma once

#include "Korva/Audio/IO/MIDIDevices/IMIDIInputSession.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIOutputSession.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"

namespace Korva::Audio::IO {
class CNetworkAudioDevice;
} // namespace Korva::Audio::IO

namespace Korva::Audio::MIDIIO {

// A MIDI event buffer registered on the network audio device: the network
// session fills an input session with the MIDI it receives and drains an
// output session into what it sends. Everything runs on the network
// session's thread (the engine's processing runs there), so the buffer has
// no lock.
class CNetworkMIDISession final : public virtual IMIDIInputSession, public virtual IMIDIOutputSession
{
public:
  enum class EDirection
  {
    Input,
    Output
  };

  CNetworkMIDISession(IO::CNetworkAudioDevice& device, EDirection direction, int bufferSize,
                      System::ITimeProvider* clock);
  CNetworkMIDISession(const CNetworkMIDISession&) = delete;
  CNetworkMIDISession& operator=(const CNetworkMIDISession&) = delete;
  // Unregisters, when still registered.
  ~CNetworkMIDISession() override;

  double GetTime() const override;
  bool Poll() override { return GetBufferedCount() > 0; }
  bool ReadEvent(MIDI::IMIDIEvent& event) override;
  int ReadEvents(Containers::IVector<MIDI::IMIDIEvent>& events) override;
  // Dropped (answering true) while no network session runs.
  bool AddEvent(const MIDI::IConstMIDIEvent& event) override;
  bool AddEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) override;
  bool IsRealtimeSafe() const override { return true; }

  // The network session's side: received events, whatever the running flag.
  bool Deliver(const MIDI::IConstMIDIEvent& event) { return m_events.AddEvent(event); }
  int GetBufferedCount() const { return m_events.GetStoredCount() - m_readPosition; }
  // The network session drains an output session whole: it reads every
  // event stored, then empties it.
  MIDI::CBufferMIDITarget& GetEvents() { return m_events; }
  void Drained()
  {
    m_events.Clear();
    m_readPosition = 0;
  }

private:
  void Consume(int count);

  IO::CNetworkAudioDevice& m_device;
  const EDirection m_direction;
  System::ITimeProvider* m_clock;
  MIDI::CBufferMIDITarget m_events;
  int m_readPosition = 0;
};

} // namespace Korva::Audio::MIDIIO

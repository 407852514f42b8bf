#pragma once

#include "Korva/Audio/MIDI/IMIDIEvent.h"

namespace Korva::Audio::MIDI {

// The one MIDI event value of the system: four inline message bytes, a size,
// a time and a port, with nothing on the heap, so arrays of events are
// allocated ahead and events are copied and moved whole on the audio thread.
// A System Exclusive message longer than four bytes travels as a run of
// events sharing one time, the first starting with 0xF0 and the one holding
// 0xF7 ending it.
class CMIDIEvent : public IMIDIEvent
{
public:
  static constexpr int kDataCapacity = 4;

  // Three zero bytes at time 0 on no port.
  CMIDIEvent() = default;
  // Takes the size, time and port of the source and always the four bytes of
  // its data store, whatever its size (zeros when it has no data).
  explicit CMIDIEvent(const IConstMIDIEvent& source);
  CMIDIEvent(const CMIDIEvent& source) = default;
  CMIDIEvent& operator=(const CMIDIEvent& source) = default;
  ~CMIDIEvent() override = default;

  int GetSize() const override { return m_size; }
  const uint8_t* GetData() const override { return m_data; }
  double GetTime() const override { return m_time; }
  int GetPort() const override { return m_port; }

  void SetSize(int size) override { m_size = size; }
  uint8_t* GetWritableData() override { return m_data; }
  void SetTime(double time) override { m_time = time; }
  void SetPort(int port) override { m_port = port; }

  // Copies the four fields of source (the same as assigning a CMIDIEvent
  // made from it).
  void Assign(const IConstMIDIEvent& source);

private:
  uint8_t m_data[kDataCapacity] = {0, 0, 0, 0};
  int32_t m_size = 3;
  double m_time = 0.0;
  int32_t m_port = -1;
};

} // namespace Korva::Audio::MIDI

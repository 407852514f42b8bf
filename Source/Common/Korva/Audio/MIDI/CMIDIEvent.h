#pragma once

#include "Korva/Audio/MIDI/IMIDIEvent.h"

#include <cstring>
#include <typeinfo>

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
  // The four data bytes go as one word: copied member by member, an array
  // of bytes becomes a loop of four, and sorts and buffers copy events by
  // the thousand per block.
  CMIDIEvent(const CMIDIEvent& source) { CopyFields(source); }
  CMIDIEvent& operator=(const CMIDIEvent& source)
  {
    CopyFields(source);
    return *this;
  }
  ~CMIDIEvent() override = default;

  // A three-byte channel message of a kind of EMessageType (0 to 6) on
  // channel 1 to 16, its data bytes as given, at time on no port. The two
  // kinds of one data byte (program change, channel pressure) leave the
  // second 0.
  static CMIDIEvent ChannelMessage(int kind, int channel, int first, int second = 0, double time = 0.0);

  int GetSize() const override { return m_size; }
  const uint8_t* GetData() const override { return m_data; }
  double GetTime() const override { return m_time; }
  int GetPort() const override { return m_port; }

  void SetSize(int size) override { m_size = size; }
  uint8_t* GetWritableData() override { return m_data; }
  void SetTime(double time) override { m_time = time; }
  void SetPort(int port) override { m_port = port; }

  // Copies the four fields of source (the same as assigning a CMIDIEvent
  // made from it). Buffers copy events of this very class by the thousand
  // per block: those are copied whole, without four virtual calls; a derived
  // class may answer the getters its own way and is read through them.
  void Assign(const IConstMIDIEvent& source)
  {
    if (typeid(source) == typeid(CMIDIEvent))
      // The interface is a virtual base: the event is its most derived object.
      *this = *static_cast<const CMIDIEvent*>(dynamic_cast<const void*>(&source));
    else
      AssignFields(source);
  }

private:
  void AssignFields(const IConstMIDIEvent& source);
  void CopyFields(const CMIDIEvent& source)
  {
    std::memcpy(m_data, source.m_data, kDataCapacity);
    m_size = source.m_size;
    m_time = source.m_time;
    m_port = source.m_port;
  }

  uint8_t m_data[kDataCapacity] = {0, 0, 0, 0};
  int32_t m_size = 3;
  double m_time = 0.0;
  int32_t m_port = -1;
};

} // namespace Korva::Audio::MIDI

#pragma once

#include "Korva/Audio/MIDI/IConstMIDIEvent.h"

namespace Korva::Audio::MIDI {

// Write access to one MIDI event. SetSize stores the size without a check;
// the message functions never look beyond the four bytes of the store.
class IMIDIEvent : public virtual IConstMIDIEvent
{
public:
  ~IMIDIEvent() override = default;
  virtual void SetSize(int size) = 0;
  virtual uint8_t* GetWritableData() = 0;
  virtual void SetTime(double time) = 0;
  virtual void SetPort(int port) = 0;
};

} // namespace Korva::Audio::MIDI

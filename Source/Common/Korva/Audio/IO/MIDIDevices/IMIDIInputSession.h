#pragma once

#include <cstdint>

#include "Korva/Audio/MIDI/IMIDIEvent.h"
#include "Korva/Containers/IVector.h"
#include "Korva/System/Clocks/ITimeProvider.h"

namespace Korva::Audio::MIDIIO {
// An open MIDI input. Read by one thread at a time (the engine's audio
// thread); event times are seconds of the clock it was opened with.
class IMIDIInputSession : public virtual System::ITimeProvider
{
public:
  ~IMIDIInputSession() override = default;
  // No caller relies on its sense; see the implementations.
  virtual bool Poll() = 0;
  virtual bool ReadEvent(MIDI::IMIDIEvent& event) = 0;
  // Fills the elements in order, at most all of them; answers how many.
  virtual int ReadEvents(Containers::IVector<MIDI::IMIDIEvent>& events) = 0;
  // How many times more arrived than the port's own buffer holds, so that
  // what it held was lost before it was read (0 for a port that never
  // loses any); any thread.
  virtual std::int64_t GetOverflowCount() const { return 0; }
};
} // namespace Korva::Audio::MIDIIO

#pragma once

#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/System/Clocks/ITimeProvider.h"

namespace Korva::Audio::MIDIIO {
// An open MIDI output: AddEvent and AddEvents send, with event times in
// seconds of the clock it was opened with.
class IMIDIOutputSession : public virtual System::ITimeProvider, public virtual MIDI::IMIDITarget
{
public:
  ~IMIDIOutputSession() override = default;
  // True when AddEvents may be called from the audio thread; otherwise the
  // engine sends from a worker thread.
  virtual bool IsRealtimeSafe() const = 0;
};
} // namespace Korva::Audio::MIDIIO

#pragma once

#include "Korva/Audio/MIDI/IMIDITarget.h"

namespace Korva::Audio::DSP {

// Takes MIDI events and drops them.
class CDummyMidiTarget : public MIDI::IMIDITarget
{
public:
  bool AddEvent(const MIDI::IConstMIDIEvent&) override { return true; }
  bool AddEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>&) override { return true; }
};

} // namespace Korva::Audio::DSP

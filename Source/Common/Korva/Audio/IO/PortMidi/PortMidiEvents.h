#pragma once

#include <portmidi.h>

#include <string>

#include "Korva/Audio/MIDI/IMIDIEvent.h"

namespace Korva::Audio::MIDIIO {
// Conversions between PortMidi's events and the framework's. A message's
// bytes are its 32-bit word from the low byte up (status first); times are
// whole milliseconds there and seconds here.

// Size 4 for a piece of SysEx data, 3 otherwise.
void ReadPortMidiEvent(const PmEvent& source, MIDI::IMIDIEvent& event);
// False for an event of more than 4 bytes: PortMidi takes SysEx longer than
// one word as a byte stream, which the sessions do not send.
bool WritePortMidiEvent(const MIDI::IConstMIDIEvent& event, PmEvent& target);
// Seconds to PortMidi's milliseconds, rounded half up.
PmTimestamp SecondsToPortMidiTime(double seconds);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string MakeValidUTF8(const char* text);
} // namespace Korva::Audio::MIDIIO

#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"

namespace KorvaExt::VST3Plugin {
// The MIDI message a host's point on an added parameter stands for: a
// control change (controllers 0-127), channel pressure (128) or pitch bend
// (129) of a MIDI controller parameter, or the program change of a program
// change parameter. Normalized values are clamped to 0-1; the bend spans
// -8192 to +8191 with 0.5 at the centre. Channels are 0-15.
void MakeControllerEvent(int channel, int controller, double normalized, int sampleOffset,
                         Korva::Audio::MIDI::CMIDIEvent& event);
void MakeProgramChangeEvent(int channel, double normalized, int sampleOffset, Korva::Audio::MIDI::CMIDIEvent& event);
// The program (0-127) a program change parameter's normalized value selects.
int ProgramNumberOf(double normalized);
} // namespace KorvaExt::VST3Plugin

#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

namespace Korva::Audio::MIDI {
class CMIDIEvent;
class IConstMIDIEvent;
} // namespace Korva::Audio::MIDI

namespace KorvaExt::VST3Plugin::VST3Utils {
// A channel message as a VST3 event: notes and poly pressure as their events
// (a note on of velocity 0 as a note off), controllers, program changes,
// pitch bends and channel pressure as legacy MIDI CC events. False for
// system messages and pitch bends shorter than 3 bytes.
bool ConvertMIDIToVST3Event(const Korva::Audio::MIDI::IConstMIDIEvent& midiEvent, Steinberg::Vst::Event& vst3Event);
// A VST3 output event as a MIDI message; false when it has no MIDI form.
bool ConvertVST3EventToMIDI(const Steinberg::Vst::Event& vst3Event, Korva::Audio::MIDI::CMIDIEvent& midiEvent);
} // namespace KorvaExt::VST3Plugin::VST3Utils

#pragma once

#include "Korva/Audio/MIDI/IMIDIEvent.h"

namespace Korva::Audio::MIDI {

// The kinds of MIDI message GetMessageType tells apart. Kinds 0 to 6 are
// channel messages; setting one keeps the channel bits of the status byte.
enum EMessageType : int
{
  kNoteOff = 0,
  kNoteOn = 1,
  kControlChange = 2,
  kProgramChange = 3,
  kPitchBend = 4,
  kPolyPressure = 5,
  kChannelPressure = 6,
  kSysExStart = 7,
  // 0xF7, or the last piece of a split System Exclusive message.
  kSysExEnd = 8,
  kClock = 9,
  kStart = 10,
  kSongPosition = 11,
  kContinue = 12,
  kStop = 13,
  kQuarterFrame = 14,
  // Anything else, and an event without data.
  kUnknown = 15,
};

// Reading and writing the parts of a message through the event interfaces,
// so they serve every implementation. None of them changes the size, time or
// port; an event without data (a null data pointer or a size of 0) reads as
// the fallback result and is not written. A data byte is read only when the
// size covers it, and no function looks beyond the four bytes of the store.
// The accessors do not look at the kind: GetNoteNumber of a control change is
// its controller number.

int GetMessageType(const IConstMIDIEvent& event);
// Kinds outside 0 to 14 write nothing.
void SetMessageType(IMIDIEvent& event, int kind);

// 1 to 16 for a channel message, 0 for System Exclusive data, real-time
// messages and events without data.
int GetChannel(const IConstMIDIEvent& event);
// Writes channel - 1 into the low four bits of the status byte (17 wraps to
// channel 1); a channel of 0 or less changes nothing.
void SetChannel(IMIDIEvent& event, int channel);

// True when every meaningful byte is a data byte (below 0x80), 0xF0 or 0xF7:
// a piece of a System Exclusive message. False for an empty event.
bool IsSysExData(const IConstMIDIEvent& event);

// Data byte 1 or 2 (seven bits), or -1 when the event is too short.
int GetNoteNumber(const IConstMIDIEvent& event);
void SetNoteNumber(IMIDIEvent& event, int note);
int GetNoteVelocity(const IConstMIDIEvent& event);
void SetNoteVelocity(IMIDIEvent& event, int velocity);
int GetPolyPressure(const IConstMIDIEvent& event);
void SetPolyPressure(IMIDIEvent& event, int pressure);
int GetControllerNumber(const IConstMIDIEvent& event);
void SetControllerNumber(IMIDIEvent& event, int controller);
int GetControllerValue(const IConstMIDIEvent& event);
void SetControllerValue(IMIDIEvent& event, int value);
int GetProgramNumber(const IConstMIDIEvent& event);
void SetProgramNumber(IMIDIEvent& event, int program);
int GetChannelPressure(const IConstMIDIEvent& event);
void SetChannelPressure(IMIDIEvent& event, int pressure);

// -8192 to 8191 with 0 at the centre; 0 when the event is too short.
int GetPitchBend(const IConstMIDIEvent& event);
// Not clamped: the low seven bits of value and of (value + 8192) / 128.
void SetPitchBend(IMIDIEvent& event, int value);

// 0 to 16383 (sixteenth notes), or -1 when the event is too short.
int GetSongPosition(const IConstMIDIEvent& event);
void SetSongPosition(IMIDIEvent& event, int position);

// Zeroes the meaningful bytes.
void ClearData(IMIDIEvent& event);

// Equal sizes and equal meaningful bytes; time and port are not compared.
// Events without data of equal size are the same message.
bool IsSameMessage(const IConstMIDIEvent& a, const IConstMIDIEvent& b);

// Copies the size, the time and the meaningful bytes (four at most); the
// destination keeps its port.
void CopyMIDIEvent(const IConstMIDIEvent& source, IMIDIEvent& destination);

} // namespace Korva::Audio::MIDI

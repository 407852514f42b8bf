#pragma once

#include <bitset>
#include <cstdint>

#include "Korva/Audio/MIDI/IConstMIDIEvent.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Containers/IVector.h"

namespace Korva::Audio::MIDI {
class CBufferMIDITarget;

// The notes and sustain pedals that the messages seen so far left down, per
// channel, so that whoever stops a stream of MIDI in the middle (a device
// closed while a key or the pedal is held) can end what the receiver would
// otherwise keep sounding. A note on with velocity 0 counts as a note off,
// as keyboards using running status send it; controller 123 (all notes off)
// and 120 (all sound off) end a channel's notes.
//
// One thread at a time; nothing allocates (a fixed table), so the audio
// thread may note and release.
class CHeldNotes
{
public:
  static constexpr int kChannels = 16;
  static constexpr int kNotes = 128;
  static constexpr int kSustainController = 64;

  // Follows one message; what is not a note or one of the controllers above
  // changes nothing.
  void Note(const IConstMIDIEvent& event);
  bool IsEmpty() const;
  // Sends a note off (velocity 0) for every held note and a sustain of 0 for
  // every channel whose pedal is down, all at time, then forgets them. The
  // pedal goes up after the notes, so that no note is caught by it again.
  // Answers false when the target refused one of them (what it refused is
  // forgotten too: a full target is not asked again every block).
  bool ReleaseAll(IMIDITarget& target, double time);
  // The events a follower of these notes hands on for a block: with
  // releaseFirst and room, the releases of all it holds at time 0 ahead of
  // the block's own events, which stay in order (room is cleared first);
  // else input. The block's events are followed either way. Allocates
  // nothing: what room cannot take is dropped, as ReleaseAll says.
  const Containers::IConstVector<IConstMIDIEvent>* Follow(const Containers::IConstVector<IConstMIDIEvent>* input,
                                                          bool releaseFirst, CBufferMIDITarget* room);

private:
  std::bitset<kNotes> m_notes[kChannels];
  // Bit c - 1: channel c's pedal is down.
  std::uint16_t m_sustained = 0;
};

} // namespace Korva::Audio::MIDI

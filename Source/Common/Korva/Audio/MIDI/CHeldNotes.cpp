/*
 * Keeps one bit per channel and note and one pedal bit per channel current from passing messages,
 * and turns the bits still set into closing messages. Follow joins both for a block: releases of
 * the old state go into the caller's buffer first, then the block's own events update the table,
 * which so describes the state at the block's end.
 */
#include "Korva/Audio/MIDI/CHeldNotes.h"

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"

namespace Korva::Audio::MIDI {

namespace {
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;
// A pedal value below this is up (the general MIDI convention).
constexpr int kPedalDown = 64;

} // namespace

void CHeldNotes::Note(const IConstMIDIEvent& event)
{
  const int type = GetMessageType(event);
  const int channel = GetChannel(event);
  // Guards the array index and the shift below, and the two data bytes read after the status.
  if (channel < 1 || channel > kChannels || event.GetSize() < 3)
    return;
  std::bitset<kNotes>& notes = m_notes[channel - 1];
  const std::uint16_t pedal = static_cast<std::uint16_t>(1u << (channel - 1));
  if (type == kNoteOn || type == kNoteOff)
  {
    const int note = GetNoteNumber(event);
    // A bit, not a count: a note struck twice is ended by one note off.
    notes.set(static_cast<size_t>(note), type == kNoteOn && GetNoteVelocity(event) > 0);
  }
  else if (type == kControlChange)
  {
    const int controller = GetControllerNumber(event);
    if (controller == kSustainController)
      m_sustained = GetControllerValue(event) >= kPedalDown ? (m_sustained | pedal) : (m_sustained & ~pedal);
    else if (controller == kAllNotesOff || controller == kAllSoundOff)
      notes.reset();
  }
}

bool CHeldNotes::IsEmpty() const
{
  if (m_sustained != 0)
    return false;
  for (const std::bitset<kNotes>& notes : m_notes)
    if (notes.any())
      return false;
  return true;
}

bool CHeldNotes::ReleaseAll(IMIDITarget& target, double time)
{
  bool taken = true;
  for (int channel = 1; channel <= kChannels; ++channel)
  {
    std::bitset<kNotes>& notes = m_notes[channel - 1];
    for (int note = 0; note < kNotes && notes.any(); ++note)
      if (notes.test(static_cast<size_t>(note)))
      {
        // The call stands before the && so that a refusal does not keep the later notes from being
        // offered.
        taken = target.AddEvent(CMIDIEvent::ChannelMessage(kNoteOff, channel, note, 0, time)) && taken;
        notes.reset(static_cast<size_t>(note));
      }
  }
  for (int channel = 1; channel <= kChannels; ++channel)
    if ((m_sustained & (1u << (channel - 1))) != 0)
      taken =
          target.AddEvent(CMIDIEvent::ChannelMessage(kControlChange, channel, kSustainController, 0, time)) && taken;
  m_sustained = 0;
  return taken;
}

const Containers::IConstVector<IConstMIDIEvent>*
CHeldNotes::Follow(const Containers::IConstVector<IConstMIDIEvent>* input, bool releaseFirst, CBufferMIDITarget* room)
{
  const Containers::IConstVector<IConstMIDIEvent>* handedOn = input;
  if (releaseFirst && room != nullptr && !IsEmpty())
  {
    // Input must not be a view of room, which this empties before the copy.
    room->Clear();
    (void)ReleaseAll(*room, 0.0);
    if (input != nullptr)
      (void)room->AddEvents(*input);
    handedOn = &room->GetEvents();
  }
  // Runs after the releases: noted earlier, a key pressed in this block would be released at time
  // 0, before its own note on.
  if (input != nullptr)
    for (int index = 0; index < input->GetCount(); ++index)
      Note(*input->GetAt(index));
  return handedOn;
}

} // namespace Korva::Audio::MIDI

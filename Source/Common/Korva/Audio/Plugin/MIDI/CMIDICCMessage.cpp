/*
 * Keeps the last MIDI event and tells listeners about it. Each setter compares first, writes only
 * a real difference, and ends in Changed.
 */
#include "Korva/Audio/Plugin/MIDI/CMIDICCMessage.h"

#include "Korva/Audio/MIDI/MIDIMessage.h"

namespace Korva::Audio::Plugin {

int CMIDICCMessage::GetType() const
{
  return MIDI::GetMessageType(m_event);
}

int CMIDICCMessage::GetChannel() const
{
  return MIDI::GetChannel(m_event);
}

int CMIDICCMessage::GetNumber() const
{
  return MIDI::GetNoteNumber(m_event);
}

void CMIDICCMessage::Changed(bool changed)
{
  // A new value fires both events, the changed one first; a repeated value fires only the received
  // one.
  if (changed)
    m_changedEvent.Notify();
  m_receivedEvent.Notify();
}

void CMIDICCMessage::SetType(int kind)
{
  // Compared before the write, since afterwards the old type is gone.
  const bool changed = kind != GetType();
  if (changed)
    MIDI::SetMessageType(m_event, kind);
  Changed(changed);
}

void CMIDICCMessage::SetChannel(int channel)
{
  const bool changed = channel != GetChannel();
  if (changed)
    MIDI::SetChannel(m_event, channel);
  Changed(changed);
}

void CMIDICCMessage::SetNumber(int number)
{
  const bool changed = number != GetNumber();
  if (changed)
    MIDI::SetNoteNumber(m_event, number);
  Changed(changed);
}

void CMIDICCMessage::SetEvent(const MIDI::IConstMIDIEvent& event, bool force)
{
  // With force set, an identical message is stored and reported as changed too.
  const bool changed = force || !MIDI::IsSameMessage(event, m_event);
  if (changed)
    m_event.Assign(event);
  Changed(changed);
}

} // namespace Korva::Audio::Plugin

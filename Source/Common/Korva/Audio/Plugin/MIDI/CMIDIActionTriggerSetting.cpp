/*
 * Holds the condition under which a MIDI message steps a preset or bank: type, channel, number and
 * an enabled flag. Setters hand the field and the changed event to a shared store helper, while
 * copying writes the fields directly and stays silent. A load checks each field by itself, keeps
 * the old value of one it refuses, and notifies at most once at the end.
 */
#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"

#include "Korva/Audio/Plugin/Settings/SettingFieldStore.h"
#include "Korva/Audio/Plugin/Settings/SettingNameTables.h"

#include "Korva/Audio/Plugin/MIDI/IMIDICCSetting.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::Audio::Plugin {

namespace {
// Saved names of the trigger types, in the order of their values.
constexpr const char* kTriggerTypeSavedNames[] = {"CC", "NoteOn"};
} // namespace

// Only the four fields are taken over; listeners of the source's changed event are not.
CMIDIActionTriggerSetting::CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& source)
    : IMIDIActionTriggerSetting(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable()
{
  *this = source;
}

CMIDIActionTriggerSetting& CMIDIActionTriggerSetting::operator=(const IMIDIActionTriggerSetting& source)
{
  m_type = source.GetType();
  m_channel = source.GetChannel();
  m_number = source.GetNumber();
  m_midiEnabled = source.IsMIDIEnabled();
  return *this;
}

CMIDIActionTriggerSetting& CMIDIActionTriggerSetting::operator=(const CMIDIActionTriggerSetting& source)
{
  // The cast selects the interface overload; without it this operator would call itself without
  // end.
  return *this = static_cast<const IMIDIActionTriggerSetting&>(source);
}

void CMIDIActionTriggerSetting::SetMIDIEnabled(bool enabled)
{
  StoreSettingField(m_midiEnabled, enabled, m_changedEvent);
}

void CMIDIActionTriggerSetting::SetType(EEventTrigger type)
{
  StoreSettingField(m_type, type, m_changedEvent);
}

void CMIDIActionTriggerSetting::SetChannel(int32_t channel)
{
  StoreSettingField(m_channel, channel, m_changedEvent);
}

void CMIDIActionTriggerSetting::SetNumber(int32_t number)
{
  StoreSettingField(m_number, number, m_changedEvent);
}

bool CMIDIActionTriggerSetting::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool ok = stream.WriteInt("channel", m_channel);
  // The write stands left of "&&" so that an earlier failure does not skip the later fields.
  ok = stream.WriteInt("number", m_number) && ok;
  ok = stream.WriteBool("midiEnabled", m_midiEnabled) && ok;
  // Every type but kNoteOn is saved as "CC", which keeps the index inside the table.
  ok = stream.WriteString("type", kTriggerTypeSavedNames[m_type.Load() == kNoteOn ? kNoteOn : kCC]) && ok;
  return ok;
}

bool CMIDIActionTriggerSetting::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // The values before the load, compared at the end to tell whether anything really changed.
  const EEventTrigger type = m_type;
  const int32_t channel = m_channel;
  const int32_t number = m_number;
  const bool enabled = m_midiEnabled;

  // Each field is read into a local and stored whole: the audio thread
  // reads them meanwhile.
  int32_t readChannel = channel;
  // The result is false if a single field fails, yet the fields after it are still read and
  // stored.
  bool ok = ReadMIDIChannel(stream, "channel", readChannel);
  m_channel = readChannel;
  // A controller or note number outside 0..127 is refused: the trigger test
  // of the MIDI handling compares it with 7-bit data bytes and indexes by it.
  int value = 0;
  const bool numberRead = stream.ReadInt("number", value) && value >= 0 && value <= 127;
  if (numberRead)
    m_number = value;
  ok = numberRead && ok;
  bool readEnabled = enabled;
  ok = stream.ReadBool("midiEnabled", readEnabled) && ok;
  m_midiEnabled = readEnabled;

  const int32_t readType = ReadName(stream, "type", kTriggerTypeSavedNames);
  const bool typeRead = readType >= 0;
  if (typeRead)
    m_type = static_cast<EEventTrigger>(readType);
  ok = typeRead && ok;

  // Compared after all four stores, so a listener finds the complete new setting and hears of it
  // once.
  if (type != m_type.Load() || channel != m_channel.Load() || number != m_number.Load() ||
      enabled != m_midiEnabled.Load())
    m_changedEvent.Notify();
  return ok;
}

} // namespace Korva::Audio::Plugin

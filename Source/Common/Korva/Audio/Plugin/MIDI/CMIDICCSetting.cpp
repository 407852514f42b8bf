/*
 * Implements the binding between one parameter and a MIDI message, with the name tables and limits
 * that belong to it. The type decides which numbers are valid, so setting a type or loading a
 * record brings the number into that type's range. Records are read into a plain copy of the
 * fields, corrected there and then stored into the atomics one by one. Setters and loads notify
 * through the changed event, while copying from another setting does not.
 */
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"

#include "Korva/Audio/Plugin/Settings/SettingFieldStore.h"
#include "Korva/Audio/Plugin/Settings/SettingNameTables.h"

#include <algorithm>
#include <string>

#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::Audio::Plugin {

namespace {

// Indexed by the type's value, and an index found here is cast back to a type on load. The order
// must therefore follow the enumeration, and a renamed entry would no longer match stored records.
constexpr const char* kTypeSavedNames[IMIDICCSetting::kTypeCount] = {
    "CC", "CC14Bit", "NRPN", "Vel", "NoteOnOff", "Note", "PolyTouch", "PitchB", "ChannelTouch"};
// Same order as the saved names. GetMIDICCTypeNames joins these with semicolons, so no entry may
// contain one.
constexpr const char* kTypeDisplayNames[IMIDICCSetting::kTypeCount] = {
    "CC", "CC 14-bit", "NRPN", "Note Velocity", "Note On/Off", "Note", "Aftertouch", "Pitch Bend", "Channel Pressure"};
constexpr int kCurveCount = 13;
// The position is the curve's value: index 6 is "Linear", which kDefaultCurve relies on.
constexpr const char* kCurveSavedNames[kCurveCount] = {"Log3", "Log2",   "Log1", "Log0", "Square Root", "Log", "Linear",
                                                       "Exp",  "Square", "Exp0", "Exp1", "Exp2",        "Exp3"};

} // namespace

// Accepts 0 to 16, where 0 stands for every channel when input is matched. On failure the caller's
// channel is left as it was.
bool ReadMIDIChannel(const Serialization::IReadDataStream& stream, const char* key, int32_t& channel)
{
  int value = 0;
  if (!stream.ReadInt(key, value) || value < 0 || value > 16)
    return false;
  channel = value;
  return true;
}

// A 14-bit controller pairs number n with n + 32, so its base ends at 31. An NRPN number is two
// 7-bit halves: 127 * 128 + 127 = 16383. Pitch bend and channel pressure carry no number, hence 0.
int32_t GetMIDICCNumberLimit(IMIDICCSetting::EEventTrigger type)
{
  switch (type)
  {
  case IMIDICCSetting::kCC14Bit: return 31;
  case IMIDICCSetting::kNRPN: return 16383;
  case IMIDICCSetting::kPitchBend:
  case IMIDICCSetting::kChannelTouch: return 0;
  default: return 127;
  }
}

// Types whose value is made of two 7-bit halves reach 16383, the others a single data byte's 127.
int32_t GetMIDICCValueLimit(IMIDICCSetting::EEventTrigger type)
{
  switch (type)
  {
  case IMIDICCSetting::kCC14Bit:
  case IMIDICCSetting::kNRPN:
  case IMIDICCSetting::kPitchBend: return 16383;
  default: return 127;
  }
}

const char* GetMIDICCTypeNames()
{
  // Built once; a function-local static is initialised thread-safely.
  static const std::string names = [] {
    std::string text;
    text.reserve(1024);
    for (int index = 0; index < IMIDICCSetting::kTypeCount; ++index)
    {
      if (index > 0)
        text += ';';
      text += kTypeDisplayNames[index];
    }
    return text;
  }();
  // The pointer stays valid because the static string is never changed after it is built.
  return names.c_str();
}

// Returns null for a type outside the table, which SerializeTo takes as "write no name".
const char* GetMIDICCTypeSavedName(int32_t type)
{
  return type >= 0 && type < IMIDICCSetting::kTypeCount ? kTypeSavedNames[type] : nullptr;
}

int32_t FindMIDICCTypeSavedName(const char* name)
{
  return FindName(kTypeSavedNames, name);
}

const char* GetMIDICCCurveSavedName(int32_t curve)
{
  return curve >= 0 && curve < kCurveCount ? kCurveSavedNames[curve] : nullptr;
}

int32_t FindMIDICCCurveSavedName(const char* name)
{
  return FindName(kCurveSavedNames, name);
}

void CopyMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& source,
                        Containers::IVector<IMIDICCSetting>& target)
{
  // When the lists differ in length, the surplus entries of the longer one are left alone.
  const int count = std::min(source.GetCount(), target.GetCount());
  for (int index = 0; index < count; ++index)
  {
    const IMIDICCSetting& from = *source.GetAt(index);
    IMIDICCSetting& to = *target.GetAt(index);
    // The type goes first because CMIDICCSetting::SetNumber clamps to the type already set: NRPN
    // number 1000 given to a target that is still a CC would end as 127.
    to.SetType(from.GetType());
    to.SetChannel(from.GetChannel());
    to.SetMIDIEnabled(from.IsMIDIEnabled());
    to.SetAutomationEnabled(from.IsAutomationEnabled());
    to.SetNumber(from.GetNumber());
    to.SetCurve(from.GetCurve());
    to.SetMax(from.GetMax());
    to.SetMin(from.GetMin());
  }
}

CMIDICCSetting::CMIDICCSetting(bool automationDefault)
    : m_automationEnabled(automationDefault), m_automationDefault(automationDefault)
{}

// Stores the source's values as they are, without the clamping of SetType and SetNumber.
CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& source) : CMIDICCSetting(false)
{
  m_channel = source.GetChannel();
  m_number = source.GetNumber();
  m_midiEnabled = source.IsMIDIEnabled();
  m_automationEnabled = source.IsAutomationEnabled();
  m_min = source.GetMin();
  m_max = source.GetMax();
  m_curve = source.GetCurve();
  m_type = source.GetType();
}

CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& source)
    : IMIDICCSetting(), Serialization::ISerialize(), Serialization::IDeSerialize(), Serialization::ISerializable(),
      m_automationEnabled(source.m_automationEnabled), m_automationDefault(source.m_automationDefault)
{
  // The two automation members are initialised above because the atomic one has no default; this
  // call then copies the complete set of fields.
  CopyFields(source);
}

CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& source)
{
  if (this != &source)
    CopyFields(source);
  return *this;
}

void CMIDICCSetting::CopyFields(const CMIDICCSetting& source)
{
  // Goes through a plain copy of the fields, so the source's atomics are each loaded once.
  StoreFields(source.GetFields());
  m_automationDefault = source.m_automationDefault;
}

void CMIDICCSetting::SetMIDIEnabled(bool enabled)
{
  StoreSettingField(m_midiEnabled, enabled, m_changedEvent);
}

bool SetMIDICCTypeFromValue(IMIDICCSetting& setting, double value)
{
  // The negated test refuses NaN as well.
  if (!(value >= 0.0 && value < IMIDICCSetting::kTypeCount))
    return false;
  // The fraction is cut off after the range test: 2.9 selects index 2, while -0.5 has been refused
  // instead of becoming 0.
  setting.SetType(static_cast<IMIDICCSetting::EEventTrigger>(static_cast<int32_t>(value)));
  return true;
}

void CMIDICCSetting::SetType(EEventTrigger type)
{
  // Type and number change together but notify once. Going from NRPN number 1000 to CC leaves 127,
  // and going to pitch bend leaves 0.
  const bool typeChanged = m_type.Load() != type;
  m_type = type;
  const int32_t number = std::clamp(m_number.Load(), 0, GetMIDICCNumberLimit(type));
  const bool numberChanged = number != m_number.Load();
  m_number = number;
  if (typeChanged || numberChanged)
    m_changedEvent.Notify();
}

void CMIDICCSetting::SetChannel(int32_t channel)
{
  StoreSettingField(m_channel, channel, m_changedEvent);
}

void CMIDICCSetting::SetNumber(int32_t number)
{
  // Clamped against the current type, so a caller changing both must set the type before the
  // number.
  StoreSettingField(m_number, std::clamp(number, 0, GetMIDICCNumberLimit(m_type.Load())), m_changedEvent);
}

void CMIDICCSetting::SetAutomationEnabled(bool enabled)
{
  StoreSettingField(m_automationEnabled, enabled, m_changedEvent);
}

void CMIDICCSetting::SetCurve(int32_t curve)
{
  StoreSettingField(m_curve, curve, m_changedEvent);
}

void CMIDICCSetting::SetMin(double value)
{
  StoreSettingField(m_min, value, m_changedEvent);
}

void CMIDICCSetting::SetMax(double value)
{
  StoreSettingField(m_max, value, m_changedEvent);
}

bool CMIDICCSetting::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  bool ok = stream.WriteInt("channel", m_channel);
  // Tells DeSerializeFrom which keys to expect: "type" from version 2 on, separate MIDI and
  // automation flags from version 3 on.
  ok = stream.WriteInt("version", kVersion) && ok;
  ok = stream.WriteInt("number", m_number) && ok;
  ok = stream.WriteBool("midiEnabled", m_midiEnabled) && ok;
  ok = stream.WriteBool("automationEnabled", m_automationEnabled) && ok;
  // A curve without a name in the table is left out of the record, not written as a number.
  if (const char* curve = GetMIDICCCurveSavedName(m_curve))
    ok = stream.WriteString("curve", curve) && ok;
  ok = stream.WriteDouble("min", m_min) && ok;
  ok = stream.WriteDouble("max", m_max) && ok;
  if (const char* type = GetMIDICCTypeSavedName(m_type.Load()))
    ok = stream.WriteString("type", type) && ok;
  return ok;
}

void CMIDICCSetting::StoreFields(const SFields& fields)
{
  m_channel = fields.channel;
  m_number = fields.number;
  m_midiEnabled = fields.midiEnabled;
  m_automationEnabled = fields.automationEnabled;
  m_min = fields.min;
  m_max = fields.max;
  m_curve = fields.curve;
  m_type = fields.type;
}

CMIDICCSetting::SFields CMIDICCSetting::GetFields() const
{
  // Each field is loaded by itself, so a set taken during a change can mix old and new values.
  return {m_channel, m_number, m_midiEnabled, m_automationEnabled, m_min, m_max, m_curve, m_type};
}

bool CMIDICCSetting::Differs(const SFields& kept) const
{
  // Compared bit for bit through "==" except that NaN bounds count as kept
  // when both are NaN, so a record read twice does not fire twice.
  const auto sameDouble = [](double a, double b) { return a == b || (a != a && b != b); };
  const SFields now = GetFields();
  return kept.channel != now.channel || kept.number != now.number || kept.midiEnabled != now.midiEnabled ||
         kept.automationEnabled != now.automationEnabled || !sameDouble(kept.min, now.min) ||
         !sameDouble(kept.max, now.max) || kept.type != now.type || kept.curve != now.curve;
}

bool CMIDICCSetting::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // Serves twice: as the start values for keys that cannot be read, and as the reference for the
  // notification.
  const SFields kept = GetFields();
  // Read into a copy and stored field by field at the end: the audio thread
  // reads the fields meanwhile and never sees one of them half read.
  SFields read = kept;
  // An incremental stream is read with the current keys whatever version it gives.
  const bool incremental = stream.IsIncremental();

  // The oldest records have no version: its absence is no failure.
  int version = 0;
  (void)stream.ReadInt("version", version);
  bool ok = ReadMIDIChannel(stream, "channel", read.channel);
  ok = stream.ReadInt("number", read.number) && ok;
  if (version > 2 || incremental)
  {
    ok = stream.ReadBool("midiEnabled", read.midiEnabled) && ok;
    ok = stream.ReadBool("automationEnabled", read.automationEnabled) && ok;
  }
  else
  {
    // Versions up to 2 have one "enabled" flag, which becomes the MIDI flag. Automation then takes
    // the object's default: true for an input setting, false for an output one.
    ok = stream.ReadBool("enabled", read.midiEnabled) && ok;
    read.automationEnabled = m_automationDefault;
  }

  // Unlike the other fields, an unreadable curve falls back to linear and not to the value held
  // before.
  read.curve = kDefaultCurve;
  const int32_t curve = ReadName(stream, "curve", kCurveSavedNames);
  if (curve >= 0)
    read.curve = curve;
  ok = curve >= 0 && ok;

  ok = stream.ReadDouble("min", read.min) && ok;
  ok = stream.ReadDouble("max", read.max) && ok;

  // A record of version 1 or without a version keeps the type this object already had. The number
  // is clamped only after this step, since its limit depends on the type.
  if (version > 1 || incremental)
  {
    const int32_t type = ReadName(stream, "type", kTypeSavedNames);
    if (type >= 0)
      read.type = static_cast<EEventTrigger>(type);
    ok = type >= 0 && ok;
  }

  // The audio thread indexes tables of 128 (and 16384) entries with the
  // number: a stored number outside the type's range is brought into it.
  read.number = std::clamp(read.number, 0, GetMIDICCNumberLimit(read.type));
  StoreFields(read);

  // Compared after the store, so a load that changes nothing stays silent and any other notifies
  // once.
  if (Differs(kept))
    m_changedEvent.Notify();
  return ok;
}

} // namespace Korva::Audio::Plugin

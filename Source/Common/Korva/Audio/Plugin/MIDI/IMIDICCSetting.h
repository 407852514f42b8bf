#pragma once

#include <cstdint>

#include "Korva/Containers/IVector.h"
#include "Korva/Core/Events/IEventProvider.h"

namespace Korva::Serialization {
class IReadDataStream;
}

namespace Korva::Audio::Plugin {

// How one parameter is bound to MIDI: which message drives it (and echoes
// it), over which value range and response curve. Setters that store a
// different value fire the changed event; an equal value changes nothing.
class IMIDICCSetting
{
public:
  enum EEventTrigger : int32_t
  {
    kCC = 0,
    kCC14Bit = 1,
    kNRPN = 2,
    kVelocity = 3,
    kNoteOnOff = 4,
    kNote = 5,
    kPolyTouch = 6,
    kPitchBend = 7,
    kChannelTouch = 8,
  };
  static constexpr int kTypeCount = 9;

  virtual void SetMIDIEnabled(bool enabled) = 0;
  virtual bool IsMIDIEnabled() const = 0;
  virtual EEventTrigger GetType() const = 0;
  // Re-clamps the number to the new type's range.
  virtual void SetType(EEventTrigger type) = 0;
  // 0 any channel, 1 to 16 one channel; stored without checks.
  virtual int32_t GetChannel() const = 0;
  virtual void SetChannel(int32_t channel) = 0;
  virtual int32_t GetNumber() const = 0;
  // A negative number becomes 0, then the number is clamped to the type's range.
  virtual void SetNumber(int32_t number) = 0;
  virtual void SetAutomationEnabled(bool enabled) = 0;
  virtual bool IsAutomationEnabled() const = 0;
  // A response kind (Korva::DataModel::Objects::EResponseKind values 0..12).
  virtual int32_t GetCurve() const = 0;
  virtual void SetCurve(int32_t curve) = 0;
  virtual double GetMin() const = 0;
  virtual void SetMin(double value) = 0;
  virtual double GetMax() const = 0;
  virtual void SetMax(double value) = 0;
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  virtual ~IMIDICCSetting() = default;
};

// Sets the type from a model value: only a number in 0 to 8 (truncated)
// selects a type; anything else (NaN, an infinity, a huge number) is refused
// before it is turned into an integer, and false says so.
bool SetMIDICCTypeFromValue(IMIDICCSetting& setting, double value);

// The largest number a type allows (0 for pitch bend and channel pressure);
// types outside the table allow 0 to 127.
int32_t GetMIDICCNumberLimit(IMIDICCSetting::EEventTrigger type);

// Reads a channel (0 any, 1 to 16) saved under key. A channel outside that
// range indexes past the 16-entry tables of the MIDI handling: it is refused
// like an absent one (false, channel unchanged).
bool ReadMIDIChannel(const Serialization::IReadDataStream& stream, const char* key, int32_t& channel);

// The largest value the type's messages carry: 127 or 16383.
int32_t GetMIDICCValueLimit(IMIDICCSetting::EEventTrigger type);

// The nine display names of the types in value order, separated by ";".
// Built once, on first use, in a text that lives until the process ends.
const char* GetMIDICCTypeNames();

// The saved names ("CC", "CC14Bit" ...; null outside 0..8) and their look-up
// (-1 for an unknown or null name).
const char* GetMIDICCTypeSavedName(int32_t type);
int32_t FindMIDICCTypeSavedName(const char* name);

// The saved names of the 13 response curves ("Log3" ... "Exp3"; null
// outside 0..12) and their look-up (-1 for an unknown or null name).
const char* GetMIDICCCurveSavedName(int32_t curve);
int32_t FindMIDICCCurveSavedName(const char* name);

// For i below the smaller count, target i takes source i's type, channel,
// MIDI enabled flag, automation enabled flag, number, curve, maximum and
// minimum, through its setters (each fires on a change). Extra settings on
// either side are left alone.
void CopyMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& source,
                        Containers::IVector<IMIDICCSetting>& target);

} // namespace Korva::Audio::Plugin

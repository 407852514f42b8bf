/*
 * Converts between parameter values and the integers that MIDI messages carry, and builds the
 * messages. On the way out a value passes through ParamValueToNormalized and
 * NormalizedToMIDIValue, then BuildMIDIMessagePart is called with part 0, 1 and so on until it
 * answers false. On the way in ApplyNRPNDataEntry updates a 14-bit value, and
 * NormalizedToParamValue turns a normalised position back into a parameter value. The functions
 * keep no state between calls.
 */
#include "Korva/Audio/Plugin/MIDI/MIDIParamMapping.h"

#include "Korva/Audio/MIDI/IMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/IFunction.h"

#include <algorithm>

namespace Korva::Audio::Plugin {
namespace {
struct SPositionRange
{
  double low;
  double high;
};

// The setting's limits are parameter values; the mapper turns them into positions, where the curve
// is applied. The low position may lie above the high one. The info must have a position mapper.
SPositionRange GetPositionRange(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting)
{
  const DataModel::Objects::IParamPositionMapper& mapper = *info.GetPositionMapper();
  return {mapper.ValueToPosition(setting.GetMin()), mapper.ValueToPosition(setting.GetMax())};
}

void SetControlChange(MIDI::IMIDIEvent& event, int controller, int value)
{
  event.SetSize(3);
  MIDI::SetMessageType(event, MIDI::kControlChange);
  MIDI::SetControllerNumber(event, controller & 0x7F);
  MIDI::SetControllerValue(event, value & 0x7F);
}

void SetNote(MIDI::IMIDIEvent& event, bool on, int note, int velocity)
{
  event.SetSize(3);
  MIDI::SetMessageType(event, on ? MIDI::kNoteOn : MIDI::kNoteOff);
  MIDI::SetNoteNumber(event, note & 0x7F);
  MIDI::SetNoteVelocity(event, velocity & 0x7F);
}

bool BuildNRPNPart(int32_t number, int32_t value, MIDI::IMIDIEvent& event, int part)
{
  // Controllers 99 and 98 select the number, then 6 and 38 carry the value, high seven bits first.
  // Number 300 with value 1000 gives 2, 44, 7 and 104.
  switch (part)
  {
  case 0: SetControlChange(event, 99, number / 128); return true;
  case 1: SetControlChange(event, 98, number % 128); return true;
  case 2: SetControlChange(event, 6, value / 128); return true;
  case 3: SetControlChange(event, 38, value % 128); return true;
  default: return false;
  }
}
} // namespace

double NormalizedToParamValue(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting, double n)
{
  const Math::IFunction* positionToValue = nullptr;
  const Math::IFunction* valueToPosition = nullptr;
  DataModel::Objects::GetResponseFunctions(setting.GetCurve(), positionToValue, valueToPosition);
  const SPositionRange range = GetPositionRange(info, setting);
  const double shaped = positionToValue->Evaluate(n);
  return info.GetPositionMapper()->PositionToValue(range.low + shaped * (range.high - range.low));
}

double ParamValueToNormalized(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting,
                              double value)
{
  const Math::IFunction* positionToValue = nullptr;
  const Math::IFunction* valueToPosition = nullptr;
  DataModel::Objects::GetResponseFunctions(setting.GetCurve(), positionToValue, valueToPosition);
  const SPositionRange range = GetPositionRange(info, setting);
  double t = info.GetPositionMapper()->ValueToPosition(value) - range.low;
  // Equal limits would divide by zero. With inverted limits both signs cancel: low 0.8, high 0.2
  // and position 0.5 give -0.3 / -0.6 = 0.5.
  if (range.high != range.low)
    t /= range.high - range.low;
  // NaN falls through both limits to 0.
  t = std::min(t, 1.0);
  // The argument order of std::min above matters: it returns its first argument when the
  // comparison fails, so a NaN reaches this test; swapped, it would become 1.
  t = t >= 0.0 ? t : 0.0;
  return valueToPosition->Evaluate(t);
}

int32_t NormalizedToMIDIValue(IMIDICCSetting::EEventTrigger type, double n)
{
  const int32_t width = GetMIDICCValueLimit(type);
  // Adding 0.5 rounds to nearest: 0.5 with width 127 gives 64. The limit keeps n = 1 at 127.
  const double scaled = std::min(n * width + 0.5, static_cast<double>(width));
  // The test also sends a NaN to 0, since converting one to an integer is undefined.
  return scaled > 0.0 ? static_cast<int32_t>(scaled) : 0;
}

bool BuildMIDIMessagePart(const IMIDICCSetting& setting, int32_t value, MIDI::IMIDIEvent& event, int part)
{
  const int32_t number = setting.GetNumber();
  if (setting.GetType() == IMIDICCSetting::kNRPN)
    return BuildNRPNPart(number, value, event, part);
  if (setting.GetType() == IMIDICCSetting::kCC14Bit && part == 1)
  {
    // The low seven bits travel on the controller 32 above the number: number 7 with value 1000
    // sends 7 on controller 7, then 104 on controller 39.
    SetControlChange(event, number + 32, value % 128);
    return true;
  }
  if (part != 0)
    return false;
  switch (setting.GetType())
  {
  case IMIDICCSetting::kCC: SetControlChange(event, number, value); return true;
  case IMIDICCSetting::kCC14Bit: SetControlChange(event, number, value / 128); return true;
  case IMIDICCSetting::kVelocity: SetNote(event, true, number, value); return true;
  // The value only picks on or off, at the middle of 0 to 127; the velocity sent is 127 either
  // way.
  case IMIDICCSetting::kNoteOnOff: SetNote(event, value >= 64, number, 127); return true;
  case IMIDICCSetting::kNote: SetNote(event, value > 0, number, value); return true;
  case IMIDICCSetting::kPolyTouch:
    event.SetSize(3);
    MIDI::SetMessageType(event, MIDI::kPolyPressure);
    MIDI::SetNoteNumber(event, number & 0x7F);
    MIDI::SetPolyPressure(event, value & 0x7F);
    return true;
  case IMIDICCSetting::kPitchBend:
    event.SetSize(3);
    MIDI::SetMessageType(event, MIDI::kPitchBend);
    // The message takes a signed bend, so the centre value 8192 becomes 0 and the range is -8192
    // to 8191.
    MIDI::SetPitchBend(event, (value & 0x3FFF) - 8192);
    return true;
  case IMIDICCSetting::kChannelTouch:
    event.SetSize(2);
    MIDI::SetMessageType(event, MIDI::kChannelPressure);
    MIDI::SetChannelPressure(event, value & 0x7F);
    return true;
  default: return false;
  }
}

int32_t ApplyNRPNDataEntry(int32_t current, int controller, int value)
{
  int32_t msb = current / 128;
  int32_t lsb = current % 128;
  switch (controller)
  {
  case 6: msb = value; break;
  case 38: lsb = value; break;
  case 96:
    lsb += value;
    // One carry is enough for a seven-bit step. From 300 (2 and 44), adding 100 gives 144, so 3
    // and 16, which is 400.
    if (lsb >= 128)
    {
      lsb -= 128;
      ++msb;
    }
    break;
  case 97:
    lsb -= value;
    if (lsb < 0)
    {
      lsb += 128;
      --msb;
    }
    break;
  default: return current;
  }
  // A carry may have pushed the high byte out of range: 16383 plus 1 makes it 128, and the result
  // stays at 16383.
  if (msb > 127)
    return 16383;
  if (msb < 0)
    return 0;
  return msb * 128 + lsb;
}
} // namespace Korva::Audio::Plugin

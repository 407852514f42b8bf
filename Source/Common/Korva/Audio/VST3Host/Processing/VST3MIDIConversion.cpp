/*
 * Translates channel messages between MIDI and VST3 events, one event per call, in either
 * direction. Both converters reset their output first and then branch on the message or event
 * type, so the result may be used only when they return true. MIDI channels count from 1 here and
 * VST3 channels from 0, and 7-bit values map to the range 0 to 1 for notes and poly pressure.
 * Legacy controller events carry the raw 7-bit numbers instead.
 */
#include "Korva/Audio/VST3Host/Processing/VST3MIDIConversion.h"

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"

#include <algorithm>

namespace KorvaExt::VST3Plugin::VST3Utils {
namespace MIDI = Korva::Audio::MIDI;
using Steinberg::Vst::Event;
using Steinberg::Vst::LegacyMIDICCOutEvent;

namespace {
// Gives 0 for a byte the message does not have, so short messages can be read without a size check
// at each use. The mask keeps the result within 0 to 127, which also makes the narrowing casts in
// the callers lossless.
int DataByte(const MIDI::IConstMIDIEvent& event, int index)
{
  return event.GetData() != nullptr && event.GetSize() > index ? event.GetData()[index] & 0x7F : 0;
}

// Fills only the type and the controller fields; bus and sample offset must have been set by the
// caller. Messages with one data byte pass 0 as value2.
void SetLegacy(Event& event, int channel, Steinberg::uint8 controller, int value, int value2)
{
  event.type = Event::kLegacyMIDICCOutEvent;
  event.midiCCOut.channel = static_cast<Steinberg::int8>(channel);
  event.midiCCOut.controlNumber = controller;
  event.midiCCOut.value = static_cast<Steinberg::int8>(value);
  event.midiCCOut.value2 = static_cast<Steinberg::int8>(value2);
}

// Clamps to 0..127, then rounds by adding 0.5 and truncating.
int ToSevenBits(double value)
{
  // 0.5 gives 63.5 and then 64. Clamping comes first, so the largest sum is 127.5, which truncates
  // to 127 and still fits a data byte.
  return static_cast<int>(std::clamp(value * 127.0, 0.0, 127.0) + 0.5);
}

int ClampPitch(int pitch)
{
  return std::clamp(pitch, 0, 127);
}
} // namespace

bool ConvertMIDIToVST3Event(const MIDI::IConstMIDIEvent& midiEvent, Event& vst3Event)
{
  vst3Event = Event{};
  vst3Event.busIndex = 0;
  vst3Event.sampleOffset = static_cast<Steinberg::int32>(midiEvent.GetTime());
  // Channel 1 of the MIDI side becomes 0 in the event.
  const auto channel = static_cast<Steinberg::int16>(MIDI::GetChannel(midiEvent) - 1);
  const int data1 = DataByte(midiEvent, 1);
  const int data2 = DataByte(midiEvent, 2);
  switch (MIDI::GetMessageType(midiEvent))
  {
  case MIDI::kNoteOn:
    // Velocity 0 means note off in MIDI, so such a note on falls through to the next case.
    if (data2 > 0)
    {
      vst3Event.type = Event::kNoteOnEvent;
      // Velocity 127 becomes 1.0 and 64 about 0.504. The -1 says that the note has no id, so a
      // note off is matched by channel and pitch.
      vst3Event.noteOn = {channel, static_cast<Steinberg::int16>(data1), 0.0f, data2 / 127.0f, 0, -1};
      return true;
    }
    [[fallthrough]];
  case MIDI::kNoteOff:
    vst3Event.type = Event::kNoteOffEvent;
    // The type is asked again because a note on of velocity 0 also arrives here; it gets release
    // velocity 0.
    vst3Event.noteOff = {channel, static_cast<Steinberg::int16>(data1),
                         MIDI::GetMessageType(midiEvent) == MIDI::kNoteOff ? data2 / 127.0f : 0.0f, -1, 0.0f};
    return true;
  case MIDI::kPolyPressure:
    vst3Event.type = Event::kPolyPressureEvent;
    vst3Event.polyPressure = {channel, static_cast<Steinberg::int16>(data1), data2 / 127.0f, -1};
    return true;
  case MIDI::kControlChange:
    SetLegacy(vst3Event, channel, static_cast<Steinberg::uint8>(data1), data2, 0);
    return true;
  case MIDI::kProgramChange:
    SetLegacy(vst3Event, channel, Steinberg::Vst::kCtrlProgramChange, data1, 0);
    return true;
  case MIDI::kPitchBend:
    // DataByte would turn a missing high byte into 0 and bend far down, so a short message is
    // refused.
    if (midiEvent.GetSize() < 3)
      return false;
    // The low 7 bits go first and the high 7 bits second: the centre, 8192, is 0 and 64.
    SetLegacy(vst3Event, channel, Steinberg::Vst::kPitchBend, data1, data2);
    return true;
  case MIDI::kChannelPressure:
    SetLegacy(vst3Event, channel, Steinberg::Vst::kAfterTouch, data1, 0);
    return true;
  default:
    return false;
  }
}

bool ConvertVST3EventToMIDI(const Event& vst3Event, MIDI::CMIDIEvent& midiEvent)
{
  midiEvent = MIDI::CMIDIEvent();
  midiEvent.SetTime(vst3Event.sampleOffset);
  // The size is set before the data pointer is taken, so that the bytes written below exist.
  midiEvent.SetSize(3);
  uint8_t* data = midiEvent.GetWritableData();
  // Channels 0 to 15 become 1 to 16; anything outside, such as -1 or 16, becomes channel 1.
  auto channelOf = [](int channel) { return channel >= 0 && channel < 16 ? channel + 1 : 1; };
  auto setStatus = [&](int type, int channel) {
    // Gives the byte its status bit before the type and the channel are put in.
    data[0] = 0x80;
    MIDI::SetMessageType(midiEvent, type);
    MIDI::SetChannel(midiEvent, channelOf(channel));
  };
  switch (vst3Event.type)
  {
  case Event::kNoteOnEvent:
    setStatus(MIDI::kNoteOn, vst3Event.noteOn.channel);
    data[1] = static_cast<uint8_t>(ClampPitch(vst3Event.noteOn.pitch));
    data[2] = static_cast<uint8_t>(ToSevenBits(vst3Event.noteOn.velocity));
    return true;
  case Event::kNoteOffEvent:
    setStatus(MIDI::kNoteOff, vst3Event.noteOff.channel);
    data[1] = static_cast<uint8_t>(ClampPitch(vst3Event.noteOff.pitch));
    data[2] = static_cast<uint8_t>(ToSevenBits(vst3Event.noteOff.velocity));
    return true;
  case Event::kPolyPressureEvent:
    setStatus(MIDI::kPolyPressure, vst3Event.polyPressure.channel);
    data[1] = static_cast<uint8_t>(ClampPitch(vst3Event.polyPressure.pitch));
    data[2] = static_cast<uint8_t>(ToSevenBits(vst3Event.polyPressure.pressure));
    return true;
  case Event::kLegacyMIDICCOutEvent:
  {
    const LegacyMIDICCOutEvent& cc = vst3Event.midiCCOut;
    // The fields are signed 8-bit numbers; the mask brings them back to 0 to 127, so -1 reads as
    // 127.
    const int value = cc.value & 0x7F;
    const int value2 = cc.value2 & 0x7F;
    // Numbers below kAfterTouch are ordinary controllers; those from it on stand for other message
    // types and are told apart in the switch.
    if (cc.controlNumber < Steinberg::Vst::kAfterTouch)
    {
      setStatus(MIDI::kControlChange, cc.channel);
      data[1] = static_cast<uint8_t>(cc.controlNumber);
      data[2] = static_cast<uint8_t>(value);
      return true;
    }
    switch (cc.controlNumber)
    {
    case Steinberg::Vst::kAfterTouch:
      setStatus(MIDI::kChannelPressure, cc.channel);
      data[1] = static_cast<uint8_t>(value);
      return true;
    case Steinberg::Vst::kPitchBend:
      setStatus(MIDI::kPitchBend, cc.channel);
      data[1] = static_cast<uint8_t>(value);
      data[2] = static_cast<uint8_t>(value2);
      return true;
    case Steinberg::Vst::kCtrlProgramChange:
      setStatus(MIDI::kProgramChange, cc.channel);
      data[1] = static_cast<uint8_t>(value);
      return true;
    // Here value is the key and value2 the pressure, both already 7-bit, so the scaling of the
    // poly pressure event above does not apply.
    case Steinberg::Vst::kCtrlPolyPressure:
      setStatus(MIDI::kPolyPressure, cc.channel);
      data[1] = static_cast<uint8_t>(value);
      data[2] = static_cast<uint8_t>(value2);
      return true;
    default:
      return false;
    }
  }
  default:
    return false;
  }
}
} // namespace KorvaExt::VST3Plugin::VST3Utils

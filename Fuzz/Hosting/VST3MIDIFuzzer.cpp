// The MIDI a hosted VST3 plug-in receives and sends: host events turned into
// VST3 events (System Exclusive pieces joined), and VST3 events turned back
// into MIDI. The input is a sequence of events, each a length byte (its low
// 2 bits + 1 bytes follow) and its bytes. Properties: every joined message
// starts with F0, ends with its only F7, and holds no more bytes than came
// in; a channel message converted to VST3 and back is the message again
// (a note on of velocity 0 comes back as a note off); every message the
// reverse conversion makes is well formed.

#include "FuzzCheck.h"

#include <Korva/Audio/MIDI/CMIDIEvent.h>
#include <Korva/Audio/MIDI/MIDIMessage.h>
#include <Korva/Audio/VST3Host/Processing/CVST3EventList.h>
#include <Korva/Audio/VST3Host/Processing/CVST3MIDITarget.h>
#include <Korva/Audio/VST3Host/Processing/VST3MIDIConversion.h>

#include <cstddef>
#include <cstdint>

namespace {
using namespace Korva::Audio;
using KorvaExt::VST3Plugin::VST3Utils::ConvertMIDIToVST3Event;
using KorvaExt::VST3Plugin::VST3Utils::ConvertVST3EventToMIDI;
using KorvaExt::VST3Plugin::VST3Utils::CVST3MIDITarget;
using Steinberg::Vst::Event;

void CheckWellFormed(const MIDI::CMIDIEvent& midi)
{
  const uint8_t* data = midi.GetData();
  KORVA_FUZZ_CHECK(midi.GetSize() == 3);
  KORVA_FUZZ_CHECK(data[0] >= 0x80 && data[0] < 0xF0);
  KORVA_FUZZ_CHECK(data[1] < 0x80 && data[2] < 0x80);
}

// A channel message through VST3 and back.
void CheckRoundTrip(const MIDI::CMIDIEvent& event)
{
  Event converted{};
  if (!ConvertMIDIToVST3Event(event, converted))
    return;
  MIDI::CMIDIEvent back;
  KORVA_FUZZ_CHECK(ConvertVST3EventToMIDI(converted, back));
  CheckWellFormed(back);
  const uint8_t* in = event.GetData();
  const uint8_t* out = back.GetData();
  const int type = MIDI::GetMessageType(event);
  const bool noteOnAsOff = type == MIDI::kNoteOn && (event.GetSize() < 3 || (in[2] & 0x7F) == 0);
  KORVA_FUZZ_CHECK(MIDI::GetChannel(back) == MIDI::GetChannel(event));
  KORVA_FUZZ_CHECK(MIDI::GetMessageType(back) == (noteOnAsOff ? MIDI::kNoteOff : type));
  const int meaningful = (type == MIDI::kProgramChange || type == MIDI::kChannelPressure) ? 2 : 3;
  for (int i = 1; i < meaningful; ++i)
  {
    const int expected = i < event.GetSize() ? in[i] & 0x7F : 0;
    if (!(noteOnAsOff && i == 2))
      KORVA_FUZZ_CHECK(out[i] == expected);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  auto* list = new Korva::Audio::VST3Host::CVST3EventList(4096);
  CVST3MIDITarget target(list);
  size_t bytesIn = 0;
  size_t position = 0;
  int index = 0;
  while (position < size)
  {
    const int length = (data[position] & 3) + 1;
    ++position;
    if (position + static_cast<size_t>(length) > size)
      break;
    MIDI::CMIDIEvent event;
    event.SetSize(length);
    for (int i = 0; i < length; ++i)
      event.GetWritableData()[i] = data[position + static_cast<size_t>(i)];
    event.SetTime(index++);
    position += static_cast<size_t>(length);
    bytesIn += static_cast<size_t>(length);
    if (!MIDI::IsSysExData(event))
      CheckRoundTrip(event);
    const int before = list->getEventCount();
    const bool added = target.AddEvent(event);
    KORVA_FUZZ_CHECK(added == (list->getEventCount() == before + 1));
  }
  size_t bytesOut = 0;
  for (int i = 0; i < list->getEventCount(); ++i)
  {
    const Event& event = list->GetAt(i);
    if (event.type != Event::kDataEvent)
    {
      MIDI::CMIDIEvent back;
      if (ConvertVST3EventToMIDI(event, back))
        CheckWellFormed(back);
      continue;
    }
    const uint32_t length = event.data.size;
    KORVA_FUZZ_CHECK(length >= 2);
    KORVA_FUZZ_CHECK(event.data.bytes[0] == 0xF0 && event.data.bytes[length - 1] == 0xF7);
    for (uint32_t k = 1; k + 1 < length; ++k)
      KORVA_FUZZ_CHECK(event.data.bytes[k] != 0xF7);
    bytesOut += length;
  }
  KORVA_FUZZ_CHECK(bytesOut <= bytesIn);
  target.EndBlock();
  list->release();
  return 0;
}

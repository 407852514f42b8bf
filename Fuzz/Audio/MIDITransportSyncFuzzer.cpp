// Incoming MIDI as the standalone's sync reads it, with every follower and
// controller on: the input is a script of blocks, each a length byte and a
// count byte, then that many events of five bytes (four message bytes as
// PortMidi delivers them, and a time within the block whose top bit marks
// an event carried over from the block before). Each message goes through
// the PortMidi conversions first, which must keep its bytes. Whatever
// arrives, the transport keeps finite values and a positive tempo. The
// first byte switches the followers, record-on-play and whether the tap
// tempo and rewind triggers fire on notes rather than controllers.

#include "FuzzCheck.h"

#include "Korva/Audio/IO/PortMidi/PortMidiEvents.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "KorvaExt/StandAlonePlugin/Engine/CMIDITransportSync.h"
#include "KorvaExt/StandAlonePlugin/Engine/CTransportInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
using namespace Korva::Audio;

// The event PortMidi's message becomes; the message written back from it
// holds the same bytes up to the event's size.
MIDI::CMIDIEvent Convert(const uint8_t* bytes)
{
  PmEvent read{};
  read.message = static_cast<PmMessage>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                        (static_cast<uint32_t>(bytes[3]) << 24));
  MIDI::CMIDIEvent event;
  MIDIIO::ReadPortMidiEvent(read, event);
  KORVA_FUZZ_CHECK(event.GetSize() == 3 || event.GetSize() == 4);
  PmEvent written{};
  KORVA_FUZZ_CHECK(MIDIIO::WritePortMidiEvent(event, written));
  const uint32_t mask = event.GetSize() == 4 ? 0xFFFFFFFFu : 0x00FFFFFFu;
  KORVA_FUZZ_CHECK((static_cast<uint32_t>(written.message) & mask) == (static_cast<uint32_t>(read.message) & mask));
  return event;
}

void CheckTransport(const KorvaExt::StandAlonePlugin::CTransportInfo& transport)
{
  KORVA_FUZZ_CHECK(std::isfinite(transport.tempo) && transport.tempo > 0.0);
  KORVA_FUZZ_CHECK(std::isfinite(transport.beatPosition));
  KORVA_FUZZ_CHECK(std::isfinite(transport.GetQuarterNotePosition()));
  KORVA_FUZZ_CHECK(std::isfinite(transport.GetBarStartPosition()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Plugin::CMIDIActionTriggerSetting tap;
  Plugin::CMIDIActionTriggerSetting rewind;
  Plugin::CMIDICCSetting play;
  Plugin::CMIDICCSetting record;
  int number = 1;
  // The first byte's bits 3 and 4 make the triggers fire on notes.
  const uint8_t kinds = size > 0 ? data[0] : 0;
  for (auto* trigger : {&tap, &rewind})
  {
    trigger->SetMIDIEnabled(true);
    trigger->SetNumber(number);
    if ((kinds & (1 << (2 + number))) != 0)
      trigger->SetType(Plugin::IMIDIActionTriggerSetting::kNoteOn);
    ++number;
  }
  for (auto* control : {&play, &record})
  {
    control->SetMIDIEnabled(true);
    control->SetNumber(number++);
    control->SetMin(0.0);
    control->SetMax(1.0);
  }
  KorvaExt::StandAlonePlugin::SMIDISyncSettings settings;
  settings.tapTempo = &tap;
  settings.rewind = &rewind;
  settings.playControl = &play;
  settings.recordControl = &record;
  settings.mtcFollow = size > 0 && (data[0] & 1) != 0;
  settings.clockFollow = size > 0 && (data[0] & 2) != 0;
  settings.recordOnPlay = size > 0 && (data[0] & 4) != 0;
  settings.sampleRate = 48000.0;
  KorvaExt::StandAlonePlugin::CTransportInfo transport;
  transport.sampleRate = 48000.0;
  KorvaExt::StandAlonePlugin::CMIDITransportSync sync;
  MIDI::CBufferMIDITarget events(256);
  double blockTime = 0.0;
  size_t at = size > 0 ? 1 : 0;
  while (at + 2 <= size)
  {
    const int frames = 1 + data[at] * 4;
    int count = data[at + 1];
    at += 2;
    events.Clear();
    for (; count > 0 && at + 5 <= size; --count, at += 5)
    {
      MIDI::CMIDIEvent event = Convert(data + at);
      // Times in the block, sorted as the I/O callback hands them over.
      event.SetTime(std::min<double>(data[at + 4] & 0x7F, frames - 1));
      event.SetPort((data[at + 4] & 0x80) != 0 ? -2 : -1);
      events.AddEvent(event);
    }
    events.SortEvents();
    sync.ProcessInput(transport, settings, blockTime, events.GetEvents(), frames);
    CheckTransport(transport);
    // Without the followers only taps move the tempo: gaps between 0.1 s
    // and 4 s give 15 to 600 beats per minute.
    if (!settings.mtcFollow && !settings.clockFollow)
      KORVA_FUZZ_CHECK(transport.tempo == 120.0 || (transport.tempo >= 15.0 && transport.tempo <= 600.0));
    transport.Advance(frames);
    blockTime += frames / 48000.0;
  }
  return 0;
}

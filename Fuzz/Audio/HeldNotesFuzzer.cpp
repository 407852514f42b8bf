// What is left down after any run of MIDI messages, as the standalone's
// inputs and the grid's rows follow it: every four bytes are one message
// (its size, 1 to 4, then three bytes). The releases must be exactly what an
// independent model of the keys and pedals holds: a note off of velocity 0
// for each held note (channel by channel, note by note), then a sustain of 0
// for each pedal down, all at the time asked; after them nothing is held.

#include "FuzzCheck.h"

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CHeldNotes.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace Korva::Audio::MIDI;

// The keys and pedals down, kept as sets; channels 1 to 16.
struct SModel
{
  std::set<std::pair<int, int>> notes;
  std::set<int> pedals;

  void Follow(int size, uint8_t status, uint8_t first, uint8_t second)
  {
    if (size < 3 || status < 0x80 || status >= 0xF0)
      return;
    const int channel = (status & 0x0F) + 1;
    const int kind = status >> 4;
    const int number = first & 0x7F;
    const int value = second & 0x7F;
    if (kind == 0x9 && value > 0)
      notes.insert({channel, number});
    else if (kind == 0x9 || kind == 0x8)
      notes.erase({channel, number});
    else if (kind == 0xB && number == 64)
      value >= 64 ? (void)pedals.insert(channel) : (void)pedals.erase(channel);
    else if (kind == 0xB && (number == 123 || number == 120))
      for (int note = 0; note < 128; ++note)
        notes.erase({channel, note});
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CHeldNotes held;
  SModel model;
  for (size_t offset = 0; offset + 4 <= size; offset += 4)
  {
    const int length = data[offset] % 4 + 1;
    CMIDIEvent event;
    event.SetSize(length);
    for (int index = 0; index < 3; ++index)
      event.GetWritableData()[index] = data[offset + 1 + static_cast<size_t>(index)];
    held.Note(event);
    model.Follow(length, data[offset + 1], data[offset + 2], data[offset + 3]);
  }
  KORVA_FUZZ_CHECK(held.IsEmpty() == (model.notes.empty() && model.pedals.empty()));

  CBufferMIDITarget released(CHeldNotes::kChannels * (CHeldNotes::kNotes + 1));
  KORVA_FUZZ_CHECK(held.ReleaseAll(released, 3.0));
  std::vector<std::vector<int>> expected;
  for (const auto& [channel, note] : model.notes)
    expected.push_back({0x80 | (channel - 1), note, 0});
  for (const int channel : model.pedals)
    expected.push_back({0xB0 | (channel - 1), 64, 0});
  const auto& events = released.GetEvents();
  KORVA_FUZZ_CHECK(events.GetCount() == static_cast<int>(expected.size()));
  for (int index = 0; index < events.GetCount(); ++index)
  {
    const IConstMIDIEvent& event = *events.GetAt(index);
    const uint8_t* bytes = event.GetData();
    KORVA_FUZZ_CHECK(event.GetSize() == 3 && event.GetTime() == 3.0);
    KORVA_FUZZ_CHECK((std::vector<int>{bytes[0], bytes[1], bytes[2]}) == expected[static_cast<size_t>(index)]);
  }
  KORVA_FUZZ_CHECK(held.IsEmpty());
  return 0;
}

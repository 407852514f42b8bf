// The MIDI a VST2 host hands the effect (effProcessEvents): records of any
// type, short messages and System Exclusive dumps of any length, null
// entries. The input is a sequence of events, each a type byte (bit 0:
// SysEx, bit 1: a null entry, bit 2: a null dump), a delta byte, a length
// byte and that many bytes of the dump (short messages take 3). Property:
// the store holds exactly what a replay of the events in order gives. A
// short message is kept while there is room, else handed to the sink; a
// dump is kept whole, as pieces of 1 to 4 bytes at its event's time, only
// when all of them fit, else none of it; and every event not kept is
// counted as dropped once.

#include "FuzzCheck.h"

#include <KorvaExt/VSTPlugin/CVSTEventsReader.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
using KorvaExt::VSTPlugin::CVSTEventsReader;

class CCountingSink : public KorvaExt::VSTPlugin::IVSTShortMessageSink
{
public:
  void OnShortMessage(const Korva::Audio::MIDI::CMIDIEvent& event) override
  {
    KORVA_FUZZ_CHECK(event.GetSize() == 3);
    ++count;
  }
  int count = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<VST2::VstMidiEvent> shorts;
  std::vector<VST2::VstMidiSysexEvent> dumps;
  std::vector<std::vector<char>> dumpBytes;
  std::vector<int> order; // >= 0 short index, < 0 -(dump index) - 1, or null
  std::vector<bool> isNull;
  shorts.reserve(size);
  dumps.reserve(size);
  dumpBytes.reserve(size);
  size_t at = 0;
  while (at + 3 <= size)
  {
    const uint8_t type = data[at];
    const int delta = data[at + 1];
    size_t length = data[at + 2];
    at += 3;
    length = std::min(length, size - at);
    if ((type & 2) != 0)
    {
      order.push_back(0);
      isNull.push_back(true);
      continue;
    }
    if ((type & 1) != 0)
    {
      dumpBytes.emplace_back(data + at, data + at + length);
      VST2::VstMidiSysexEvent event{};
      event.type = VST2::kVstSysExType;
      event.deltaFrames = delta;
      event.dumpBytes = static_cast<int32_t>(length);
      event.sysexDump = (type & 4) != 0 ? nullptr : dumpBytes.back().data();
      dumps.push_back(event);
      order.push_back(-static_cast<int>(dumps.size()));
    }
    else
    {
      VST2::VstMidiEvent event{};
      event.type = VST2::kVstMidiType;
      event.deltaFrames = delta;
      for (size_t i = 0; i < 3 && i < length; ++i)
        event.midiData[i] = static_cast<char>(data[at + i]);
      shorts.push_back(event);
      order.push_back(static_cast<int>(shorts.size()) - 1);
    }
    isNull.push_back(false);
    at += length;
  }
  std::vector<char> block(sizeof(VST2::VstEvents) + order.size() * sizeof(void*), 0);
  auto* events = reinterpret_cast<VST2::VstEvents*>(block.data());
  events->numEvents = static_cast<int32_t>(order.size());
  for (size_t i = 0; i < order.size(); ++i)
  {
    VST2::VstEvent* event = nullptr;
    if (!isNull[i])
      event = order[i] >= 0 ? reinterpret_cast<VST2::VstEvent*>(&shorts[static_cast<size_t>(order[i])])
                            : reinterpret_cast<VST2::VstEvent*>(&dumps[static_cast<size_t>(-order[i] - 1)]);
    VST2::EventList(*events)[i] = event;
  }

  CVSTEventsReader reader;
  CCountingSink sink;
  reader.Read(events, &sink);

  // What the store must hold, replayed from the host's events in order: a
  // short message while there is room (else it goes to the sink), a dump
  // only when all its pieces of up to 4 bytes fit (else none of it).
  const int capacity = reader.GetCapacity();
  std::vector<Korva::Audio::MIDI::CMIDIEvent> expected;
  int sunk = 0;
  int64_t dropped = 0;
  for (size_t i = 0; i < order.size(); ++i)
  {
    if (isNull[i])
      continue;
    if (order[i] >= 0)
    {
      const VST2::VstMidiEvent& message = shorts[static_cast<size_t>(order[i])];
      if (static_cast<int>(expected.size()) >= capacity)
      {
        ++sunk;
        ++dropped;
        continue;
      }
      Korva::Audio::MIDI::CMIDIEvent event;
      std::memcpy(event.GetWritableData(), message.midiData, 3);
      event.SetSize(3);
      event.SetTime(message.deltaFrames);
      expected.push_back(event);
      continue;
    }
    const VST2::VstMidiSysexEvent& dump = dumps[static_cast<size_t>(-order[i] - 1)];
    if (dump.sysexDump == nullptr || dump.dumpBytes <= 0)
      continue;
    const int pieces = (dump.dumpBytes + 3) / 4;
    if (static_cast<int>(expected.size()) + pieces > capacity)
    {
      ++dropped;
      continue;
    }
    for (int32_t offset = 0; offset < dump.dumpBytes; offset += 4)
    {
      Korva::Audio::MIDI::CMIDIEvent piece;
      const int32_t count = std::min<int32_t>(4, dump.dumpBytes - offset);
      std::memcpy(piece.GetWritableData(), dump.sysexDump + offset, static_cast<size_t>(count));
      piece.SetSize(count);
      piece.SetTime(dump.deltaFrames);
      expected.push_back(piece);
    }
  }

  const auto& stored = reader.GetEvents();
  KORVA_FUZZ_CHECK(stored.GetSize() == static_cast<int>(expected.size()));
  for (int i = 0; i < stored.GetSize(); ++i)
  {
    const auto& got = stored[i];
    const auto& want = expected[static_cast<size_t>(i)];
    KORVA_FUZZ_CHECK(got.GetSize() == want.GetSize());
    KORVA_FUZZ_CHECK(got.GetTime() == want.GetTime());
    KORVA_FUZZ_CHECK(std::memcmp(got.GetData(), want.GetData(), static_cast<size_t>(want.GetSize())) == 0);
  }
  KORVA_FUZZ_CHECK(sink.count == sunk);
  KORVA_FUZZ_CHECK(reader.GetDroppedCount() == dropped);
  return 0;
}

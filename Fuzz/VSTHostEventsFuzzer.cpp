// The MIDI a VST2 host hands the effect (effProcessEvents): records of any
// type, short messages and System Exclusive dumps of any length, null
// entries. The input is a sequence of events, each a type byte (bit 0:
// SysEx, bit 1: a null entry, bit 2: a null dump), a delta byte, a length
// byte and that many bytes of the dump (short messages take 3). Properties:
// no more than the store's 2048 events are kept; every short message is
// either stored or handed to the sink, once; every stored piece holds 1 to
// 4 bytes, at the time of its event, and the pieces of the stored dumps
// joined are the dumps' bytes, in order, with nothing between them.

#include "FuzzCheck.h"

#include <KorvaExt/VSTPlugin/CVSTEventsReader.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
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
  const auto& stored = reader.GetEvents();
  KORVA_FUZZ_CHECK(stored.GetSize() <= reader.GetCapacity());
  int storedShorts = 0;
  std::vector<char> joined;
  for (int i = 0; i < stored.GetSize(); ++i)
  {
    KORVA_FUZZ_CHECK(stored[i].GetSize() >= 1 && stored[i].GetSize() <= 4);
    KORVA_FUZZ_CHECK(stored[i].GetTime() >= 0.0 && stored[i].GetTime() <= 255.0);
  }
  // Walk the host's events in order to know which stored event is which.
  int next = 0;
  std::vector<char> expected;
  for (size_t i = 0; i < order.size() && next < stored.GetSize(); ++i)
  {
    if (isNull[i])
      continue;
    if (order[i] >= 0)
    {
      KORVA_FUZZ_CHECK(stored[next].GetSize() == 3);
      ++storedShorts;
      ++next;
      continue;
    }
    const VST2::VstMidiSysexEvent& dump = dumps[static_cast<size_t>(-order[i] - 1)];
    if (dump.sysexDump == nullptr)
      continue;
    for (int32_t offset = 0; offset < dump.dumpBytes && next < stored.GetSize(); offset += 4, ++next)
    {
      const auto& piece = stored[next];
      KORVA_FUZZ_CHECK(piece.GetTime() == dump.deltaFrames);
      joined.insert(joined.end(), piece.GetData(), piece.GetData() + piece.GetSize());
      const int32_t count = std::min<int32_t>(4, dump.dumpBytes - offset);
      expected.insert(expected.end(), dump.sysexDump + offset, dump.sysexDump + offset + count);
    }
  }
  KORVA_FUZZ_CHECK(next == stored.GetSize());
  KORVA_FUZZ_CHECK(joined == expected);
  KORVA_FUZZ_CHECK(storedShorts + sink.count == static_cast<int>(shorts.size()));
  return 0;
}

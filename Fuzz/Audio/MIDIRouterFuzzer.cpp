// The MIDI router over any routing table the editor can build and any events
// the nodes and the main input hold: one block of eight slots, each reading
// its input and writing it back with a marker of its own through its output.
// Every slot's input must be what an independent model of the connections
// gives (the same events, in time order, within the block; one event once,
// however many channel routes bring it; a copy when the slot also writes the
// node it reads), and every node must receive exactly what the slots routed
// to it wrote, once per slot.

#include "FuzzCheck.h"

#include "Korva/Audio/MIDI/CMIDIRouter.h"
#include "Korva/Audio/MIDI/CMIDIRouterPort.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace Korva::Audio::MIDI;
using Connection = CMIDIRoutingTable::MIDIConnection;
using Key = std::tuple<double, int, int, int>;

constexpr int kSlots = 8;

class CReader
{
public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_offset = 0;
};

CMIDIEvent ReadEvent(CReader& reader)
{
  static const uint8_t kStatus[] = {0x90, 0x93, 0x84, 0xB4, 0xF0, 0x01, 0xF7, 0xF8, 0xF2, 0xF1, 0xFE, 0xE2};
  CMIDIEvent event;
  event.GetWritableData()[0] = kStatus[reader.Byte() % sizeof(kStatus)];
  event.GetWritableData()[1] = reader.Byte() & 0x7F;
  event.SetTime(static_cast<double>(reader.Byte()) - 16.0);
  return event;
}

Key KeyOf(const IConstMIDIEvent& event)
{
  return {event.GetTime(), event.GetData()[0], event.GetData()[1], event.GetSize()};
}

std::vector<Key> Keys(const std::vector<CMIDIEvent>& events)
{
  std::vector<Key> keys;
  for (const CMIDIEvent& event : events)
    keys.push_back(KeyOf(event));
  return keys;
}

bool IsChannelMessage(const IConstMIDIEvent& event)
{
  const uint8_t status = event.GetData()[0];
  return status >= 0x80 && status < 0xF0;
}

// Which events of one source a slot takes: all of them, or those of the
// listed channels plus every event without a channel.
struct SAllowed
{
  bool all = false;
  bool any = false;
  std::set<int> channels;
  bool Passes(const IConstMIDIEvent& event) const
  {
    if (all)
      return true;
    return IsChannelMessage(event) ? channels.count(GetChannel(event)) != 0 : any;
  }
};

std::vector<CMIDIEvent> StableByTime(std::vector<CMIDIEvent> events)
{
  std::stable_sort(events.begin(), events.end(),
                   [](const CMIDIEvent& a, const CMIDIEvent& b) { return a.GetTime() < b.GetTime(); });
  return events;
}

std::vector<Key> SortedKeys(std::vector<Key> keys)
{
  std::sort(keys.begin(), keys.end());
  return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CReader reader(data, size);
  const int nodeCount = 1 + reader.Byte() % 20;
  const int blockLength = 1 + reader.Byte();
  const bool withMain = (reader.Byte() & 1) != 0;

  CMIDIRoutingTable table;
  const int connections = reader.Byte() % 40;
  for (int index = 0; index < connections; ++index)
  {
    const int sourceType = reader.Byte() % 3;
    const int sourceIndex = reader.Byte() % 24;
    const int destinationType = reader.Byte() % 3;
    const int destinationIndex = reader.Byte() % 24;
    const int channel = reader.Byte() % 19;
    (void)table.AddConnection(Connection(sourceType, sourceIndex, destinationType, destinationIndex, channel));
  }

  CMIDIRouter router(nodeCount, CMIDIRouter::ENodeLocks::kNone);
  router.SetRoutingTable(&table);
  std::vector<std::vector<CMIDIEvent>> model(static_cast<size_t>(nodeCount));
  for (int node = 0; node < nodeCount; ++node)
  {
    const int count = reader.Byte() % 12;
    for (int index = 0; index < count; ++index)
    {
      const CMIDIEvent event = ReadEvent(reader);
      KORVA_FUZZ_CHECK(router.GetNode(node).AddEvent(event));
      model[size_t(node)].push_back(event);
    }
  }
  CBufferMIDITarget mainInput(64);
  std::vector<CMIDIEvent> mainModel;
  const int mainCount = reader.Byte() % 12;
  for (int index = 0; index < mainCount; ++index)
  {
    const CMIDIEvent event = ReadEvent(reader);
    mainInput.AddEvent(event);
    mainModel.push_back(event);
  }
  mainInput.SortEvents();
  mainModel = StableByTime(mainModel);

  CMIDIRouterPort port(&router);
  for (int slot = 0; slot < kSlots; ++slot)
  {
    // The model: the input routes of this slot by source, in table order.
    std::vector<std::pair<int, SAllowed>> sources;
    std::vector<int> outputs;
    int inputs = 0;
    bool direct = false;
    for (const Connection& connection : table.GetConnections())
    {
      if (connection.sourceType == 0 && connection.destinationType == 1 && connection.destinationIndex == slot &&
          connection.sourceIndex < nodeCount)
      {
        if (inputs == 0)
          direct = connection.channel == 0;
        ++inputs;
        if (sources.empty() || sources.back().first != connection.sourceIndex)
          sources.push_back({connection.sourceIndex, {}});
        SAllowed& allowed = sources.back().second;
        allowed.all |= connection.channel == 0;
        allowed.any = true;
        allowed.channels.insert(connection.channel);
      }
      if (connection.sourceType == 1 && connection.sourceIndex == slot && connection.destinationType == 0 &&
          connection.destinationIndex < nodeCount &&
          std::find(outputs.begin(), outputs.end(), connection.destinationIndex) == outputs.end())
        outputs.push_back(connection.destinationIndex);
    }

    CMIDIRouterPort::SlotMIDI midi;
    port.PrepareSlot(slot, withMain ? &mainInput.GetEvents() : nullptr, blockLength, midi);
    KORVA_FUZZ_CHECK(midi.queue == nullptr);
    KORVA_FUZZ_CHECK((midi.output != nullptr) == !outputs.empty());

    std::vector<CMIDIEvent> read;
    if (midi.input != nullptr)
      for (int index = 0; index < midi.input->GetCount(); ++index)
        read.emplace_back(*midi.input->GetAt(index));
    if (inputs == 0)
      KORVA_FUZZ_CHECK(midi.input == nullptr);
    else if (inputs == 1 && direct &&
             (sources[0].first == 0 || std::find(outputs.begin(), outputs.end(), sources[0].first) == outputs.end()))
    {
      // Handed over as it is: the main input whole, a node cut at the block
      // end.
      const int node = sources[0].first;
      if (node == 0)
        KORVA_FUZZ_CHECK(midi.input == (withMain ? &mainInput.GetEvents() : nullptr));
      else
      {
        KORVA_FUZZ_CHECK(midi.input == &router.GetNode(node).GetEvents());
        std::vector<CMIDIEvent> expected;
        for (const CMIDIEvent& event : StableByTime(model[size_t(node)]))
          if (event.GetTime() < blockLength)
            expected.push_back(event);
        KORVA_FUZZ_CHECK(Keys(read) == Keys(expected));
      }
    }
    else
    {
      std::vector<Key> expected;
      for (size_t source = 0; source < sources.size(); ++source)
      {
        const auto& [node, allowed] = sources[source];
        // A leading route from node 0 on all channels without a main input
        // brings nothing.
        if (source == 0 && direct && node == 0 && !withMain)
          continue;
        const std::vector<CMIDIEvent>& events = node == 0 && withMain ? mainModel : model[size_t(node)];
        for (const CMIDIEvent& event : events)
          if (allowed.Passes(event) && event.GetTime() >= 0.0 && event.GetTime() < blockLength)
            expected.push_back(KeyOf(event));
      }
      KORVA_FUZZ_CHECK(midi.input != nullptr);
      for (size_t index = 1; index < read.size(); ++index)
        KORVA_FUZZ_CHECK(read[index - 1].GetTime() <= read[index].GetTime());
      KORVA_FUZZ_CHECK(SortedKeys(Keys(read)) == SortedKeys(expected));
    }

    // The slot writes its input back and a marker of its own.
    if (midi.output == nullptr)
      continue;
    CMIDIEvent marker;
    marker.GetWritableData()[0] = 0xF3;
    marker.GetWritableData()[1] = static_cast<uint8_t>(slot);
    marker.SetTime(slot);
    KORVA_FUZZ_CHECK(midi.output->AddEvent(marker));
    if (midi.input != nullptr)
      KORVA_FUZZ_CHECK(midi.output->AddEvents(*midi.input));
    for (int node : outputs)
    {
      model[size_t(node)].push_back(marker);
      model[size_t(node)].insert(model[size_t(node)].end(), read.begin(), read.end());
    }
  }

  for (int node = 0; node < nodeCount; ++node)
  {
    CBufferMIDITarget& buffer = router.GetNode(node);
    std::vector<CMIDIEvent> stored;
    for (int index = 0; index < buffer.GetStoredCount(); ++index)
      stored.emplace_back(*buffer.GetWritableEvents().GetAt(index));
    KORVA_FUZZ_CHECK(SortedKeys(Keys(stored)) == SortedKeys(Keys(model[size_t(node)])));
  }
  CBufferMIDITarget output(64);
  KORVA_FUZZ_CHECK(router.ReadNodeEvents(&output, 0));
  KORVA_FUZZ_CHECK(output.GetStoredCount() <= router.GetNode(0).GetStoredCount());
  for (int index = 1; index < output.GetStoredCount(); ++index)
    KORVA_FUZZ_CHECK(output.GetEvents().GetAt(index - 1)->GetTime() <= output.GetEvents().GetAt(index)->GetTime());
  router.ClearNodes();
  for (int node = 0; node < nodeCount; ++node)
    KORVA_FUZZ_CHECK(router.GetNode(node).GetStoredCount() == 0);
  return 0;
}

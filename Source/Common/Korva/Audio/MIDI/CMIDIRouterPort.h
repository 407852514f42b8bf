#pragma once

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIRouter.h"
#include "Korva/Audio/MIDI/CMIDISlotRoutes.h"
#include "Korva/Audio/MIDI/CMIDITargetMux.h"

namespace Korva::Audio::MIDI {

// Prepares one slot's MIDI for a block from its router's table, looking only
// at that slot's routes (CMIDISlotRoutes): the slot's input is what the nodes
// routed to it hold (node 0 standing for the chain's main input when one is
// given), its output a mux over the nodes it is routed to. A slot with no
// routes costs one search of the table. One input on all channels is handed over as the node's own view, with
// no copy; several inputs, or a channel filter, are merged into the port's
// buffer in time order. A port belongs to one thread at a time; each thread
// that runs slots has its own. Nothing is allocated per block while a merge
// holds no more events than the port's capacity, and what does not fit is
// dropped (and counted), never made room for.
class CMIDIRouterPort
{
public:
  // mergeCapacity: the events the merge buffer has room for (0 for an owner
  // that calls Reserve once it knows its block size).
  explicit CMIDIRouterPort(CMIDIRouter* router, int mergeCapacity = CMIDIRouter::kNodeCapacity);
  CMIDIRouterPort(const CMIDIRouterPort&) = delete;
  CMIDIRouterPort& operator=(const CMIDIRouterPort&) = delete;

  // The MIDI of one slot's block, as a driver copies it into the block's
  // record: its input (each event timed by its sample offset in the block),
  // its output and its second output (the queue).
  struct SlotMIDI
  {
    const Containers::IConstVector<IConstMIDIEvent>* input = nullptr;
    IMIDITarget* output = nullptr;
    IMIDITarget* queue = nullptr;
  };

  // Sets the MIDI input and output of slot for a block of samplesCount
  // samples (none without a table, or when nothing is routed), and its second
  // MIDI output to none. The input and output stay valid until the next
  // PrepareSlot of this port or ClearNodes.
  // Inline for the slots most blocks have (no routes, or the product's
  // default route that reads the main input as it is), once the port has
  // looked at their routes: what it found is kept per slot for as long as the
  // table's routes and the router's nodes stay the same.
  void PrepareSlot(int slot, const Containers::IConstVector<IConstMIDIEvent>* mainInput, int samplesCount,
                   SlotMIDI& midi)
  {
    if (!m_holdsSlotMIDI && slot >= 0 && slot < kCachedSlots && IsCacheCurrent() &&
        TakeKnownRoad(slot, mainInput, midi))
      return;
    PrepareSlotAndNote(slot, mainInput, samplesCount, midi);
  }
  // Makes room for events in the merge buffer (never less than it has);
  // allocates, so it belongs with the preparation. A merge past the room
  // drops the latest events and counts them: a block never allocates.
  void Reserve(int events) { m_merge.Reserve(events); }
  // The events merges dropped for want of room since construction; any
  // thread.
  std::int64_t GetDroppedEventsCount() const { return m_merge.GetDroppedCount(); }
  // For a chain of slots run one after the other in a block, while nothing
  // changes the table or the nodes (both change only between blocks):
  // whether the roads the port keeps are those of the routes of the moment,
  // asked once for the whole chain. A road found anew within the chain
  // keeps them so.
  bool HasCurrentRoads() const { return IsCacheCurrent(); }
  // PrepareSlot with HasCurrentRoads as the chain found it: the same MIDI,
  // without asking the router again for every slot.
  void PrepareChainSlot(int slot, bool roadsCurrent, const Containers::IConstVector<IConstMIDIEvent>* mainInput,
                        int samplesCount, SlotMIDI& midi)
  {
    if (roadsCurrent && !m_holdsSlotMIDI && slot >= 0 && slot < kCachedSlots && TakeKnownRoad(slot, mainInput, midi))
      return;
    PrepareSlotAndNote(slot, mainInput, samplesCount, midi);
  }

  CMIDIRouter* GetRouter() const { return m_router; }

private:
  using EventVector = Containers::IConstVector<IConstMIDIEvent>;

  // What a slot's routes come to, as last found (kUnknown: not looked at
  // since the routes or the nodes changed).
  enum class ESlotRoad : uint8_t
  {
    kUnknown = 0,
    kNothing,
    kMainInput,
    kRouted
  };
  // Slot numbers the port keeps roads for; larger ones are looked up every
  // block.
  static constexpr int kCachedSlots = 128;
  // The routes the roads were found in: the table's stamp (0 for none or
  // an empty table) and the router's node count.
  struct SCacheKey
  {
    std::uint64_t stamp = 0;
    int nodes = -1;
    bool operator==(const SCacheKey&) const = default;
  };
  SCacheKey GetCurrentKey() const;
  bool IsCacheCurrent() const { return GetCurrentKey() == m_cacheKey; }
  // The slot's MIDI from its kept road, when that road needs no look at the
  // table (nothing routed, or the main input as it is); false otherwise.
  // The caller checked the slot number and that the roads are current.
  bool TakeKnownRoad(int slot, const Containers::IConstVector<IConstMIDIEvent>* mainInput, SlotMIDI& midi) const
  {
    const ESlotRoad road = m_roads[slot];
    if (road != ESlotRoad::kNothing && road != ESlotRoad::kMainInput)
      return false;
    midi.input = road == ESlotRoad::kMainInput ? mainInput : nullptr;
    midi.output = nullptr;
    midi.queue = nullptr;
    return true;
  }
  void PrepareSlotAndNote(int slot, const EventVector* mainInput, int samplesCount, SlotMIDI& midi);
  ESlotRoad PrepareSlotRoutes(int slot, const EventVector* mainInput, int samplesCount, SlotMIDI& midi);

  // Channels of one source node already merged into this slot's input: a
  // table may route a node on several channels (or, once loaded from a file,
  // twice), and each event must still arrive once.
  struct SSourceChannels
  {
    int node = -1;
    bool all = false;
    bool channelless = false;
    uint32_t channels = 0;
  };

  // The inputs of one slot taken so far.
  struct SInputs
  {
    int count = 0;
    // The first input was handed over as it is; a second one copies it
    // into the merge buffer first.
    bool directPending = false;
    SSourceChannels taken;
  };

  // The product's default route, one node on all channels into a slot that
  // writes nothing: the node's view, which is where the general road
  // arrives. False (nothing taken) for any other routes.
  bool TakeOnlyInput(const CMIDISlotRoutes& table, const CMIDISlotRoutes::SSlot& routes, const EventVector* mainInput,
                     double blockLength, SlotMIDI& midi);
  void ClearSlotMIDI();
  // Any routes but the default one.
  void PrepareRoutedSlot(const CMIDISlotRoutes& table, const CMIDISlotRoutes::SSlot& routes,
                         const EventVector* mainInput, int samplesCount, SlotMIDI& midi);
  void TakeRoutes(const CMIDISlotRoutes& table, const CMIDISlotRoutes::SSlot& routes, const EventVector* mainInput,
                  double blockLength, SInputs& inputs, SlotMIDI& midi);
  // The input as the slot reads it: a copy when the slot writes the node it
  // reads, and a merge sorted and cut to the block.
  void SettleInput(const SInputs& inputs, const EventVector* mainInput, double blockLength, SlotMIDI& midi);
  void TakeInput(int node, int channel, const EventVector* mainInput, double blockLength, SInputs& inputs,
                 SlotMIDI& midi);
  void TakeOutput(int node, SlotMIDI& midi);
  // The node's events before the block end, whatever limit it was left with.
  const EventVector& ReadNodeBlock(int node, double blockLength);
  void MergeSource(const EventVector& source, int channel, SSourceChannels& taken);

  CMIDIRouter* m_router;
  CMIDITargetMux m_output;
  CBufferMIDITarget m_merge;
  // Whether the last slot's routes may have left targets in the mux or
  // events in the merge.
  bool m_holdsSlotMIDI = false;
  // The roads found under m_cacheKey; like the rest of the port, read and
  // written only by the thread the port belongs to.
  SCacheKey m_cacheKey;
  ESlotRoad m_roads[kCachedSlots] = {};
};

inline CMIDIRouterPort::SCacheKey CMIDIRouterPort::GetCurrentKey() const
{
  if (m_router == nullptr)
    return {0, -1};
  const CMIDIRoutingTable* table = m_router->GetRoutingTable();
  return {table != nullptr ? table->GetSlotRoutes().GetStamp() : 0, m_router->GetNodeCount()};
}

} // namespace Korva::Audio::MIDI

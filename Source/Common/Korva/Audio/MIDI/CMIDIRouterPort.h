#pragma once

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDISlotRoutes.h"
#include "Korva/Audio/MIDI/CMIDITargetMux.h"

namespace Korva::Audio::MIDI {

class CMIDIRouter;

// Prepares one slot's MIDI for a block from its router's table, looking only
// at that slot's routes (CMIDISlotRoutes): the slot's input is what the nodes
// routed to it hold (node 0 standing for the chain's main input when one is
// given), its output a mux over the nodes it is routed to. A slot with no
// routes costs one search of the table. One input on all channels is handed over as the node's own view, with
// no copy; several inputs, or a channel filter, are merged into the port's
// buffer in time order. A port belongs to one thread at a time; each thread
// that runs slots has its own. Nothing is allocated per block while a merge
// holds at most CMIDIRouter::kNodeCapacity events.
class CMIDIRouterPort
{
public:
  explicit CMIDIRouterPort(CMIDIRouter* router);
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
  void PrepareSlot(int slot, const Containers::IConstVector<IConstMIDIEvent>* mainInput, int samplesCount,
                   SlotMIDI& midi);

  CMIDIRouter* GetRouter() const { return m_router; }

private:
  using EventVector = Containers::IConstVector<IConstMIDIEvent>;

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
};

} // namespace Korva::Audio::MIDI

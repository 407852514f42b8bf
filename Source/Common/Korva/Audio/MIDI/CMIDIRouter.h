#pragma once

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIRoutingTable.h"
#include "Korva/Core/Buffers/Array.h"

#include <cstdint>

namespace Korva::System {
class CCriticalSection;
}

namespace Korva::Audio::MIDI {

// The MIDI nodes (buses) between processing slots and the routing table that
// connects them. Ports (CMIDIRouterPort) read the table to give each slot its
// MIDI input and output for a block; afterwards the owner reads the nodes it
// wants and clears them all:
//
//   router.EnableLocks(true);           // only when slots run in parallel
//   for each slot: port.PrepareSlot(slot, mainInput, samples, midi); run the slot;
//   router.EnableLocks(false);
//   router.ReadNodeEvents(&mainOutput, 0);
//   router.ClearNodes();
//
// Nodes take their lock (when enabled) around additions, and a port takes it
// while it sorts and cuts a node, since slots that run at once may read one
// node. The owner runs a slot that reads a node after the slots that write
// it. The table is not owned and is replaced only between blocks.
class CMIDIRouter
{
public:
  static constexpr int kNodeCapacity = 4096;

  enum class ENodeLocks
  {
    kNone,
    // One critical section per node, handed to the nodes by EnableLocks.
    kPerNode,
  };

  // nodeCount nodes, each with room for nodeCapacity events (an owner that
  // learns its block size later gives 0 and calls Reserve then).
  CMIDIRouter(int nodeCount, ENodeLocks locks, int nodeCapacity = kNodeCapacity);
  CMIDIRouter(const CMIDIRouter&) = delete;
  CMIDIRouter& operator=(const CMIDIRouter&) = delete;
  virtual ~CMIDIRouter();

  void SetRoutingTable(const CMIDIRoutingTable* table) { m_table = table; }
  const CMIDIRoutingTable* GetRoutingTable() const { return m_table; }

  // Gives every node its lock (on) or takes it away (off); does nothing for
  // a router built without locks.
  void EnableLocks(bool on);

  int GetNodeCount() const { return m_nodes.GetSize(); }
  bool IsNode(int node) const { return node >= 0 && node < m_nodes.GetSize(); }
  // Indices are not checked: see IsNode.
  CBufferMIDITarget& GetNode(int node) { return m_nodes[node]; }
  const CBufferMIDITarget& GetNode(int node) const { return m_nodes[node]; }

  // Sorts the node and hands its read view (what its last SeekTime left
  // visible) to target in one AddEvents when it shows any event; the
  // target's answer, true when nothing was handed on, the target is null or
  // the node does not exist. A limit set before later additions no longer
  // matches the block: an owner that wants the block cut calls
  // GetNode(node).SeekTime(length) first.
  bool ReadNodeEvents(IMIDITarget* target, int node);
  // Empties every node for the next block.
  void ClearNodes();
  // Makes room for events in every node (never less than it has); allocates,
  // so it belongs with the preparation, outside processing. A node is never
  // given more room while slots add: the events past its room are dropped
  // and counted.
  void Reserve(int events);
  // The events the nodes dropped for want of room since construction; any
  // thread (a node added to while this runs may count once more later).
  std::int64_t GetDroppedEventsCount() const;

private:
  const CMIDIRoutingTable* m_table = nullptr;
  Core::Array<CBufferMIDITarget> m_nodes;
  // Owned; one per node, or none.
  Core::Array<System::CCriticalSection*> m_locks;
};

} // namespace Korva::Audio::MIDI

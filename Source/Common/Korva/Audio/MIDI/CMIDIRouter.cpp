/*
 * Owns one event buffer per node and, when built for it, one lock per node, paired by index. The
 * locks are created once in the constructor, but a node uses its lock only after EnableLocks has
 * handed it over. Reading a node sorts it and passes its view on without emptying it, so the
 * events stay until ClearNodes.
 */
#include "Korva/Audio/MIDI/CMIDIRouter.h"

#include "Korva/System/Locks/CCriticalSection.h"

#include <algorithm>

namespace Korva::Audio::MIDI {

CMIDIRouter::CMIDIRouter(int nodeCount, ENodeLocks locks, int nodeCapacity)
{
  nodeCount = std::max(nodeCount, 0);
  m_nodes.SetSize(nodeCount);
  for (CBufferMIDITarget& node : m_nodes)
    node.SetFixedCapacity(true);
  Reserve(nodeCapacity);
  if (locks == ENodeLocks::kPerNode)
  {
    m_locks.SetSize(nodeCount, nullptr);
    for (System::CCriticalSection*& lock : m_locks)
      lock = new System::CCriticalSection();
  }
}

CMIDIRouter::~CMIDIRouter()
{
  // The nodes are members and outlive this body, so they must let go of the locks before those are
  // deleted.
  for (CBufferMIDITarget& node : m_nodes)
    node.SetLock(nullptr);
  for (System::CCriticalSection* lock : m_locks)
    delete lock;
}

void CMIDIRouter::EnableLocks(bool on)
{
  // Without per-node locks m_locks is empty, and indexing it by node below would run past its end.
  if (m_locks.GetSize() != m_nodes.GetSize())
    return;
  for (int index = 0; index < m_nodes.GetSize(); ++index)
    m_nodes[index].SetLock(on ? m_locks[index] : nullptr);
}

bool CMIDIRouter::ReadNodeEvents(IMIDITarget* target, int node)
{
  if (target == nullptr || !IsNode(node))
    return true;
  CBufferMIDITarget& buffer = m_nodes[node];
  buffer.SortEvents();
  const Containers::IConstVector<IConstMIDIEvent>& events = buffer.GetEvents();
  if (events.GetCount() == 0)
    return true;
  return target->AddEvents(events);
}

void CMIDIRouter::Reserve(int events)
{
  for (CBufferMIDITarget& node : m_nodes)
    node.Reserve(events);
}

std::int64_t CMIDIRouter::GetDroppedEventsCount() const
{
  std::int64_t dropped = 0;
  for (const CBufferMIDITarget& node : m_nodes)
    dropped += node.GetDroppedCount();
  return dropped;
}

void CMIDIRouter::ClearNodes()
{
  // Most nodes see no event in most blocks: those are left as they are.
  for (CBufferMIDITarget& node : m_nodes)
    if (!node.IsClear())
      node.Clear();
}

} // namespace Korva::Audio::MIDI

#include "Korva/Serialization/History/CIncrementalHistoryManager.h"

#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include <unordered_set>

namespace Korva::Serialization {
CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* target)
    : m_target(target), m_current(m_snapshots.end())
{
  m_context.SetValue("ApplicativeContext", "Undo");
  m_context.SetValue("Incremental", "true");
}

CIncrementalHistoryManager::~CIncrementalHistoryManager() = default;

const void* CIncrementalHistoryManager::GetContext() const
{
  // Readers of the context see it as the read-only interface.
  return static_cast<const Containers::IConstNamedAttributes*>(&m_context);
}

bool CIncrementalHistoryManager::CanRedo() const
{
  return m_current != m_snapshots.end() && std::next(m_current) != m_snapshots.end();
}

bool CIncrementalHistoryManager::CanUndo() const
{
  return m_current != m_snapshots.end() && m_current != m_snapshots.begin();
}

bool CIncrementalHistoryManager::IsRestoring() const
{
  return m_restoring;
}

Core::IEventProvider& CIncrementalHistoryManager::GetCanRedoChangedEvent()
{
  return m_canRedoChanged;
}
Core::IEventProvider& CIncrementalHistoryManager::GetCanUndoChangedEvent()
{
  return m_canUndoChanged;
}
Core::IEventProvider& CIncrementalHistoryManager::GetStateAddedEvent()
{
  return m_stateAdded;
}

const CIncrementalMemDataObject* CIncrementalHistoryManager::GetCurrentState() const
{
  return m_current != m_snapshots.end() ? m_current->get() : nullptr;
}

void CIncrementalHistoryManager::SetMaxDepth(int maxDepth)
{
  m_maxDepth = maxDepth < -1 ? -1 : maxDepth;
}

void CIncrementalHistoryManager::AddState()
{
  const bool couldRedo = CanRedo();
  const bool couldUndo = CanUndo();
  if (m_target == nullptr || m_maxDepth == 0)
    return;

  const CIncrementalMemDataObject* reference = GetCurrentState();
  auto snapshot = std::make_unique<CIncrementalMemDataObject>(reference, false, GetContext());
  m_target->SerializeTo(*snapshot);
  if (snapshot->IsUnchanged())
    return;
  snapshot->Compact();

  // A new step ends the redo branch.
  if (m_current != m_snapshots.end())
  {
    m_snapshots.erase(std::next(m_current), m_snapshots.end());
    m_count = static_cast<int>(m_snapshots.size());
  }
  m_snapshots.push_back(std::move(snapshot));
  m_current = std::prev(m_snapshots.end());
  ++m_count;
  TrimToMaxDepth();
  RepairReferences();

  m_stateAdded.Notify();
  if (!couldUndo && CanUndo())
    m_canUndoChanged.Notify();
  if (couldRedo)
    m_canRedoChanged.Notify();
}

void CIncrementalHistoryManager::TrimToMaxDepth()
{
  while (m_maxDepth != -1 && m_count > m_maxDepth && m_count > 1)
  {
    const bool wasCurrent = m_current == m_snapshots.begin();
    m_snapshots.pop_front();
    --m_count;
    if (wasCurrent)
      m_current = m_snapshots.begin();
  }
}

// A snapshot's reference only serves to share values when it is rewritten;
// after steps were dropped, any snapshot that referred to one of them refers
// to its predecessor instead, so no snapshot ever points at a freed one (Redo
// makes a snapshot refer to its successor, which a new step may drop).
void CIncrementalHistoryManager::RepairReferences()
{
  std::unordered_set<const CIncrementalMemDataObject*> alive;
  for (const auto& snapshot : m_snapshots)
    alive.insert(snapshot.get());
  const CIncrementalMemDataObject* previous = nullptr;
  for (const auto& snapshot : m_snapshots)
  {
    const CIncrementalMemDataObject* reference = snapshot->GetReference();
    if (reference != nullptr && !alive.contains(reference))
      snapshot->SetReference(previous);
    previous = snapshot.get();
  }
}

void CIncrementalHistoryManager::Undo()
{
  Move(true);
}
void CIncrementalHistoryManager::Redo()
{
  Move(false);
}

void CIncrementalHistoryManager::Move(bool backwards)
{
  if (!(backwards ? CanUndo() : CanRedo()) || m_target == nullptr)
    return;
  const bool couldGoOtherWay = backwards ? CanRedo() : CanUndo();

  // Keep what changed since the last step in the snapshot being left, so it
  // comes back when moving the other way again.
  const auto neighbour = backwards ? std::prev(m_current) : std::next(m_current);
  CIncrementalMemDataObject& left = **m_current;
  left.Clear();
  left.SetReference(neighbour->get());
  left.ResetUnchanged();
  m_target->SerializeTo(left);
  left.Compact();

  m_restoring = true;
  m_current = neighbour;
  Restore(left, **m_current);

  if (!(backwards ? CanUndo() : CanRedo()))
    (backwards ? m_canUndoChanged : m_canRedoChanged).Notify();
  if (!couldGoOtherWay)
    (backwards ? m_canRedoChanged : m_canUndoChanged).Notify();
  m_restoring = false;
}

void CIncrementalHistoryManager::Restore(const CIncrementalMemDataObject& left, const CIncrementalMemDataObject& target)
{
  if (m_incrementalRestore)
  {
    CIncrementalMemDataObject delta(GetContext());
    if (CIncrementalMemDataObject::ComputeDelta(left, target, delta))
    {
      m_target->DeSerializeFrom(delta);
      return;
    }
  }
  m_target->DeSerializeFrom(target);
}

void CIncrementalHistoryManager::UpdateCurrentState()
{
  if (m_target == nullptr)
    return;
  if (m_current == m_snapshots.end())
  {
    AddState();
    return;
  }
  CIncrementalMemDataObject& current = **m_current;
  current.Clear();
  current.ResetUnchanged();
  m_target->SerializeTo(current);
  current.Compact();
}

void CIncrementalHistoryManager::ClearHistory()
{
  const bool couldRedo = CanRedo();
  const bool couldUndo = CanUndo();
  m_snapshots.clear();
  m_current = m_snapshots.end();
  m_count = 0;
  if (couldRedo)
    m_canRedoChanged.Notify();
  if (couldUndo)
    m_canUndoChanged.Notify();
}
} // namespace Korva::Serialization

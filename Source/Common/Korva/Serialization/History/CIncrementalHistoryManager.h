#pragma once

#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Serialization/History/IHistoryManager.h"

#include <list>
#include <memory>

namespace Korva::Serialization {
class CIncrementalMemDataObject;
class ISerializable;

// Undo history over snapshots of one serializable object. Each snapshot shares
// the values that did not change with the one before it, so a step of a large
// state costs only what changed; a step that changes nothing is dropped.
//
// Snapshots are written with the context "ApplicativeContext" = "Undo",
// "Incremental" = "true", so the object's serializers can leave out what does
// not belong in an undo step.
//
// Undo and Redo restore exactly the recorded snapshot. With incremental
// restore the object reads only the values that differ, as an incremental
// stream; when the step removed values (which a delta cannot express) it
// reads the whole snapshot as a complete stream instead.
class CIncrementalHistoryManager : public virtual IHistoryManager
{
public:
  // target is borrowed and may be null (then nothing is recorded).
  explicit CIncrementalHistoryManager(ISerializable* target);
  CIncrementalHistoryManager(const CIncrementalHistoryManager&) = delete;
  CIncrementalHistoryManager& operator=(const CIncrementalHistoryManager&) = delete;

  bool CanRedo() const override;
  bool CanUndo() const override;
  void Redo() override;
  void Undo() override;
  void AddState() override;
  void UpdateCurrentState() override;
  void ClearHistory() override;
  bool IsRestoring() const override;
  Core::IEventProvider& GetCanRedoChangedEvent() override;
  Core::IEventProvider& GetCanUndoChangedEvent() override;
  ~CIncrementalHistoryManager() override;
  Core::IEventProvider& GetStateAddedEvent() override;

  // -1 keeps every step (the default), 0 records nothing; beyond the maximum
  // the oldest step is dropped.
  void SetMaxDepth(int maxDepth);
  int GetMaxDepth() const { return m_maxDepth; }
  void SetIncrementalRestore(bool incremental) { m_incrementalRestore = incremental; }
  int GetCount() const { return m_count; }
  // The current snapshot, or null when the history is empty.
  const CIncrementalMemDataObject* GetCurrentState() const;

private:
  using CSnapshots = std::list<std::unique_ptr<CIncrementalMemDataObject>>;

  const void* GetContext() const;
  void Move(bool backwards);
  void Restore(const CIncrementalMemDataObject& left, const CIncrementalMemDataObject& target);
  void TrimToMaxDepth();
  void RepairReferences();

  ISerializable* m_target;
  CSnapshots m_snapshots;
  CSnapshots::iterator m_current;
  int m_count = 0;
  int m_maxDepth = -1;
  bool m_incrementalRestore = false;
  bool m_restoring = false;
  Core::CEventProvider m_canUndoChanged;
  Core::CEventProvider m_canRedoChanged;
  Core::CEventProvider m_stateAdded;
  Containers::CNamedAttributes m_context;
};
} // namespace Korva::Serialization

#pragma once

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core

namespace Korva::Serialization {
// An undo history of one object's state.
class IHistoryManager
{
public:
  virtual bool CanRedo() const = 0;
  virtual bool CanUndo() const = 0;
  // Each does nothing when there is no step to move to.
  virtual void Redo() = 0;
  virtual void Undo() = 0;
  // Records the object's present state as a new step after the current one.
  virtual void AddState() = 0;
  // Rewrites the current step with the object's present state.
  virtual void UpdateCurrentState() = 0;
  virtual void ClearHistory() = 0;
  // True while Undo or Redo hands a state to the object, so that the changes
  // it makes are not recorded as new steps.
  virtual bool IsRestoring() const = 0;
  // Notified when the answer of CanRedo or CanUndo changes.
  virtual Core::IEventProvider& GetCanRedoChangedEvent() = 0;
  virtual Core::IEventProvider& GetCanUndoChangedEvent() = 0;
  virtual ~IHistoryManager() = default;
  // Notified after every new step.
  virtual Core::IEventProvider& GetStateAddedEvent() = 0;
};
} // namespace Korva::Serialization

#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"

#include <memory>

namespace Korva::AppEngine {
class ICustomAction;

// The model action that stands for one custom action (owned). A run is
// counted as running while the action executes; a run that goes on after
// Execute (HasRunInProgress) stays counted until the action's finished
// event, so an asynchronous action is running from Execute until its end,
// and overlapping runs each count once. A run that stops early without a
// finished event is never counted past Execute.
//
// Everything runs on the model's thread: the running count has no lock, so
// an action working on another thread notifies its finished event on the
// model's thread.
class CCustomActionWrapper : public DataModel::Objects::CAction
{
public:
  explicit CCustomActionWrapper(ICustomAction* action);
  CCustomActionWrapper(const CCustomActionWrapper&) = delete;
  CCustomActionWrapper& operator=(const CCustomActionWrapper&) = delete;
  // Stops listening, then deletes the action.
  ~CCustomActionWrapper() override;

  // Stops listening to the finished event, disconnects the action and ends
  // the runs still counted: no finished event can end them any more.
  void Disconnect() override;

  ICustomAction& GetCustomAction() const { return *m_action; }

private:
  void Run();
  void OnFinished();
  void StopListening();

  std::unique_ptr<ICustomAction> m_action;
  Core::TCommand<CCustomActionWrapper> m_run{this, &CCustomActionWrapper::Run};
  // Made at the first run that finds a finished event, kept on that event.
  std::unique_ptr<Core::ICommand> m_finishedListener;
  Core::IEventProvider* m_finishedEvent = nullptr;
  // Runs that went on after Execute and whose finished event has not come.
  int m_runsInProgress = 0;
};
} // namespace Korva::AppEngine

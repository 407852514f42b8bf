#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/IDisconnectAndPause.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include <memory>

namespace Korva::Core {
class ICapture;
class IEventProvider;
} // namespace Korva::Core

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::AppEngine {
// Runs an action whenever an event fires: only while a condition is not
// exactly 0 (NaN runs), not while paused (the events of a pause collapse into
// one run when it ends), and, when async, later on the model's thread, out of
// the notification that fired it. While the user is in a gesture on the GUI
// capture object, the trigger holds a capture of its own around the action,
// so that what the action changes belongs to that gesture.
//
// Threads: Execute runs where the event fires; the async part runs on the
// invoker's thread. No lock: the model's invoker serialises with the thread
// that uses the model. A run posted to the invoker that arrives after the
// trigger is destroyed does nothing.
class CActionTrigger : public virtual DataModel::IDisconnectAndPause, public virtual Core::ICommand
{
public:
  // None is owned; each may be null.
  CActionTrigger(System::IThreadInvoker* invoker, Core::ICapture* guiCapture, bool async,
                 const DataModel::IConstCaptureParam* condition, Core::ICommand* action);
  CActionTrigger(const CActionTrigger&) = delete;
  CActionTrigger& operator=(const CActionTrigger&) = delete;
  ~CActionTrigger() override;

  // The event fired.
  void Execute() override;
  void Pause(bool pause) override;
  // Leaves the event, forgets the action and ends every capture it holds.
  void Disconnect() override;

  // Not owned; the model's link stage sets both.
  void SetAction(DataModel::Objects::IConstAction* action) { m_action = action; }
  void SetEvent(Core::IEventProvider* event);

  bool IsPending() const { return m_pending; }
  int GetCaptureDepth() const { return m_captureDepth; }

private:
  // The part that may run later on the invoker's thread.
  void RunAction();
  void EndOneCapture();

  Core::IEventProvider* m_event = nullptr; // not owned
  Core::ICommand* m_action;                // not owned
  bool m_paused = false;
  bool m_pending = false;
  bool m_async;
  System::IThreadInvoker* m_invoker;               // not owned
  const DataModel::IConstCaptureParam* m_condition; // not owned
  Core::ICapture* m_guiCapture;                     // not owned
  int m_captureDepth = 0;
  // Cleared by the destructor; the posted runs hold a copy.
  std::shared_ptr<CActionTrigger*> m_self;
};
} // namespace Korva::AppEngine

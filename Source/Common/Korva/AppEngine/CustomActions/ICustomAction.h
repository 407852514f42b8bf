#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::Core {
class IEventProvider;
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
class IAppModelConnect;

// The behaviour of an ACTION of a skin or model, made by the factory of its
// type from the element's attributes and published as a model action
// (CCustomActionWrapper). Everything runs on the model's thread.
//
// Life: made (no log yet), connected once the whole model exists (with the
// build's log), run any number of times through Execute (with the model's
// run log, safe from the action's own threads), disconnected, destroyed.
class ICustomAction : public virtual Core::ICommand
{
public:
  // The log the action reports to from now on (null: nothing is reported);
  // answers the previous one.
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  // Resolves the identifiers read from the attributes (GetTypedObject) and
  // starts what the action needs on the model's thread. True when every
  // lookup it had to make succeeded; the action stays usable with what it
  // resolved otherwise.
  virtual bool Connect(IAppModelConnect& model) = 0;
  // Drops what Connect resolved and stops what Connect or Execute started.
  virtual void Disconnect() = 0;
  // Null for an action that has finished when Execute returns. An action
  // whose runs go on afterwards (a thread, a download) answers an event it
  // notifies, without argument and on the model's thread, each time such a
  // run has finished.
  virtual Core::IEventProvider* GetFinishedEvent() = 0;
  // Asked right after Execute: whether the run it started goes on and will
  // end with a notification of the finished event. A run that found nothing
  // to do, or finished within Execute, answers false.
  virtual bool HasRunInProgress() const = 0;
};
} // namespace Korva::AppEngine

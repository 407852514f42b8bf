#pragma once

#include "Korva/Core/Events/ICommand.h"

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::DataModel::Objects {
class CAction;
} // namespace Korva::DataModel::Objects

namespace Korva::Runtime {
class IDynamicObject;
} // namespace Korva::Runtime

namespace Korva::System {
class IThreadInvoker;
class ITimerProvider;
} // namespace Korva::System

namespace Korva::AppEngine {
class CCustomActionWrapper;
class IFileDropHandlers;
class ISkinModelExposure;

// What a registered action type needs of the builder of the model it makes
// actions for (the skin model factory): its log, the log of the actions'
// runs, the model's exposure set, its queue of deferred connections, the
// common attributes of model objects, and the model's dictionary of all
// objects and thread. Used on the model's thread while the model is built.
class ICustomActionHost
{
public:
  // The build's log: what goes wrong while the model is made, connections
  // included. It may go with the build.
  virtual Core::IMessageLog* GetMessageLog() = 0;
  // What the actions report while they run, from any thread: the model's
  // CActionRunLog, which lives as long as every action the model owns.
  virtual Core::IMessageLog* GetRunLog() = 0;
  virtual ISkinModelExposure& GetExposure() = 0;
  // Queues connection (owned) to run, in the order queued, once every object
  // of the model exists; the results of all of them make the build's result.
  virtual void AddDeferredConnection(Core::TIReturnCommand<bool>* connection) = 0;
  // Reads "enabled", "name", "comment" and the metadata onto the action.
  virtual bool ReadActionAttributes(DataModel::Objects::CAction& action,
                                    const Containers::IConstNamedAttributes& attributes) = 0;
  // Publishes the action and its sub-objects under id, as the exposure set
  // lets it; the model owns the action from now on, also when the
  // identifier was refused, and disconnects it when the skin goes.
  virtual bool AddAction(const char* id, CCustomActionWrapper* action) = 0;
  // The model's object of that identifier (its dictionary of all objects).
  virtual Runtime::IDynamicObject* GetObject(const char* id) = 0;
  virtual System::IThreadInvoker* GetThreadInvoker() = 0;
  virtual System::ITimerProvider* GetTimerProvider() = 0;
  // The model's file-drop handlers; null (the default) for a builder whose
  // model has none.
  virtual IFileDropHandlers* GetFileDropHandlers() { return nullptr; }
  virtual ~ICustomActionHost() = default;
};
} // namespace Korva::AppEngine

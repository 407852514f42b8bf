#pragma once

namespace Korva::Runtime {
class IConstDynamicObjectsDictionary;
} // namespace Korva::Runtime

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::AppEngine {
class CSkinModel;
class ISkinModelExposure;

// Takes in a model that lives on another thread (a worker model, or a
// plug-in model on the plug-in framework's message loop): each object the
// source exposes becomes in the target a multi-thread proxy, owned by the
// target, under the source's name, a dot and the object's identifier (the
// bare identifier for an unnamed source). The source itself becomes the
// object of its name (unless the filter hides the name): its named-objects
// factory of proxies and its model interface, so later code can ask it for
// more proxies or import it in turn. A filter (null passes all) is asked
// about each imported identifier.
//
// True when the model object and every proxy were added; a taken
// identifier is reported by the target's dictionary, fails the result and
// the other objects are still imported. A source without a thread invoker
// imports nothing and answers false: a model of the target's own thread is
// shared instead (ModelSharing.h).
//
// Runs on the target's thread and waits for the source thread once per
// object; the source thread must not wait for the target meanwhile. The
// source model and its thread must outlive every proxy made here.
bool ImportThreadedModel(CSkinModel& target, CSkinModel& source, const ISkinModelExposure* filter);

// The per-object step: the objects of the dictionary under prefix.
bool ImportThreadedModelObjects(CSkinModel& target, const char* prefix, System::IThreadInvoker& sourceInvoker,
                                const Runtime::IConstDynamicObjectsDictionary& objects,
                                const ISkinModelExposure* filter);

} // namespace Korva::AppEngine

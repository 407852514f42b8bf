#pragma once

namespace Korva::Platform {
// Objects a host may leave open when it unloads the plug-in module: an
// instance it never closed (no effClose, no last release), whose threads
// would run on in code the unload unmaps. Each is registered here while it
// is open; when the module is unloaded with some still registered, they are
// closed with their close function before any static object of the module
// is destroyed (the threads they stop, and the objects they free, still
// need those), newest first, so that an object opened over another (a view
// over its component) goes before it. A close may unregister other objects
// (the component a view's last reference held): those are not closed again.
//
// At the process's exit nothing is closed: the static objects have gone
// first then, and the process's end stops every thread. Any thread.
void RegisterOpenObject(void* object, void (*close)(void*));
// The host closed the object: forgotten. Nothing for one not registered.
void UnregisterOpenObject(void* object);
} // namespace Korva::Platform

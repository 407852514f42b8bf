#pragma once

namespace Korva::Platform {
// Frees an object of the executable or plug-in module that must stay alive
// while its static objects are destroyed (they, or objects they hold, may
// still call it), once the last of them is gone: when the program ends, or
// when a host unloads the module. Without it such an object, made once and
// never destroyed, would stay behind in the host's heap at every unload.
// The objects are freed in the reverse order of keeping, so an object kept
// after another (it uses that one) goes first. Any thread; an object kept
// once the static destruction has passed this point is never freed.
void KeepUntilUnload(void* object, void (*destroy)(void*));

// The same for an object deleted as T (its destructor must be reachable
// here: a class with a private one passes its own destroy function).
template <class T>
T* KeepUntilUnload(T* object)
{
  KeepUntilUnload(object, [](void* kept) { delete static_cast<T*>(kept); });
  return object;
}
} // namespace Korva::Platform

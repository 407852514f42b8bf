#include "Platform/Lifetime/ClosedAtUnload.h"

#include <pthread.h>

#include <new>

namespace Korva::Platform {
namespace {
struct SOpenObject
{
  void* object;
  void (*close)(void*);
  SOpenObject* older;
};

// Statically initialised: usable before any constructor of the module runs
// and after every destructor. The lock guards g_newest; it is never held
// while an object closes.
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
SOpenObject* g_newest = nullptr;
// Set when the module's static objects are destroyed; trivially destructible.
bool g_staticsDestroyed = false;

// Its destructor runs with the module's other static objects: at the
// module's unload after the closing below, at the process's exit before it.
struct SStaticsWatch
{
  SStaticsWatch() = default;
  SStaticsWatch(const SStaticsWatch&) = delete;
  SStaticsWatch& operator=(const SStaticsWatch&) = delete;
  ~SStaticsWatch() { g_staticsDestroyed = true; }
};
SStaticsWatch g_staticsWatch;

SOpenObject* TakeNewest()
{
  pthread_mutex_lock(&g_lock);
  SOpenObject* newest = g_newest;
  if (newest != nullptr)
    g_newest = newest->older;
  pthread_mutex_unlock(&g_lock);
  return newest;
}

// The loader runs a module's destructor functions before the destructors of
// its static objects when the module is unloaded (dlclose), and after them
// at the process's exit.
__attribute__((destructor)) void CloseWhatIsLeftOpen()
{
  if (g_staticsDestroyed)
    return;
  while (SOpenObject* open = TakeNewest())
  {
    open->close(open->object);
    delete open;
  }
}
} // namespace

void RegisterOpenObject(void* object, void (*close)(void*))
{
  if (object == nullptr || close == nullptr)
    return;
  auto* open = new (std::nothrow) SOpenObject{object, close, nullptr};
  if (open == nullptr)
    return; // then the object is only not closed at the unload
  pthread_mutex_lock(&g_lock);
  open->older = g_newest;
  g_newest = open;
  pthread_mutex_unlock(&g_lock);
}

void UnregisterOpenObject(void* object)
{
  pthread_mutex_lock(&g_lock);
  SOpenObject* found = nullptr;
  for (SOpenObject** link = &g_newest; *link != nullptr; link = &(*link)->older)
    if ((*link)->object == object)
    {
      found = *link;
      *link = found->older;
      break;
    }
  pthread_mutex_unlock(&g_lock);
  delete found;
}
} // namespace Korva::Platform

#include "Platform/Lifetime/KeptUntilUnload.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstddef>
#include <new>

namespace Korva::Platform {
namespace {

struct SKept
{
  void* object;
  void (*destroy)(void*);
  SKept* earlier;
};

// The objects kept, newest first. Made before every other static object of
// this executable or module (the earliest priority a program may use), so
// destroyed after every one of them: the C++ runtime destroys them in the
// reverse order of their making, at the program's end or the module's
// unload.
class CUnloadReclaimer
{
public:
  constexpr CUnloadReclaimer() = default;
  CUnloadReclaimer(const CUnloadReclaimer&) = delete;
  CUnloadReclaimer& operator=(const CUnloadReclaimer&) = delete;

  ~CUnloadReclaimer()
  {
    pthread_mutex_lock(&m_lock);
    SKept* kept = m_newest;
    m_newest = nullptr;
    pthread_mutex_unlock(&m_lock);
    while (kept != nullptr)
    {
      SKept* const earlier = kept->earlier;
      kept->destroy(kept->object);
      delete kept;
      kept = earlier;
    }
  }

  void Keep(void* object, void (*destroy)(void*))
  {
    auto* kept = new (std::nothrow) SKept{object, destroy, nullptr};
    if (kept == nullptr)
      return; // then the object is simply never freed
    pthread_mutex_lock(&m_lock);
    kept->earlier = m_newest;
    m_newest = kept;
    pthread_mutex_unlock(&m_lock);
  }

private:
  // Guards m_newest. Statically initialised: usable before any constructor
  // of this executable or module runs.
  pthread_mutex_t m_lock = PTHREAD_MUTEX_INITIALIZER;
  SKept* m_newest = nullptr;
};

__attribute__((init_priority(101))) CUnloadReclaimer g_reclaimer;

// Libraries loaded with this module that make state of their own once a
// process and lose it, unfreed, when they are unloaded: fontconfig's
// configuration, pixman's start-up, cairo's caches, and the objects JACK's
// client library (a dependency of PortAudio) makes as it loads. Inside a
// host that does not use them they would go with our module at each unload
// and be made again at the next load; marked to stay for the process when
// our module loads (only those already loaded with it), they make it once.
[[maybe_unused]] const bool kLibrariesStay = [] {
  for (const char* library : {"libfontconfig.so.1", "libcairo.so.2", "libpixman-1.so.0", "libjack.so.0"})
    (void)dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return true;
}();

} // namespace

void KeepUntilUnload(void* object, void (*destroy)(void*))
{
  if (object == nullptr || destroy == nullptr)
    return;
  g_reclaimer.Keep(object, destroy);
}
} // namespace Korva::Platform

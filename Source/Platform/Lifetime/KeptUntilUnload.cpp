#include "Platform/Lifetime/KeptUntilUnload.h"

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

} // namespace

void KeepUntilUnload(void* object, void (*destroy)(void*))
{
  if (object == nullptr || destroy == nullptr)
    return;
  g_reclaimer.Keep(object, destroy);
}
} // namespace Korva::Platform

#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/AngelScriptEngine/CScriptLock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>

namespace Korva::AngelScriptEngine {

// The script type "Mutex": the recursive lock by which script threads
// exclude each other. It lives as long as any script or thread holds a
// handle (the count is atomic).
//
// It is built from a plain lock and a condition rather than the standard
// recursive mutex, so that misuse stays defined: "unlock" by a thread that
// does not hold it raises a script exception (kNotHeldMessage) and changes
// nothing; a Mutex released while locked is destroyed like any other; and a
// script waiting in "lock" can be stopped by its engine's run control (its
// time limit, or the engine going), in which case it returns without the
// lock and the script is aborted.
class MutexWrapper
{
public:
  static constexpr const char* kNotHeldMessage = "Mutex unlocked by a thread that does not hold it";

  static MutexWrapper* Create() { return new MutexWrapper(); }

  void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
  void Release();

  // The thread that holds it may lock it again, and then unlocks it as many
  // times.
  void Lock() KORVA_EXCLUDES(m_state);
  void Unlock() KORVA_EXCLUDES(m_state);

private:
  MutexWrapper() = default;
  ~MutexWrapper() = default;

  CScriptLock m_state;
  std::condition_variable m_released;
  std::thread::id m_owner KORVA_GUARDED_BY(m_state);
  int m_depth KORVA_GUARDED_BY(m_state) = 0;
  std::atomic<std::int32_t> m_refCount{1};
};

// Registers "Mutex" in the engine's current namespace.
void RegisterMutex(AngelScript::asIScriptEngine* engine);

} // namespace Korva::AngelScriptEngine

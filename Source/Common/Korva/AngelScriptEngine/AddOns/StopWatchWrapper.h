#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/System/Clocks/CPreciseCPUWatch.h"

#include <atomic>
#include <cstdint>

namespace Korva::AngelScriptEngine {

// The script type "StopWatch": a millisecond stopwatch on the system's
// monotonic clock. Stopped at creation with both times 0, so "elapsed" reads
// 0 until the first Start; Stop freezes the value and a later Start measures
// anew from 0. The count is atomic, so a handle may travel to a script
// thread inside a message; the watch itself is not locked.
class StopWatchWrapper
{
public:
  static StopWatchWrapper* Create() { return new StopWatchWrapper(); }

  void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
  void Release();

  // Milliseconds from the start to now while running, to the stop time when
  // stopped.
  double GetElapsed() const { return m_watch.GetElapsedMs(); }
  // Starts (again) from now.
  void Start() { m_watch.Start(); }
  // Only a running watch stops; stopping again keeps the first stop time.
  void Stop();

private:
  StopWatchWrapper() = default;
  ~StopWatchWrapper() = default;

  std::atomic<std::int32_t> m_refCount{1};
  System::CPreciseCPUWatch m_watch;
};

// Registers "StopWatch" in the engine's current namespace.
void RegisterStopWatch(AngelScript::asIScriptEngine* engine);

} // namespace Korva::AngelScriptEngine

#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/AngelScriptEngine/CScriptLock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <string>

namespace Korva::AngelScriptEngine {

// Stops the scripts of one engine. Scripts come with skins and presets,
// which are shared and downloaded files, so a script that never ends must
// not hang the thread that runs it, and an engine must not go while script
// threads still run in it. Two ways to stop:
//
// - The time limit, for the engine's owner side (every thread that is not a
//   script thread): the outermost run (CRunScope) arms a deadline, and a
//   context that is still running at the deadline is aborted. Nested runs (a
//   script calling exec or eval) share the outermost run's deadline, and
//   once it passed it stays passed for the whole run: the run that sees it
//   first marks the run expired, and every later check of the owner's side
//   stops at once, so a loop around nested runs that each get stopped ends
//   too.
// - StopScriptThreads, before the engine is released: every context on a
//   script thread is aborted at its next check, the engine refuses new
//   script threads, and the call returns once no script thread runs any
//   more. (The owner's side, where the release itself runs destructors of
//   script objects, stays bound by the time limit only.)
//
// A watched context whose calls nest deeper than kMaxCallDepth is stopped
// as well: a runaway recursion would otherwise take the host's memory until
// its time ran out. (The library's own stack bounds are not used: in
// Debian's 2.35 the context crashes when it cleans up after one.)
//
// The checks sit in the line callback of the watched contexts, which the
// library calls at least once per loop iteration and per script function
// call (also with line cues off), and in the waits of native functions
// (MayContinue between slices of at most kWaitSlice), so a script blocked in
// a receive, a wait or a lock is stopped too. A native function that does
// not return (a shell command that never ends) cannot be stopped.
//
// Threads: SetTimeLimit, CRunScope and StopScriptThreads belong to the
// owner's thread;
// the checks run on whatever thread executes a context; the counts of script
// threads are guarded by m_threadsLock.
class CScriptRunControl
{
public:
  static constexpr std::chrono::milliseconds kWaitSlice{25};

  CScriptRunControl() = default;
  CScriptRunControl(const CScriptRunControl&) = delete;
  CScriptRunControl& operator=(const CScriptRunControl&) = delete;

  // Makes this the engine's control: Of(engine) finds it, and every context
  // the library requests for the engine (script threads, destructors run by
  // the garbage collector, global variables initialised by a build) is a new
  // watched one, released again when returned. Clears a previous
  // StopScriptThreads. Before the engine makes its first context.
  void Attach(AngelScript::asIScriptEngine* engine);
  // The engine's control, or null for an engine without one.
  static CScriptRunControl* Of(const AngelScript::asIScriptEngine* engine);

  // Milliseconds an owner-side run may take; 0 (the default) for no limit.
  void SetTimeLimit(double milliseconds) { m_timeLimitMs = milliseconds > 0.0 ? milliseconds : 0.0; }
  double GetTimeLimit() const { return m_timeLimitMs; }

  // Installs the checks as the context's line callback. The context belongs
  // to the attached engine: the state of its checks is freed with it.
  void Watch(AngelScript::asIScriptContext* context);

  // One owner-side run. The outermost arms the deadline (with a limit set)
  // and the last to end disarms it. A null control does nothing.
  class CRunScope
  {
  public:
    explicit CRunScope(CScriptRunControl* control);
    ~CRunScope();
    CRunScope(const CRunScope&) = delete;
    CRunScope& operator=(const CRunScope&) = delete;

    bool IsOutermost() const { return m_outermost; }

  private:
    CScriptRunControl* m_control;
    bool m_outermost = false;
  };

  // Script calls nested deeper than this stop the context (checked with the
  // clock, so the depth may pass it by up to kClockCheckPeriod calls).
  static constexpr unsigned kMaxCallDepth = 10000;

  // Whether an owner-side run is under way (the caller's run nested in it).
  // Owner's thread.
  bool IsRunning() const { return m_runDepth > 0; }

  // What stopped the last outermost run of the owner's side; cleared by
  // reading it.
  enum class EStop : int
  {
    kNone,
    kTimeLimit,
    kCallDepth,
  };
  EStop TakeStop() { return static_cast<EStop>(m_stopped.exchange(static_cast<int>(EStop::kNone))); }
  // Where the last outermost run was stopped: "section(line:column)" of the
  // script frame that ran (the innermost one outside code run by exec or
  // eval when there is one); empty when unknown. Owner's thread.
  const std::string& GetStopLocation() const { return m_stopLocation; }

  // For the waits of native functions: true when the script running in the
  // context may go on waiting; otherwise the context is aborted (it stops
  // when the native function returns) and false is returned. A null context
  // or an engine without control may always go on.
  static bool MayContinue(AngelScript::asIScriptContext* context);
  // The end of a wait's next slice: the deadline, but no later than one
  // slice from now.
  static std::chrono::steady_clock::time_point NextWake(std::chrono::steady_clock::time_point deadline);

  // Script threads: BeginScriptThread counts a thread about to start (false,
  // and nothing counted, once the threads are stopped); the thread calls
  // EnterScriptThread first thing and EndScriptThread after its last use of
  // the engine.
  bool BeginScriptThread() KORVA_EXCLUDES(m_threadsLock);
  void EnterScriptThread();
  void EndScriptThread() KORVA_EXCLUDES(m_threadsLock);
  // True on a thread between EnterScriptThread and EndScriptThread of this
  // control.
  bool IsScriptThread() const;
  // True on a thread between EnterScriptThread and EndScriptThread of any
  // control: one thread-local read, inline, for checks on every call of a
  // script.
  static bool IsAnyScriptThread() { return s_scriptThreadControl != nullptr; }

  // Aborts the contexts of every script thread at their next check and
  // waits until no script thread runs. The engine then refuses new script
  // threads until the next Attach.
  void StopScriptThreads() KORVA_EXCLUDES(m_threadsLock);
  // Lets script threads start again after StopScriptThreads.
  void ResumeScriptThreads() { m_stops.fetch_and(~kThreadsStopped, std::memory_order_acq_rel); }
  bool AreScriptThreadsStopped() const { return (m_stops.load(std::memory_order_acquire) & kThreadsStopped) != 0; }

private:
  // The control of the script thread running on this OS thread, if any.
  static inline thread_local const CScriptRunControl* s_scriptThreadControl = nullptr;
  static constexpr std::int64_t kNoDeadline = INT64_MAX;
  // The clock is read at every kClockCheckPeriod-th check of a context, so
  // that a loop pays a counter increment per iteration, not a clock read.
  static constexpr unsigned kClockCheckPeriod = 64;

  // The line callback's object of one watched context. Only the thread that
  // runs the context touches its count, so the usual check reaches it
  // without a thread-local lookup (a call in a shared library) and writes
  // nothing another thread reads.
  struct SWatch
  {
    CScriptRunControl* control;
    unsigned checksSinceClock;
  };

  static void LineCallback(AngelScript::asIScriptContext* context, SWatch* watch);
  static void FreeWatch(AngelScript::asIScriptContext* context);
  static AngelScript::asIScriptContext* RequestContext(AngelScript::asIScriptEngine* engine, void* control);
  static void ReturnContext(AngelScript::asIScriptEngine* engine, AngelScript::asIScriptContext* context,
                            void* control);

  // Whether the context may go on; deadline checks read the clock only when
  // readClock is set.
  bool MayGoOn(bool readClock);
  bool HasExpired() const { return (m_stops.load(std::memory_order_acquire) & kRunExpired) != 0; }
  void RecordStop(EStop reason, AngelScript::asIScriptContext* context);
  static std::int64_t Now();

  // The reasons to stop, as bits of m_stops: any bit sends every check to
  // the full test, so the usual check is one counter and one relaxed load.
  static constexpr unsigned kThreadsStopped = 1;
  static constexpr unsigned kRunExpired = 2;
  // kThreadsStopped is set by StopScriptThreads and read by the checks of
  // script threads; kRunExpired is set by the owner's side when the
  // deadline passed and cleared when the next outermost run starts.
  std::atomic<unsigned> m_stops{0};
  // Monotonic nanoseconds of the current owner-side run's end; written by
  // the owner's thread, read by the checks of any thread.
  std::atomic<std::int64_t> m_deadline{kNoDeadline};
  // An EStop: the reason the current or last outermost run was stopped.
  std::atomic<int> m_stopped{0};
  // Owner's thread only.
  double m_timeLimitMs = 0.0;
  int m_runDepth = 0;
  std::string m_stopLocation;

  CScriptLock m_threadsLock;
  std::condition_variable m_threadsEnded;
  int m_runningThreads KORVA_GUARDED_BY(m_threadsLock) = 0;
};

} // namespace Korva::AngelScriptEngine

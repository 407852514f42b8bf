#pragma once

#include "Korva/AngelScriptEngine/AngelScript.h"
#include "Korva/AngelScriptEngine/CScriptLock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <thread>
#include <vector>

namespace AngelScript {
class CScriptAny;
} // namespace AngelScript

namespace Korva::AngelScriptEngine {

class CScriptRunControl;

// Messages ("any" objects) on their way between a script and one of its
// threads, oldest first. Each queued message holds one reference.
class ThreadMessageQueue
{
public:
  ThreadMessageQueue() = default;
  ThreadMessageQueue(const ThreadMessageQueue&) = delete;
  ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

  // Queues the object itself (no copy); a null object is ignored.
  void Push(AngelScript::CScriptAny* message) KORVA_EXCLUDES(m_lock);
  // The oldest message, its reference handed to the caller; waits up to
  // timeoutMs (negative: without limit). Null when none came in time, or
  // when the waiting script was stopped (CScriptRunControl).
  AngelScript::CScriptAny* Pop(std::int64_t timeoutMs) KORVA_EXCLUDES(m_lock);
  // Releases every queued message.
  void Clear() KORVA_EXCLUDES(m_lock);
  // Reports every queued message to the garbage collector.
  void EnumReferences(AngelScript::asIScriptEngine* engine) KORVA_EXCLUDES(m_lock);

private:
  CScriptLock m_lock;
  std::condition_variable m_changed;
  std::vector<AngelScript::CScriptAny*> m_messages KORVA_GUARDED_BY(m_lock);
};

// The script type "Thread": a script function ("void ThreadFunction()")
// run on an OS thread of its own, in a context of the same engine, which
// exchanges messages with the script that started it through an inbox
// ("send", "Thread::Receive") and an outbox ("Thread::Send", "receive").
//
// Threads and locks:
// - The state lock guards the context, the function, the OS thread and the
//   running flag; each queue has its own lock; no operation holds two of
//   these locks at once.
// - The count is atomic; the OS thread holds one reference while it runs.
//   The collector flag is atomic too, since a release on a script thread
//   clears it while the collector reads it.
// - The engine's run control (CScriptRunControl) counts the running
//   threads, so that the engine waits for them before it goes, and stops
//   their scripts and waits.
class ThreadWrapper
{
public:
  // "Thread::CreateThread": a thread object for the function (its
  // reference now belongs to the object), not started, announced to the
  // garbage collector. A null function gives an object whose "run" fails.
  static ThreadWrapper* Create(AngelScript::asIScriptFunction* function);

  void AddRef();
  void Release();
  // The garbage collector's behaviours.
  void SetGCFlag() { m_gcFlag.store(true); }
  bool GetGCFlag() { return m_gcFlag.load(); }
  int GetRefCount() { return m_refCount.load(); }
  void EnumReferences(AngelScript::asIScriptEngine* engine) KORVA_EXCLUDES(m_state);
  void ReleaseReferences(AngelScript::asIScriptEngine* engine) KORVA_EXCLUDES(m_state);

  // Starts the function on a new OS thread; false without a function, while
  // it runs, or while the engine is stopping. A finished run that was not
  // waited for is joined first.
  bool Run() KORVA_EXCLUDES(m_state);
  bool IsRunning() KORVA_EXCLUDES(m_state);
  void Send(AngelScript::CScriptAny& message) { m_inbox.Push(&message); }
  AngelScript::CScriptAny* ReceiveForever();
  AngelScript::CScriptAny* Receive(std::int64_t timeoutMs) { return m_outbox.Pop(timeoutMs); }
  // 1 when the function has returned and its OS thread was joined, 0 when
  // the time-out (negative: none) ran out first, -1 when no OS thread is
  // held (never started, or already waited for). The check and the join
  // happen under one lock, so two waiters never join one thread twice.
  int Wait(std::int64_t timeoutMs) KORVA_EXCLUDES(m_state);

  // The messaging of the thread functions themselves ("Thread::Receive",
  // "Thread::Send"): the calling thread object, null outside a thread
  // function.
  static ThreadWrapper* OfActiveContext();
  ThreadMessageQueue& GetInbox() { return m_inbox; }
  ThreadMessageQueue& GetOutbox() { return m_outbox; }

private:
  ThreadWrapper(AngelScript::asIScriptEngine* engine, AngelScript::asIScriptFunction* function);
  ~ThreadWrapper();

  static void ThreadMain(ThreadWrapper* thread, CScriptRunControl* control);
  // Prepares the context for a run; null (the run ends at once) when there
  // is no function or no context.
  AngelScript::asIScriptContext* PrepareRun() KORVA_EXCLUDES(m_state);
  void EndRun(AngelScript::asIScriptContext* context) KORVA_EXCLUDES(m_state);
  void JoinOrDetach() KORVA_REQUIRES(m_state);

  CScriptLock m_state;
  AngelScript::asIScriptEngine* m_engine KORVA_GUARDED_BY(m_state);
  AngelScript::asIScriptContext* m_context KORVA_GUARDED_BY(m_state) = nullptr;
  AngelScript::asIScriptFunction* m_function KORVA_GUARDED_BY(m_state);
  std::thread m_thread KORVA_GUARDED_BY(m_state);
  bool m_running KORVA_GUARDED_BY(m_state) = false;
  std::condition_variable m_finished;
  std::atomic<std::int32_t> m_refCount{1};
  std::atomic<bool> m_gcFlag{false};
  ThreadMessageQueue m_inbox;
  ThreadMessageQueue m_outbox;
};

// Registers the funcdef "ThreadFunction", the type "Thread" and, in the
// namespace "Thread", "Receive", "ReceiveForever", "Send" and
// "CreateThread". The engine's default namespace is restored afterwards.
void RegisterThread(AngelScript::asIScriptEngine* engine);

} // namespace Korva::AngelScriptEngine

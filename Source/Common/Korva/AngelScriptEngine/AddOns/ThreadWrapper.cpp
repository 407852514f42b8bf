/*
 * Runs a script function on an OS thread of its own and passes messages between it and the scripts
 * that hold its handle. The running function receives from the thread object's inbox and sends to
 * its outbox, from which holders of the handle receive. Run starts ThreadMain, which takes a
 * context from the engine, executes the function, marks the end and drops the reference the run
 * held. m_state guards the fields of the run, and each queue has its own lock. Blocking calls ask
 * CScriptRunControl whether they may go on, so a stopped script does not wait for ever.
 */
#include "Korva/AngelScriptEngine/AddOns/ThreadWrapper.h"

#include "Korva/AngelScriptEngine/CScriptRunControl.h"
#include "Korva/AngelScriptEngine/ScriptCalls.h"
#include "Korva/AngelScriptEngine/ScriptUserDataKeys.h"
#include "Korva/Core/Locks/CScopedLock.h"

#include <angelscript/scriptany.h>

#include <chrono>
#include <string>
#include <system_error>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

namespace {

constexpr const char* kMainThreadMessaging = "Cannot call global thread messaging in the main thread";
constexpr std::int64_t kForeverSliceMs = 10000;

// A negative timeout becomes time_point::max(), which HasPassed treats as no deadline; a timeout
// of 0 gives a deadline that has passed at the first check.
std::chrono::steady_clock::time_point DeadlineAfter(std::int64_t timeoutMs)
{
  if (timeoutMs < 0)
    return std::chrono::steady_clock::time_point::max();
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

bool HasPassed(std::chrono::steady_clock::time_point deadline)
{
  return deadline != std::chrono::steady_clock::time_point::max() && std::chrono::steady_clock::now() >= deadline;
}

// The calling thread function's object; outside one, the script exception
// of the main thread's messaging.
ThreadWrapper* CallingThread()
{
  ThreadWrapper* thread = ThreadWrapper::OfActiveContext();
  if (thread == nullptr)
  {
    if (asIScriptContext* context = asGetActiveContext())
      context->SetException(kMainThreadMessaging);
  }
  return thread;
}

CScriptAny* GlobalReceive(std::int64_t timeoutMs)
{
  ThreadWrapper* thread = CallingThread();
  return thread != nullptr ? thread->GetInbox().Pop(timeoutMs) : nullptr;
}

CScriptAny* GlobalReceiveForever()
{
  ThreadWrapper* thread = CallingThread();
  if (thread == nullptr)
    return nullptr;
  asIScriptContext* context = asGetActiveContext();
  CScriptAny* message = nullptr;
  // Pop gives null both on timeout and on a stop, so the run control is asked after each slice of
  // 10000 ms; null leaves this loop only on a stop.
  while (message == nullptr && CScriptRunControl::MayContinue(context))
    message = thread->GetInbox().Pop(kForeverSliceMs);
  return message;
}

void GlobalSend(CScriptAny& message)
{
  if (ThreadWrapper* thread = CallingThread())
    thread->GetOutbox().Push(&message);
}

} // namespace

// Queue ------------------------------------------------------------------

void ThreadMessageQueue::Push(CScriptAny* message)
{
  if (message == nullptr)
    return;
  // The queue holds this reference until Pop hands it to the receiver or Clear drops it.
  message->AddRef();
  {
    Core::CScopedLock held(m_lock);
    m_messages.push_back(message);
  }
  m_changed.notify_one();
}

CScriptAny* ThreadMessageQueue::Pop(std::int64_t timeoutMs)
{
  asIScriptContext* waiter = asGetActiveContext();
  const auto deadline = DeadlineAfter(timeoutMs);
  Core::CScopedLock held(m_lock);
  // The queue is looked at before the deadline, so Pop(0) takes a waiting message and returns null
  // only when there is none. The loop also covers spurious wakes and messages that another
  // receiver took first.
  while (m_messages.empty())
  {
    if (!CScriptRunControl::MayContinue(waiter) || HasPassed(deadline))
      return nullptr;
    m_lock.WaitUntil(m_changed, CScriptRunControl::NextWake(deadline));
  }
  CScriptAny* message = m_messages.front();
  m_messages.erase(m_messages.begin());
  return message;
}

void ThreadMessageQueue::Clear()
{
  // The messages are moved out under the lock and released after it, since a release can destroy
  // what the message contains, which should not run with m_lock held.
  std::vector<CScriptAny*> released;
  {
    Core::CScopedLock held(m_lock);
    released.swap(m_messages);
  }
  for (CScriptAny* message : released)
    message->Release();
}

void ThreadMessageQueue::EnumReferences(asIScriptEngine* engine)
{
  Core::CScopedLock held(m_lock);
  for (CScriptAny* message : m_messages)
    engine->GCEnumCallback(message);
}

// Thread -----------------------------------------------------------------

ThreadWrapper::ThreadWrapper(asIScriptEngine* engine, asIScriptFunction* function)
    : m_engine(engine), m_function(function)
{}

ThreadWrapper::~ThreadWrapper() = default;

// Takes over the caller's reference to the function: the object keeps it without AddRef, and it is
// released here when there is no context. The collector is told of the object because a thread can
// be part of a cycle, for instance through a message holding its own handle.
ThreadWrapper* ThreadWrapper::Create(asIScriptFunction* function)
{
  asIScriptContext* context = asGetActiveContext();
  if (context == nullptr)
  {
    if (function != nullptr)
      function->Release();
    return nullptr;
  }
  asIScriptEngine* engine = context->GetEngine();
  auto* thread = new ThreadWrapper(engine, function);
  engine->NotifyGarbageCollectorOfNewObject(thread, static_cast<asITypeInfo*>(engine->GetUserData(kThreadTypeUserData)));
  return thread;
}

ThreadWrapper* ThreadWrapper::OfActiveContext()
{
  asIScriptContext* context = asGetActiveContext();
  return context != nullptr ? static_cast<ThreadWrapper*>(context->GetUserData(kThreadUserData)) : nullptr;
}

void ThreadWrapper::AddRef()
{
  // The collector sets the flag and later looks whether it still stands; clearing it on each count
  // change shows that the object was in use meanwhile.
  m_gcFlag.store(false);
  m_refCount.fetch_add(1);
}

void ThreadWrapper::Release()
{
  m_gcFlag.store(false);
  if (m_refCount.fetch_sub(1) != 1)
    return;
  ReleaseReferences(nullptr);
  {
    // A run holds a reference of its own, so at zero no function is running. The lock ends with
    // its scope, before the delete destroys m_state.
    Core::CScopedLock held(m_state);
    JoinOrDetach();
  }
  delete this;
}

// A thread object whose last reference goes on its own OS thread (the
// script dropped every handle while the function ran) cannot join itself:
// the OS thread is detached and ends on its own.
void ThreadWrapper::JoinOrDetach()
{
  if (!m_thread.joinable())
    return;
  if (m_thread.get_id() == std::this_thread::get_id())
    m_thread.detach();
  else
    m_thread.join();
}

void ThreadWrapper::EnumReferences(asIScriptEngine* engine)
{
  // The reference held by a run is not reported here, so the collector sees it as held from
  // outside and keeps a running thread alive.
  m_inbox.EnumReferences(engine);
  m_outbox.EnumReferences(engine);
  Core::CScopedLock held(m_state);
  if (m_context != nullptr)
    engine->GCEnumCallback(m_context);
  if (m_function != nullptr)
    engine->GCEnumCallback(m_function);
}

void ThreadWrapper::ReleaseReferences(asIScriptEngine* /*engine*/)
{
  // Called by the collector to break cycles and by Release at the end; the cleared pointers keep a
  // second call from releasing twice, and Run refuses from then on.
  m_outbox.Clear();
  m_inbox.Clear();
  Core::CScopedLock held(m_state);
  if (m_function != nullptr)
    m_function->Release();
  if (m_context != nullptr && m_engine != nullptr)
    m_engine->ReturnContext(m_context);
  m_function = nullptr;
  m_context = nullptr;
  m_engine = nullptr;
}

bool ThreadWrapper::Run()
{
  Core::CScopedLock held(m_state);
  if (m_function == nullptr || m_running)
    return false;
  // The OS thread of a finished run that was never waited for.
  JoinOrDetach();
  CScriptRunControl* control = CScriptRunControl::Of(m_engine);
  // Each successful BeginScriptThread is matched by one EndScriptThread, in the catch below or at
  // the end of ThreadMain.
  if (control != nullptr && !control->BeginScriptThread())
    return false;
  m_running = true;
  // This reference belongs to the new thread and is dropped by ThreadMain. It must be taken before
  // the start; the new thread then waits in PrepareRun for m_state, until m_thread is assigned and
  // Run returns.
  AddRef();
  try
  {
    m_thread = std::thread(&ThreadWrapper::ThreadMain, this, control);
  }
  catch (const std::system_error&)
  {
    m_running = false;
    // Not Release, which would take m_state again if the count reached zero; the caller's handle
    // keeps it above that.
    m_refCount.fetch_sub(1);
    if (control != nullptr)
      control->EndScriptThread();
    return false;
  }
  return true;
}

bool ThreadWrapper::IsRunning()
{
  Core::CScopedLock held(m_state);
  return m_running;
}

CScriptAny* ThreadWrapper::ReceiveForever()
{
  asIScriptContext* context = asGetActiveContext();
  CScriptAny* message = nullptr;
  while (message == nullptr && CScriptRunControl::MayContinue(context))
    message = m_outbox.Pop(kForeverSliceMs);
  return message;
}

int ThreadWrapper::Wait(std::int64_t timeoutMs)
{
  asIScriptContext* waiter = asGetActiveContext();
  const auto deadline = DeadlineAfter(timeoutMs);
  Core::CScopedLock held(m_state);
  // The result is -1 when there is no thread to wait for, 0 when the deadline passed or the script
  // is being stopped, and 1 when the thread was joined. After run(), wait(0) on a busy thread
  // gives 0, wait() gives 1 and another wait() gives -1.
  if (!m_thread.joinable())
    return -1;
  while (m_running)
  {
    if (!CScriptRunControl::MayContinue(waiter) || HasPassed(deadline))
      return 0;
    m_state.WaitUntil(m_finished, CScriptRunControl::NextWake(deadline));
  }
  // Another waiter may have joined it while this one waited.
  if (!m_thread.joinable())
    return -1;
  // Joining with m_state held does not deadlock: the thread has left EndRun, and its Release takes
  // no lock while the waiter's handle exists.
  JoinOrDetach();
  return 1;
}

asIScriptContext* ThreadWrapper::PrepareRun()
{
  Core::CScopedLock held(m_state);
  if (m_function == nullptr || m_engine == nullptr)
    return nullptr;
  if (m_context == nullptr)
    m_context = m_engine->RequestContext();
  if (m_context == nullptr)
  {
    m_engine->WriteMessage("", 0, 0, asMSGTYPE_ERROR, "Failed to start thread: no available context");
    return nullptr;
  }
  m_context->Prepare(m_function);
  m_context->SetUserData(this, kThreadUserData);
  return m_context;
}

void ThreadWrapper::EndRun(asIScriptContext* context)
{
  {
    Core::CScopedLock held(m_state);
    m_running = false;
    if (context != nullptr)
    {
      // The context goes back to the engine for reuse; with the user data left in, a later script
      // running on it would pass for this thread.
      context->SetUserData(nullptr, kThreadUserData);
      if (m_engine != nullptr)
        m_engine->ReturnContext(context);
      m_context = nullptr;
    }
  }
  m_finished.notify_all();
}

// A script exception the thread's function did not catch ends the thread;
// the engine's messages say where and why, as for one on the owner's side
// (a thread's messages wait for the owner's thread, which delivers them).
void ReportUncaughtException(asIScriptEngine* engine, asIScriptContext* context)
{
  // As long as the owner's side lets an exception's text be.
  constexpr size_t kMaxExceptionText = 16 * 1024;
  const char* section = nullptr;
  int column = 0;
  const int line = context->GetExceptionLineNumber(&column, &section);
  const char* exception = context->GetExceptionString();
  const std::string text = "Exception in a script thread: " +
                           std::string(exception != nullptr ? exception : "").substr(0, kMaxExceptionText);
  engine->WriteMessage(section != nullptr ? section : "", line, column, asMSGTYPE_ERROR, text.c_str());
}

// The order matters: an exception is reported before EndRun gives the context back, EndRun runs
// even without a context so that waiters wake, and Release follows it because it may delete the
// thread object. After that only control is used, and asThreadCleanup frees AngelScript's
// per-thread data last.
void ThreadWrapper::ThreadMain(ThreadWrapper* thread, CScriptRunControl* control)
{
  if (control != nullptr)
    control->EnterScriptThread();
  asIScriptContext* context = thread->PrepareRun();
  // A script exception, or a stop, ends the function.
  if (context != nullptr && context->Execute() == asEXECUTION_EXCEPTION)
    ReportUncaughtException(context->GetEngine(), context);
  thread->EndRun(context);
  thread->Release();
  if (control != nullptr)
    control->EndScriptThread();
  asThreadCleanup();
}

void RegisterThread(asIScriptEngine* engine)
{
  const CScriptRegistrar script(engine);
  const EScriptCallForm form = script.GetForm();
  engine->RegisterFuncdef("void ThreadFunction()");
  // asOBJ_GC obliges the type to have the five collector behaviours registered below. No factory
  // is registered, so scripts make a Thread through CreateThread, which reads the user data set
  // here.
  const int threadTypeId = engine->RegisterObjectType("Thread", 0, asOBJ_REF | asOBJ_GC);
  engine->SetUserData(engine->GetTypeInfoById(threadTypeId), kThreadTypeUserData);
  script.Behaviour("Thread", asBEHAVE_ADDREF, "void f()", MethodCall<&ThreadWrapper::AddRef>(form));
  script.Behaviour("Thread", asBEHAVE_RELEASE, "void f()", MethodCall<&ThreadWrapper::Release>(form));
  script.Behaviour("Thread", asBEHAVE_SETGCFLAG, "void f()", MethodCall<&ThreadWrapper::SetGCFlag>(form));
  script.Behaviour("Thread", asBEHAVE_GETGCFLAG, "bool f()", MethodCall<&ThreadWrapper::GetGCFlag>(form));
  script.Behaviour("Thread", asBEHAVE_GETREFCOUNT, "int f()", MethodCall<&ThreadWrapper::GetRefCount>(form));
  script.Behaviour("Thread", asBEHAVE_ENUMREFS, "void f(int&in)", MethodCall<&ThreadWrapper::EnumReferences>(form));
  script.Behaviour("Thread", asBEHAVE_RELEASEREFS, "void f(int&in)",
                   MethodCall<&ThreadWrapper::ReleaseReferences>(form));
  script.Method("Thread", "bool run()", MethodCall<&ThreadWrapper::Run>(form));
  script.Method("Thread", "bool isRunning()", MethodCall<&ThreadWrapper::IsRunning>(form));
  script.Method("Thread", "void send(any &in)", MethodCall<&ThreadWrapper::Send>(form));
  script.Method("Thread", "any@ receiveForever()", MethodCall<&ThreadWrapper::ReceiveForever>(form));
  script.Method("Thread", "any@ receive(int64 timeout=-1)", MethodCall<&ThreadWrapper::Receive>(form));
  script.Method("Thread", "int wait(int64 timeout=-1)", MethodCall<&ThreadWrapper::Wait>(form));

  const std::string previousNamespace = engine->GetDefaultNamespace();
  engine->SetDefaultNamespace("Thread");
  script.Global("any@ Receive(int64 timeout=-1)", GlobalCall<&GlobalReceive>(form));
  script.Global("any@ ReceiveForever()", GlobalCall<&GlobalReceiveForever>(form));
  script.Global("void Send(any& in)", GlobalCall<&GlobalSend>(form));
  script.Global("Thread@ CreateThread(ThreadFunction @func)", GlobalCall<&ThreadWrapper::Create>(form));
  engine->SetDefaultNamespace(previousNamespace.c_str());
}

} // namespace Korva::AngelScriptEngine

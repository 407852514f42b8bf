#include "Korva/AngelScriptEngine/CScriptRunControl.h"

#include "Korva/AngelScriptEngine/ScriptUserDataKeys.h"
#include "Korva/Core/CScopedLock.h"
#include "Korva/System/CPreciseCPUWatch.h"

#include <algorithm>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

namespace {
// The control of the script thread running on this OS thread, if any.
thread_local const CScriptRunControl* t_scriptThreadControl = nullptr;
// Checks of this thread since its last clock read.
thread_local unsigned t_checksSinceClock = 0;
} // namespace

void CScriptRunControl::Attach(asIScriptEngine* engine)
{
  m_threadsStopped.store(false, std::memory_order_release);
  m_deadline.store(kNoDeadline, std::memory_order_release);
  m_timedOut.store(false);
  m_runDepth = 0;
  if (engine == nullptr)
    return;
  engine->SetUserData(this, kRunControlUserData);
  engine->SetContextCallbacks(&CScriptRunControl::RequestContext, &CScriptRunControl::ReturnContext, this);
}

CScriptRunControl* CScriptRunControl::Of(const asIScriptEngine* engine)
{
  return engine != nullptr ? static_cast<CScriptRunControl*>(engine->GetUserData(kRunControlUserData)) : nullptr;
}

void CScriptRunControl::Watch(asIScriptContext* context)
{
  if (context != nullptr)
    context->SetLineCallback(asFUNCTION(&CScriptRunControl::LineCallback), this, asCALL_CDECL_OBJLAST);
}

CScriptRunControl::CRunScope::CRunScope(CScriptRunControl* control) : m_control(control)
{
  if (m_control == nullptr)
    return;
  m_outermost = m_control->m_runDepth++ == 0;
  if (!m_outermost)
    return;
  m_control->m_timedOut.store(false);
  std::int64_t deadline = kNoDeadline;
  if (m_control->m_timeLimitMs > 0.0)
  {
    const double nanoseconds = m_control->m_timeLimitMs * 1.0e6;
    deadline = nanoseconds < static_cast<double>(kNoDeadline / 2) ? Now() + static_cast<std::int64_t>(nanoseconds)
                                                                  : kNoDeadline;
  }
  m_control->m_deadline.store(deadline, std::memory_order_release);
}

CScriptRunControl::CRunScope::~CRunScope()
{
  if (m_control != nullptr && --m_control->m_runDepth == 0)
    m_control->m_deadline.store(kNoDeadline, std::memory_order_release);
}

bool CScriptRunControl::MayContinue(asIScriptContext* context)
{
  CScriptRunControl* control = context != nullptr ? Of(context->GetEngine()) : nullptr;
  if (control == nullptr || control->MayGoOn(/*readClock=*/true))
    return true;
  context->Abort();
  return false;
}

std::chrono::steady_clock::time_point CScriptRunControl::NextWake(std::chrono::steady_clock::time_point deadline)
{
  return std::min(deadline, std::chrono::steady_clock::now() + kWaitSlice);
}

bool CScriptRunControl::BeginScriptThread()
{
  Core::CScopedLock held(m_threadsLock);
  if (AreScriptThreadsStopped())
    return false;
  ++m_runningThreads;
  return true;
}

void CScriptRunControl::EnterScriptThread()
{
  t_scriptThreadControl = this;
}

void CScriptRunControl::EndScriptThread()
{
  t_scriptThreadControl = nullptr;
  Core::CScopedLock held(m_threadsLock);
  --m_runningThreads;
  m_threadsEnded.notify_all();
}

bool CScriptRunControl::IsScriptThread() const
{
  return t_scriptThreadControl == this;
}

void CScriptRunControl::StopScriptThreads()
{
  m_threadsStopped.store(true, std::memory_order_release);
  Core::CScopedLock held(m_threadsLock);
  while (m_runningThreads > 0)
    m_threadsLock.Wait(m_threadsEnded);
}

void CScriptRunControl::LineCallback(asIScriptContext* context, CScriptRunControl* control)
{
  bool readClock = false;
  if (++t_checksSinceClock >= kClockCheckPeriod)
  {
    t_checksSinceClock = 0;
    readClock = true;
  }
  if (!control->MayGoOn(readClock))
    context->Abort();
}

bool CScriptRunControl::MayGoOn(bool readClock)
{
  // Script threads are not bound by the owner's time limit, only stopped.
  if (IsScriptThread())
    return !AreScriptThreadsStopped();
  if (!readClock)
    return true;
  const std::int64_t deadline = m_deadline.load(std::memory_order_acquire);
  if (deadline == kNoDeadline || Now() < deadline)
    return true;
  m_timedOut.store(true);
  return false;
}

std::int64_t CScriptRunControl::Now()
{
  return static_cast<std::int64_t>(System::CPreciseCPUWatch::GetCurrentTime());
}

asIScriptContext* CScriptRunControl::RequestContext(asIScriptEngine* engine, void* control)
{
  asIScriptContext* context = engine->CreateContext();
  static_cast<CScriptRunControl*>(control)->Watch(context);
  return context;
}

void CScriptRunControl::ReturnContext(asIScriptEngine* /*engine*/, asIScriptContext* context, void* /*control*/)
{
  if (context != nullptr)
    context->Release();
}

} // namespace Korva::AngelScriptEngine

/*
 * Interrupts running scripts from checks that are made while they execute. Attach hooks context
 * creation so that requested contexts carry a line callback with its own counter, and CRunScope
 * sets the deadline those checks compare against. LineCallback and MayContinue both ask MayGoOn
 * and abort the context when it says no. Script threads go through BeginScriptThread,
 * EnterScriptThread and EndScriptThread in that order, because StopScriptThreads waits on the
 * count they keep.
 */
#include "Korva/AngelScriptEngine/CScriptRunControl.h"

#include "Korva/AngelScriptEngine/ScriptUserDataKeys.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Clocks/CPreciseCPUWatch.h"

#include <algorithm>
#include <cstring>

namespace Korva::AngelScriptEngine {

using namespace AngelScript;


void CScriptRunControl::Attach(asIScriptEngine* engine)
{
  // The state is reset even for a null engine; the time limit set earlier is kept.
  m_stops.store(0, std::memory_order_release);
  m_deadline.store(kNoDeadline, std::memory_order_release);
  m_stopped.store(0);
  m_runDepth = 0;
  if (engine == nullptr)
    return;
  engine->SetUserData(this, kRunControlUserData);
  engine->SetContextCallbacks(&CScriptRunControl::RequestContext, &CScriptRunControl::ReturnContext, this);
  engine->SetContextUserDataCleanupCallback(&CScriptRunControl::FreeWatch, kRunWatchUserData);
}

CScriptRunControl* CScriptRunControl::Of(const asIScriptEngine* engine)
{
  return engine != nullptr ? static_cast<CScriptRunControl*>(engine->GetUserData(kRunControlUserData)) : nullptr;
}

void CScriptRunControl::Watch(asIScriptContext* context)
{
  if (context == nullptr)
    return;
  auto* watch = static_cast<SWatch*>(context->GetUserData(kRunWatchUserData));
  // A context watched before keeps its SWatch, so watching it again neither leaks the old one nor
  // restarts its count.
  if (watch == nullptr)
  {
    watch = new SWatch{this, 0};
    context->SetUserData(watch, kRunWatchUserData);
  }
  watch->control = this;
  context->SetLineCallback(asFUNCTION(&CScriptRunControl::LineCallback), watch, asCALL_CDECL_OBJLAST);
}

void CScriptRunControl::FreeWatch(asIScriptContext* context)
{
  delete static_cast<SWatch*>(context->GetUserData(kRunWatchUserData));
}

CScriptRunControl::CRunScope::CRunScope(CScriptRunControl* control) : m_control(control)
{
  if (m_control == nullptr)
    return;
  // The depth before the increment decides: 0 makes this run the outermost, 1 or more makes it
  // nested and leaves the deadline alone.
  m_outermost = m_control->m_runDepth++ == 0;
  if (!m_outermost)
    return;
  m_control->m_stopped.store(0);
  // Clears one bit only: with both set, 3 becomes 1, and script threads stay stopped.
  m_control->m_stops.fetch_and(~kRunExpired, std::memory_order_acq_rel);
  m_control->m_stopLocation.clear();
  std::int64_t deadline = kNoDeadline;
  if (m_control->m_timeLimitMs > 0.0)
  {
    const double nanoseconds = m_control->m_timeLimitMs * 1.0e6;
    // A limit of 250 ms gives 2.5e8 ns from now. One of half the int64 range or more counts as no
    // deadline, since the cast or the sum could overflow.
    deadline = nanoseconds < static_cast<double>(kNoDeadline / 2) ? Now() + static_cast<std::int64_t>(nanoseconds)
                                                                  : kNoDeadline;
  }
  m_control->m_deadline.store(deadline, std::memory_order_release);
}

CScriptRunControl::CRunScope::~CRunScope()
{
  if (m_control != nullptr && --m_control->m_runDepth == 0)
  {
    // The stop reason and location are left in place, so the owner can still read them after the
    // run.
    m_control->m_deadline.store(kNoDeadline, std::memory_order_release);
    m_control->m_stops.fetch_and(~kRunExpired, std::memory_order_acq_rel);
  }
}

bool CScriptRunControl::MayContinue(asIScriptContext* context)
{
  CScriptRunControl* control = context != nullptr ? Of(context->GetEngine()) : nullptr;
  // Waits call this once per slice rather than once per line, so the clock is read each time
  // instead of being counted down.
  if (control == nullptr || control->MayGoOn(/*readClock=*/true))
    return true;
  context->Abort();
  return false;
}

std::chrono::steady_clock::time_point CScriptRunControl::NextWake(std::chrono::steady_clock::time_point deadline)
{
  // With 60 ms left, successive waits end after about 25, 50 and 60 ms.
  return std::min(deadline, std::chrono::steady_clock::now() + kWaitSlice);
}

bool CScriptRunControl::BeginScriptThread()
{
  Core::CScopedLock held(m_threadsLock);
  // Tested under the same lock as the count: a starting thread is either counted before
  // StopScriptThreads looks, or sees the stop bit and is refused.
  if (AreScriptThreadsStopped())
    return false;
  ++m_runningThreads;
  return true;
}

void CScriptRunControl::EnterScriptThread()
{
  s_scriptThreadControl = this;
}

void CScriptRunControl::EndScriptThread()
{
  s_scriptThreadControl = nullptr;
  Core::CScopedLock held(m_threadsLock);
  --m_runningThreads;
  // Notified with the lock still held, so StopScriptThreads cannot return, and the control cannot
  // go away, while the condition is in use.
  m_threadsEnded.notify_all();
}

bool CScriptRunControl::IsScriptThread() const
{
  return s_scriptThreadControl == this;
}


void CScriptRunControl::StopScriptThreads()
{
  // The bit is set before the wait, or running scripts would have no reason to end. A counted
  // script thread must not call this: it would wait for itself.
  m_stops.fetch_or(kThreadsStopped, std::memory_order_acq_rel);
  Core::CScopedLock held(m_threadsLock);
  while (m_runningThreads > 0)
    m_threadsLock.Wait(m_threadsEnded);
}

void CScriptRunControl::LineCallback(asIScriptContext* context, SWatch* watch)
{
  // The usual check: no reason to stop is set and the clock is not due.
  CScriptRunControl* control = watch->control;
  // Checks 1 to 63 leave the clock alone, and the 64th reads it and restarts the count.
  const bool clockDue = ++watch->checksSinceClock >= kClockCheckPeriod;
  if (!clockDue && control->m_stops.load(std::memory_order_relaxed) == 0) [[likely]]
    return;
  if (clockDue)
    watch->checksSinceClock = 0;
  // Depth is tested first and on script threads too: 10000 frames pass, 10001 stop. It sets no bit
  // in m_stops, so only this context is aborted.
  if (clockDue && context->GetCallstackSize() > kMaxCallDepth)
    control->RecordStop(EStop::kCallDepth, context);
  else if (control->MayGoOn(clockDue))
    return;
  else
    control->RecordStop(EStop::kTimeLimit, context);
  context->Abort();
}

bool CScriptRunControl::MayGoOn(bool readClock)
{
  // Script threads are not bound by the owner's time limit, only stopped.
  if (IsScriptThread())
    return !AreScriptThreadsStopped();
  if (HasExpired())
    return false;
  if (!readClock)
    return true;
  const std::int64_t deadline = m_deadline.load(std::memory_order_acquire);
  if (deadline == kNoDeadline || Now() < deadline)
    return true;
  // The exchange succeeds only while no reason is stored, so an earlier kCallDepth from a nested
  // run is not overwritten.
  int none = static_cast<int>(EStop::kNone);
  (void)m_stopped.compare_exchange_strong(none, static_cast<int>(EStop::kTimeLimit));
  m_stops.fetch_or(kRunExpired, std::memory_order_acq_rel);
  return false;
}

// The first reason of an owner-side run is the one reported; script threads
// only stop.
void CScriptRunControl::RecordStop(EStop reason, asIScriptContext* context)
{
  // Script threads leave here before touching m_stopLocation, which has no lock.
  if (IsScriptThread() || !m_stopLocation.empty())
    return;
  int none = static_cast<int>(EStop::kNone);
  (void)m_stopped.compare_exchange_strong(none, static_cast<int>(reason));
  // Code run by exec or eval has no file of its own: the frame that ran it
  // tells where the skin or script file is.
  constexpr const char* kThrowAwaySection = "_LocalScript_";
  const asUINT levels = context->GetCallstackSize();
  for (asUINT level = 0; level < levels; ++level)
  {
    const char* section = nullptr;
    int column = 0;
    const int line = context->GetLineNumber(level, &column, &section);
    if (section == nullptr || *section == '\0')
      continue;
    // Level 0 is the innermost frame. With "_LocalScript_" at 3:5 called from "a.as" at 40:2, the
    // first pass stores the former and the second replaces it with "a.as(40:2)". If no named file
    // follows, the innermost frame stays.
    if (m_stopLocation.empty() || std::strcmp(section, kThrowAwaySection) != 0)
      m_stopLocation = std::string(section) + "(" + std::to_string(line) + ":" + std::to_string(column) + ")";
    if (std::strcmp(section, kThrowAwaySection) != 0)
      return;
  }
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
  // Drops the reference CreateContext gave; contexts are not pooled, and FreeWatch deletes the
  // counter when the context is destroyed.
  if (context != nullptr)
    context->Release();
}

} // namespace Korva::AngelScriptEngine

/*
 * Gives scripts a re-entrant lock whose owner thread and depth are kept under an internal lock. A
 * waiting thread sleeps on a condition that the final unlock signals, and between sleeps asks the
 * run control whether its script may go on.
 */
#include "Korva/AngelScriptEngine/AddOns/MutexWrapper.h"

#include "Korva/AngelScriptEngine/CScriptRunControl.h"
#include "Korva/AngelScriptEngine/ScriptCalls.h"
#include "Korva/Core/Locks/CScopedLock.h"

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

void MutexWrapper::Release()
{
  if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

void MutexWrapper::Lock()
{
  asIScriptContext* context = asGetActiveContext();
  const std::thread::id self = std::this_thread::get_id();
  Core::CScopedLock held(m_state);
  if (m_depth > 0 && m_owner == self)
  {
    ++m_depth;
    return;
  }
  // The depth is tested again after each wake, as another thread may have taken the mutex first.
  // When the run control refuses, the call returns without owning it.
  while (m_depth > 0)
  {
    if (!CScriptRunControl::MayContinue(context))
      return;
    m_state.WaitUntil(m_released, CScriptRunControl::NextWake(std::chrono::steady_clock::time_point::max()));
  }
  m_owner = self;
  m_depth = 1;
}

void MutexWrapper::Unlock()
{
  bool notHeld = false;
  {
    Core::CScopedLock held(m_state);
    if (m_depth == 0 || m_owner != std::this_thread::get_id())
      notHeld = true;
    else if (--m_depth == 0)
    {
      m_owner = std::thread::id();
      m_released.notify_one();
    }
  }
  // Raised once the internal lock is released. Two locks by one thread need two unlocks; a third
  // ends here.
  if (notHeld)
  {
    if (asIScriptContext* context = asGetActiveContext())
      context->SetException(kNotHeldMessage);
  }
}

void RegisterMutex(asIScriptEngine* engine)
{
  const CScriptRegistrar script(engine);
  const EScriptCallForm form = script.GetForm();
  engine->RegisterObjectType("Mutex", 0, asOBJ_REF);
  script.Behaviour("Mutex", asBEHAVE_FACTORY, "Mutex@ f()", GlobalCall<&MutexWrapper::Create>(form));
  script.Behaviour("Mutex", asBEHAVE_ADDREF, "void f()", MethodCall<&MutexWrapper::AddRef>(form));
  script.Behaviour("Mutex", asBEHAVE_RELEASE, "void f()", MethodCall<&MutexWrapper::Release>(form));
  script.Method("Mutex", "void lock()", MethodCall<&MutexWrapper::Lock>(form));
  script.Method("Mutex", "void unlock()", MethodCall<&MutexWrapper::Unlock>(form));
}

} // namespace Korva::AngelScriptEngine

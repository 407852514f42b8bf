/*
 * Exposes a stopwatch to scripts as a reference type: RegisterStopWatch binds its reference
 * counting, start, stop and elapsed time, and the release of the last handle deletes the object.
 */
#include "Korva/AngelScriptEngine/AddOns/StopWatchWrapper.h"

#include "Korva/AngelScriptEngine/ScriptCalls.h"

namespace Korva::AngelScriptEngine {

using namespace AngelScript;

void StopWatchWrapper::Release()
{
  // fetch_sub returns the count before the subtraction, so 1 marks the last handle.
  if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

void StopWatchWrapper::Stop()
{
  if (m_watch.IsRunning())
    m_watch.Stop();
}

void RegisterStopWatch(asIScriptEngine* engine)
{
  const CScriptRegistrar script(engine);
  const EScriptCallForm form = script.GetForm();
  engine->RegisterObjectType("StopWatch", 0, asOBJ_REF);
  // The factory takes the generic form in both cases.
  script.Behaviour("StopWatch", asBEHAVE_FACTORY, "StopWatch@ f()", GlobalCall<&StopWatchWrapper::Create>(
                                                                        EScriptCallForm::kGeneric));
  script.Behaviour("StopWatch", asBEHAVE_ADDREF, "void f()", MethodCall<&StopWatchWrapper::AddRef>(form));
  script.Behaviour("StopWatch", asBEHAVE_RELEASE, "void f()", MethodCall<&StopWatchWrapper::Release>(form));
  // The "property" suffix lets a script read the value like a field: watch.elapsed calls
  // get_elapsed.
  script.Method("StopWatch", "double get_elapsed() const property", MethodCall<&StopWatchWrapper::GetElapsed>(form));
  script.Method("StopWatch", "void Start()", MethodCall<&StopWatchWrapper::Start>(form));
  script.Method("StopWatch", "void Stop()", MethodCall<&StopWatchWrapper::Stop>(form));
}

} // namespace Korva::AngelScriptEngine

#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Actions/CActionInfo.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/System/Locks/CPostGate.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <cassert>

namespace Korva::DataModel::Objects {

// An action whose work (a member function of its owner) runs later, from
// an invoker's queue, so that it runs after the event that executed it has
// been handled: a menu entry that opens a dialog, say. While a user
// gesture is in progress on the given capture, executing the action adds a
// level to it and the run ends that level, so the gesture stays open until
// the work is done.
//
// Runs are posted through a gate that the destructor closes: a run still
// queued when the action goes never starts. Execute and the runs belong to
// the invoker's thread (the counters are plain integers).
template <class T>
class TConstAsyncActionWrapper : public virtual IConstAction
{
public:
  using ExecuteMember = void (T::*)();
  using IsEnabledMember = bool (T::*)() const;
  using EnabledEventMember = Core::IEventProvider& (T::*)();

  // capture may be null (no gesture is held).
  TConstAsyncActionWrapper(T* owner, ExecuteMember execute, System::IThreadInvoker* invoker,
                           Core::ICapture* capture = nullptr, IsEnabledMember isEnabled = nullptr,
                           EnabledEventMember enabledEvent = nullptr)
      : m_execute(owner, execute), m_invoker(invoker), m_capture(capture), m_isEnabled(isEnabled),
        m_enabledEvent(enabledEvent)
  {
    assert(owner != nullptr && execute != nullptr && "every action binds an owner and the member that does the work");
    if (m_enabledEvent != nullptr)
      (owner->*m_enabledEvent)().AddListener(m_ownerListener);
  }
  TConstAsyncActionWrapper(const TConstAsyncActionWrapper&) = delete;
  TConstAsyncActionWrapper& operator=(const TConstAsyncActionWrapper&) = delete;
  ~TConstAsyncActionWrapper() override
  {
    m_gate.Close();
    if (m_enabledEvent != nullptr)
      (m_execute.GetTarget()->*m_enabledEvent)().RemoveListener(&m_ownerListener);
  }

  bool IsEnabled() const override
  {
    return m_isEnabled != nullptr ? (m_execute.GetTarget()->*m_isEnabled)() : true;
  }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  bool IsRunning() const override { return m_runningCount > 0; }
  Core::IEventProvider& GetRunningEvent() override { return m_running; }
  const IConstActionInfo& GetInfo() const override { return m_info; }
  CActionInfo& GetWritableInfo() { return m_info; }
  int GetHeldCaptures() const { return m_heldCaptures; }

  // Queues a run whatever the enabled state: callers that honour it ask
  // first. A run the invoker refuses is counted back at once.
  void Execute() override
  {
    if (m_runningCount++ == 0)
      m_running.Notify();
    const bool holdCapture = m_capture != nullptr && m_capture->IsCapturing();
    if (holdCapture)
    {
      ++m_heldCaptures;
      m_capture->BeginCapture();
    }
    if (m_invoker == nullptr || !m_gate.Post(*m_invoker, m_runStep))
      Finish();
  }

private:
  void Run()
  {
    m_execute.Execute();
    Finish();
  }
  void Finish()
  {
    if (--m_runningCount == 0)
      m_running.Notify();
    if (m_capture != nullptr && m_heldCaptures > 0)
    {
      --m_heldCaptures;
      m_capture->EndCapture();
    }
  }
  void OnOwnerEnabledChanged() { m_enabledChanged.Notify(); }

  CActionInfo m_info;
  Core::TCommand<T> m_execute;
  System::IThreadInvoker* m_invoker; // not owned
  Core::ICapture* m_capture;         // not owned, may be null
  IsEnabledMember m_isEnabled;
  EnabledEventMember m_enabledEvent;
  Core::CEventProvider m_enabledChanged;
  Core::CEventProvider m_running;
  Core::TCommand<TConstAsyncActionWrapper> m_ownerListener{this, &TConstAsyncActionWrapper::OnOwnerEnabledChanged};
  Core::TCommand<TConstAsyncActionWrapper> m_runStep{this, &TConstAsyncActionWrapper::Run};
  int m_runningCount = 0;
  int m_heldCaptures = 0;
  // Last member, closed first by the destructor.
  System::CPostGate m_gate;
};

} // namespace Korva::DataModel::Objects

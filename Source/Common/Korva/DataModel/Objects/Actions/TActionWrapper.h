#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Actions/CActionInfo.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include <cassert>

namespace Korva::DataModel::Objects {
// An action made of an owner's member functions: one that does the work and,
// optionally, the owner's enabled getter, setter and enabled-changed event.
// The owner must outlive the wrapper. No lock: the wrapper runs on the thread
// that executes it (the main thread for menus and skins).
template <class T>
class TActionWrapper : public virtual IAction
{
public:
  using ExecuteMember = void (T::*)();
  using IsEnabledMember = bool (T::*)() const;
  using EnabledEventMember = Core::IEventProvider& (T::*)();
  using SetEnabledMember = void (T::*)(bool);

  TActionWrapper(T* owner, ExecuteMember execute, IsEnabledMember isEnabled = nullptr,
                 EnabledEventMember enabledEvent = nullptr, SetEnabledMember setEnabled = nullptr)
      : m_execute(owner, execute), m_isEnabled(isEnabled), m_setEnabled(setEnabled), m_enabledEvent(enabledEvent)
  {
    assert(owner != nullptr && execute != nullptr && "every action binds an owner and the member that does the work");
    if (m_enabledEvent != nullptr)
      (Owner()->*m_enabledEvent)().AddListener(m_ownerListener);
  }
  TActionWrapper(const TActionWrapper&) = delete;
  TActionWrapper& operator=(const TActionWrapper&) = delete;
  ~TActionWrapper() override
  {
    if (m_enabledEvent != nullptr)
      (Owner()->*m_enabledEvent)().RemoveListener(&m_ownerListener);
  }

  // With a getter the owner's answer, which is also cached; else the cache.
  bool IsEnabled() const override
  {
    if (m_isEnabled != nullptr)
      m_enabled = (Owner()->*m_isEnabled)();
    return m_enabled;
  }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  bool IsRunning() const override { return m_runningDepth > 0; }
  Core::IEventProvider& GetRunningEvent() override { return m_running; }
  const IConstActionInfo& GetInfo() const override { return m_info; }

  // Compared with the cached value only. With both a setter and the owner's
  // event, the owner's event tells the listeners; else the wrapper does.
  void SetEnabled(bool enabled) override
  {
    if (enabled == m_enabled)
      return;
    m_enabled = enabled;
    if (m_setEnabled != nullptr)
      (Owner()->*m_setEnabled)(enabled);
    if (m_setEnabled != nullptr && m_enabledEvent != nullptr)
      return;
    m_enabledChanged.Notify();
  }

  // Runs whatever the enabled state: callers that honour it ask first.
  void Execute() override
  {
    if (m_runningDepth++ == 0)
      m_running.Notify();
    m_execute.Execute();
    if (--m_runningDepth == 0)
      m_running.Notify();
  }

  CActionInfo& GetWritableInfo() { return m_info; }

private:
  T* Owner() const { return m_execute.GetTarget(); }
  // The cached value is refreshed by the next IsEnabled.
  void OnOwnerEnabledChanged() { m_enabledChanged.Notify(); }

  CActionInfo m_info;
  Core::TCommand<T> m_execute;
  IsEnabledMember m_isEnabled;
  SetEnabledMember m_setEnabled;
  EnabledEventMember m_enabledEvent;
  Core::CEventProvider m_enabledChanged;
  Core::CEventProvider m_running;
  Core::TCommand<TActionWrapper> m_ownerListener{this, &TActionWrapper::OnOwnerEnabledChanged};
  mutable bool m_enabled = true;
  int m_runningDepth = 0;
};
} // namespace Korva::DataModel::Objects

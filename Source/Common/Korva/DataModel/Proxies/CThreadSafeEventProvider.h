#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Locks/CPostGate.h"

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::DataModel {

// An event whose listeners always run on one thread, the invoker's: a
// notification raised there runs them at once, one raised elsewhere is
// posted and runs them when the invoker's thread gets to it. Listeners are
// added and removed on the invoker's thread only.
//
// Posted notifications go through a gate the destructor closes, so one
// still queued when the event goes does nothing.
class CThreadSafeEventProvider : public Core::CEventProvider
{
public:
  // invoker: not owned; null runs every notification at once.
  explicit CThreadSafeEventProvider(System::IThreadInvoker* invoker = nullptr) : m_invoker(invoker) {}
  ~CThreadSafeEventProvider() override { m_gate.Close(); }

  void SetInvoker(System::IThreadInvoker* invoker) { m_invoker = invoker; }
  // Any thread.
  void Notify() override;

private:
  void NotifyHere() { Core::CEventProvider::Notify(); }

  System::IThreadInvoker* m_invoker;
  Core::TCommand<CThreadSafeEventProvider> m_notify{this, &CThreadSafeEventProvider::NotifyHere};
  System::CPostGate m_gate;
};

} // namespace Korva::DataModel

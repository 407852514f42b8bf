#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"

namespace Korva::Core {

// An event provider that re-broadcasts another one: its listeners see every
// notification of the source, plus direct Notify calls on the wrapper. The
// source must outlive the wrapper or be reset to null before it goes.
class CEventProviderWrapper : public CEventProvider
{
public:
  explicit CEventProviderWrapper(ILock* lock = nullptr);
  ~CEventProviderWrapper() override;

  // Moves the forwarding listener from the old source to source (null: none),
  // under the wrapper's lock. That takes the wrapper's lock and then the
  // source's, while a notification of the source takes them the other way
  // round: with two different locks, change the source only on the thread
  // that notifies it, or give the wrapper the source's own lock.
  void SetSource(IEventProvider* source);
  IEventProvider* GetSource() const { return m_source; }

private:
  ILock* m_lock;
  IEventProvider* m_source = nullptr;
  TCommand<CEventProviderWrapper> m_forwarder;
};

} // namespace Korva::Core

#pragma once

#include "Korva/Core/CEventProvider.h"
#include "Korva/Core/TCommand.h"

namespace Korva::Core {

// An event provider that re-broadcasts another one: its listeners see every
// notification of the source, plus direct Notify calls on the wrapper. The
// source must outlive the wrapper or be reset to null before it goes.
class CEventProviderWrapper : public CEventProvider
{
public:
  explicit CEventProviderWrapper(ILock* lock = nullptr);
  ~CEventProviderWrapper() override;

  // Moves the forwarding listener from the old source to source (null: none).
  void SetSource(IEventProvider* source);
  IEventProvider* GetSource() const { return m_source; }

private:
  ILock* m_lock;
  IEventProvider* m_source = nullptr;
  TCommand<CEventProviderWrapper> m_forwarder;
};

} // namespace Korva::Core

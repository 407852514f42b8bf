#pragma once

#include "Korva/Core/Locks/ILock.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

namespace Korva::System {
// An invoker that runs every command at once on the calling thread inside its
// own lock, so that commands handed to it from several threads never overlap.
// Both invoke forms are synchronous.
class CMutexThreadInvoker : public virtual IThreadInvoker
{
public:
  CMutexThreadInvoker() = default;

  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override;
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override;
  // Every thread counts as the invoker's thread.
  bool IsCurrentThread() override { return true; }

  // The lock the commands run under, for owners that guard more with it.
  Core::ILock& GetLock() { return m_lock; }
  CCriticalSection& GetCriticalSection() { return m_lock; }

private:
  CCriticalSection m_lock;
};
} // namespace Korva::System

#pragma once

#include "Korva/Core/Values/IEnable.h"
#include "Korva/System/Invokers/CMTEventProvider.h"
#include "Korva/System/Threads/CMessageLoop.h"
#include "Korva/System/Invokers/CTimerWithThreadSynchronization.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Invokers/ITimerProvider.h"

#include <atomic>
#include <mutex>

namespace Korva::System {
// Timers whose clock is a private message loop and whose commands run on a
// target thread, synchronised so that runs never pile up on the target.
// Disabling stops the clock thread; the timers stay and resume when enabled.
class CThreadedTimer : public virtual ITimerProvider, public virtual Core::IEnable
{
public:
  CThreadedTimer(IThreadInvoker* target, bool enabled);
  // Stops the clock before the synchroniser frees its adapters.
  ~CThreadedTimer() override;

  CThreadedTimer(const CThreadedTimer&) = delete;
  CThreadedTimer& operator=(const CThreadedTimer&) = delete;

  // On the target thread, like the synchroniser's.
  void AddTimer(int periodMs, Core::ICommand* command) override;
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override;

  void SetEnabled(bool enabled) override;
  // Safe from any thread.
  bool IsEnabled() const override { return m_enabled.load(); }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }

  // Whether the clock thread runs.
  bool IsClockActive() const { return m_clockLoop.IsActive(); }

private:
  CMessageLoop m_clockLoop;
  CTimerWithThreadSynchronization m_synchroniser;
  // Read from any thread; changed under m_enableLock, which keeps two
  // callers of SetEnabled from starting or stopping the clock at once.
  std::atomic<bool> m_enabled;
  std::mutex m_enableLock;
  CMTEventProvider m_enabledChanged;
};
} // namespace Korva::System

#pragma once

#include <atomic>

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::System {
// Coalesces requests into at most one run per refresh period: Execute, from
// any thread and any number of times, only marks the command as wanted; the
// next timer tick runs it once on the timer provider's thread.
class CTimerCommandAdapter : public virtual Core::ICommand, public virtual Core::IRefreshTime
{
public:
  CTimerCommandAdapter(ITimerProvider* timers, Core::ICommand* command, bool owned);
  ~CTimerCommandAdapter() override;

  CTimerCommandAdapter(const CTimerCommandAdapter&) = delete;
  CTimerCommandAdapter& operator=(const CTimerCommandAdapter&) = delete;

  void Execute() override { m_pending.store(true); }

  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return m_refreshTime; }

  // The tick: runs the command when it was asked for since the last run.
  virtual void OnTimer();

  // While disabled, requests are kept until it is enabled again.
  void SetEnabled(bool enabled) { m_enabled.store(enabled); }
  bool IsEnabled() const { return m_enabled.load(); }

private:
  void AddTimerCommand(int ms);

  std::atomic<bool> m_pending{false};
  ITimerProvider* m_timers;
  Core::TOwnership<Core::ICommand> m_command;
  Core::TCommand<CTimerCommandAdapter>* m_timerCommand = nullptr;
  std::atomic<bool> m_enabled{true};
  int m_refreshTime = 50;
};
} // namespace Korva::System

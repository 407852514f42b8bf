#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/DataModel/IDisconnectAndPause.h"

namespace Korva::System {
class ITimerProvider;
} // namespace Korva::System

namespace Korva::AppEngine {
// The periodic event of a skin's TIMER: while enabled its command is
// registered with the model's timer provider, and each tick fires the
// elapsed event (not while paused); a timer that does not repeat disables
// itself after its first tick.
//
// A period below kMinPeriodMs (0 when the skin gives none) is registered at
// kMinPeriodMs: a timer of no period would keep the GUI thread busy with
// nothing but its ticks. GetRefreshTime answers the period as set.
//
// Threads: ticks come on the timer provider's thread, which is the thread
// that uses the model; no lock.
class CAppEngineTimer : public virtual Core::IRefreshTime,
                        public virtual Core::IEnable,
                        public virtual Core::ICommand,
                        public virtual DataModel::IDisconnectAndPause
{
public:
  static constexpr int kMinPeriodMs = 10;

  // timers may be null: the timer then never ticks.
  explicit CAppEngineTimer(System::ITimerProvider* timers);
  CAppEngineTimer(const CAppEngineTimer&) = delete;
  CAppEngineTimer& operator=(const CAppEngineTimer&) = delete;
  // Leaves the timer provider.
  ~CAppEngineTimer() override;

  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return m_period; }
  Core::IEventProvider& GetElapsedEvent() { return m_elapsed; }
  void SetEnabled(bool enabled) override;
  bool IsEnabled() const override { return m_running; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  void Disconnect() override {}
  void Pause(bool pause) override { m_paused = pause; }
  // A tick.
  void Execute() override;

  void SetRepeats(bool repeats) { m_repeats = repeats; }
  // The period the timer provider is given.
  int GetRegisteredPeriod() const;

private:
  Core::CEventProvider m_enabledChanged;
  Core::CEventProvider m_elapsed;
  System::ITimerProvider* m_timers; // not owned
  int m_period = 0;
  bool m_running = false;
  bool m_paused = false;
  bool m_repeats = true;
};
} // namespace Korva::AppEngine

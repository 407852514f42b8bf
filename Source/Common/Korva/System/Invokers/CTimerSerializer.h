#pragma once

#include <list>

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::System {
// Serves many coarse timers from one timer of another provider: periods are
// rounded up to multiples of 10 ms, the provider ticks at their greatest
// common divisor, and each entry counts ticks until its period is reached.
// Periods are counted in ticks, not measured, so a late tick delays every
// entry alike.
//
// It has no lock: timers are added and removed on the provider's thread (the
// thread its ticks run on). A command may remove itself or any other entry
// while it runs.
class CTimerSerializer : public virtual Core::ICommand, public virtual ITimerProvider, public virtual Core::IEnable
{
public:
  CTimerSerializer(ITimerProvider* provider, bool enabled);
  // Frees the entries without deleting their commands; the owner disables the
  // serializer first so that the provider no longer ticks it.
  ~CTimerSerializer() override;

  CTimerSerializer(const CTimerSerializer&) = delete;
  CTimerSerializer& operator=(const CTimerSerializer&) = delete;

  // The provider's tick.
  void Execute() override;

  // A command added twice has two entries.
  void AddTimer(int periodMs, Core::ICommand* command) override;
  // Removes the first entry of the command; deletes the command when deleteIt.
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override;

  void SetEnabled(bool enabled) override;
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }

  // Starts every entry's count afresh, as if all had just run.
  void ResetCounters();
  void ResetElapsedTimes() { ResetCounters(); }

  // Moves the timers to another provider, keeping the enabled state.
  void SetTimerProvider(ITimerProvider* provider);
  ITimerProvider* GetTimerProvider() const { return m_provider; }

  // The period the provider ticks at, −1 without entries.
  int GetBasePeriod() const { return m_basePeriod; }

private:
  struct CEntry
  {
    Core::ICommand* command;
    int counter;
    int period;
  };

  static int RoundPeriod(int periodMs);
  int CommonPeriod() const;
  void ChangeBasePeriod(int basePeriod);

  std::list<CEntry> m_entries;
  std::list<CEntry>::iterator m_cursor;
  int m_basePeriod = -1;
  ITimerProvider* m_provider;
  bool m_enabled;
  Core::CEventProvider m_enabledChanged;
};
} // namespace Korva::System

#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/System/Clocks/CPreciseCPUWatch.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::DataModel::Objects {

// The time in seconds since a stopwatch started, rounded to single precision,
// as the history objects stamp their samples.
double ElapsedSeconds(const System::CPreciseCPUWatch& watch);
// The x axis of a history object of span ms: "time" in "s" from -span to 0.
CParamInfo MakeTimeAxisInfo(int spanMs);

// What the history objects share: a read-only capture object (IBase) whose
// value is a swept function (Swept) sampled on a timer of the provider every
// refresh period, with a pause, and events of which the capture ones never
// fire. The timer runs on the provider's thread; no lock.
template <class IBase, class Swept>
class THistoryOverTime : public virtual IBase, public virtual Core::IRefreshTime, public virtual Core::IDisconnect
{
public:
  THistoryOverTime(const THistoryOverTime&) = delete;
  THistoryOverTime& operator=(const THistoryOverTime&) = delete;

  // The period (1 below 2 ms) also sizes the ring: span / period samples.
  void SetRefreshTime(int ms) override
  {
    m_refreshPeriod = ms < 2 ? 1.0 : ms;
    StopTimer();
    m_timerCommand = new Core::TCommand<THistoryOverTime>(this, &THistoryOverTime::Sample);
    m_timers.AddTimer(static_cast<int>(m_refreshPeriod), m_timerCommand);
    m_history.SetCapacity(static_cast<int>(static_cast<int>(m_history.GetDuration() * 1000.0) / m_refreshPeriod));
  }
  int GetRefreshTime() override { return static_cast<int>(m_refreshPeriod); }
  void SetPaused(bool paused) { m_running = !paused; }
  bool IsPaused() const { return !m_running; }

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return false; }

  // One timer tick: records the source (for owners that drive it themselves).
  void Sample()
  {
    if (!m_running || !HasSource())
      return;
    Record(ElapsedSeconds(m_watch));
    m_valueChanged.Notify();
  }

protected:
  explicit THistoryOverTime(System::ITimerProvider& timers) : m_timers(timers) {}
  // Derived destructors stop the timer first, so that no tick reaches a
  // half-destroyed object.
  ~THistoryOverTime() override { StopTimer(); }

  void StopTimer()
  {
    if (m_timerCommand == nullptr)
      return;
    m_timers.RemoveTimer(m_timerCommand, /*deleteIt=*/true);
    m_timerCommand = nullptr;
  }

  // The span's duration and the ring's capacity; the owner rebuilds its axis.
  void ApplyTimeSpan(int ms)
  {
    const double seconds = static_cast<double>(static_cast<float>(ms) * 0.001f);
    m_history.SetDuration(seconds);
    m_history.SetCapacity(static_cast<int>(seconds * 1000.0 / m_refreshPeriod));
  }

  virtual bool HasSource() const = 0;
  virtual void Record(double time) = 0;

  System::ITimerProvider& m_timers;
  Core::ICommand* m_timerCommand = nullptr; // handed to m_timers, deleted when removed
  Core::CEventProvider m_valueChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  Swept m_history;
  double m_refreshPeriod = 1.0;
  bool m_running = true;
  System::CPreciseCPUWatch m_watch;
};

} // namespace Korva::DataModel::Objects

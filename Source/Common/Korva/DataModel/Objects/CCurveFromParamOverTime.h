#pragma once

#include "Korva/Core/CEventProvider.h"
#include "Korva/Core/IDisconnect.h"
#include "Korva/Core/IRefreshTime.h"
#include "Korva/Core/TCommand.h"
#include "Korva/DataModel/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/CCurveInfo.h"
#include "Korva/Math/CSweptValues.h"
#include "Korva/System/CPreciseCPUWatch.h"
#include "Korva/System/ITimerProvider.h"

namespace Korva::DataModel::Objects {

// The recent history of a parameter as a read-only curve: y is the
// parameter's value, x the time in seconds from -span to 0 (now). The
// parameter is sampled on the timer provider's thread every refresh period
// into a ring that holds span / period samples. It never captures.
class CCurveFromParamOverTime : public virtual IConstCaptureCurve,
                                public virtual Core::IRefreshTime,
                                public virtual Core::IDisconnect
{
public:
  // Refresh period 50 ms, span 10000 ms; the source may be null.
  CCurveFromParamOverTime(IConstCaptureParam* source, System::ITimerProvider& timers);
  CCurveFromParamOverTime(const CCurveFromParamOverTime&) = delete;
  CCurveFromParamOverTime& operator=(const CCurveFromParamOverTime&) = delete;
  ~CCurveFromParamOverTime() override;

  void Connect(IConstCaptureParam* source);
  void Disconnect() override;
  void SetTimeSpan(int ms);
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return static_cast<int>(m_refreshPeriod); }
  void SetPaused(bool paused) { m_running = !paused; }
  bool IsPaused() const { return !m_running; }

  const IConstCurveInfo& GetInfo() const override { return m_info; }
  const IConstCurveInfo& GetObjectInfo() const override { return m_info; }
  const Math::IFunction& GetValue() const override { return m_history; }
  char* GetValueAsText() const override;
  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return false; }

  // One timer tick: samples the source (for tests and owners that drive it).
  void Sample();

private:
  void OnSourceInfoChanged();

  IConstCaptureParam* m_source = nullptr;
  System::ITimerProvider& m_timers;
  Core::ICommand* m_timerCommand = nullptr; // handed to m_timers, deleted when removed
  Core::CEventProvider m_valueChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  Math::CSweptValues m_history;
  CCurveInfo m_info;
  double m_refreshPeriod = 50.0;
  bool m_running = true;
  System::CPreciseCPUWatch m_watch;
  Core::TCommand<CCurveFromParamOverTime> m_infoCommand{this, &CCurveFromParamOverTime::OnSourceInfoChanged};
};

// The time in seconds since a stopwatch started, rounded to single precision,
// as the history objects stamp their samples.
double ElapsedSeconds(const System::CPreciseCPUWatch& watch);
// The x axis of a history object of span ms: "time" in "s" from -span to 0.
CParamInfo MakeTimeAxisInfo(int spanMs);

} // namespace Korva::DataModel::Objects

#pragma once

#include "Korva/Core/CEventProvider.h"
#include "Korva/Core/IDisconnect.h"
#include "Korva/Core/IRefreshTime.h"
#include "Korva/Core/TCommand.h"
#include "Korva/DataModel/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/CSurfaceInfo.h"
#include "Korva/Math/CSweptCurvesFunction.h"
#include "Korva/System/CPreciseCPUWatch.h"
#include "Korva/System/ITimerProvider.h"

namespace Korva::DataModel::Objects {

// The recent history of a curve as a read-only surface: z is the curve's
// value, x the time in seconds from -span to 0, y the curve's x. The curve's
// current function is cloned on the timer provider's thread every refresh
// period. It never captures.
class CCaptureSurfaceFromCurveOverTime : public virtual IConstCaptureSurface,
                                         public virtual Core::IRefreshTime,
                                         public virtual Core::IDisconnect
{
public:
  // Refresh period 100 ms, span 10000 ms; the source may be null.
  CCaptureSurfaceFromCurveOverTime(IConstCaptureCurve* source, System::ITimerProvider& timers);
  CCaptureSurfaceFromCurveOverTime(const CCaptureSurfaceFromCurveOverTime&) = delete;
  CCaptureSurfaceFromCurveOverTime& operator=(const CCaptureSurfaceFromCurveOverTime&) = delete;
  ~CCaptureSurfaceFromCurveOverTime() override;

  void Connect(IConstCaptureCurve* source);
  void Disconnect() override;
  void SetTimeSpan(int ms);
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return static_cast<int>(m_refreshPeriod); }
  void SetPaused(bool paused) { m_running = !paused; }
  bool IsPaused() const { return !m_running; }

  const IConstSurfaceInfo& GetInfo() const override { return m_info; }
  const IConstSurfaceInfo& GetObjectInfo() const override { return m_info; }
  const Math::IBinaryFunction& GetValue() const override { return m_history; }
  char* GetValueAsText() const override;
  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return false; }

  // One timer tick: records the source's current curve.
  void Sample();

private:
  void OnSourceInfoChanged();
  void DropSource();

  IConstCaptureCurve* m_source = nullptr;
  System::ITimerProvider& m_timers;
  Core::ICommand* m_timerCommand = nullptr; // handed to m_timers, deleted when removed
  Core::CEventProvider m_valueChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  Math::CSweptCurvesFunction m_history;
  CSurfaceInfo m_info;
  double m_refreshPeriod = 100.0;
  bool m_running = true;
  System::CPreciseCPUWatch m_watch;
  Core::TCommand<CCaptureSurfaceFromCurveOverTime> m_infoCommand{
      this, &CCaptureSurfaceFromCurveOverTime::OnSourceInfoChanged};
};

} // namespace Korva::DataModel::Objects

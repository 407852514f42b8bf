/*
 * Turns a changing curve into a scrolling surface. A timer command calls Sample, which stamps the
 * source's current function with the stopwatch time, adds it to m_history and fires value-changed.
 * Span and refresh period together set the history's capacity, so both setters recompute it. The
 * source is borrowed and must still exist when it is dropped, because its change event is used to
 * detach m_infoCommand.
 */
#include "Korva/DataModel/Objects/CCaptureSurfaceFromCurveOverTime.h"

#include "Korva/DataModel/Objects/CCurveFromParamOverTime.h"
#include "Korva/DataModel/ValueText.h"
#include "Korva/Math/CConstantFunction.h"

namespace Korva::DataModel::Objects {

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(IConstCaptureCurve* source,
                                                                   System::ITimerProvider& timers)
    : m_timers(timers)
{
  if (source != nullptr)
    Connect(source);
  SetRefreshTime(100);
  SetTimeSpan(10000);
  m_watch.Start();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
  // The timer goes before the source and the history that its command works on.
  m_timers.RemoveTimer(m_timerCommand, /*deleteIt=*/true);
  DropSource();
}

void CCaptureSurfaceFromCurveOverTime::SetTimeSpan(int ms)
{
  const double seconds = static_cast<double>(static_cast<float>(ms) * 0.001f);
  m_history.SetDuration(seconds);
  // The quotient is truncated: 10000 ms at a period of 100 gives 100 curves, 250 ms gives 2.
  m_history.SetCapacity(static_cast<int>(seconds * 1000.0 / m_refreshPeriod));
  m_info.SetXInfo(MakeTimeAxisInfo(ms));
  m_valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetRefreshTime(int ms)
{
  m_refreshPeriod = ms < 2 ? 1.0 : ms;
  m_timers.RemoveTimer(m_timerCommand, /*deleteIt=*/true);
  m_timerCommand =
      new Core::TCommand<CCaptureSurfaceFromCurveOverTime>(this, &CCaptureSurfaceFromCurveOverTime::Sample);
  m_timers.AddTimer(static_cast<int>(m_refreshPeriod), m_timerCommand);
  m_history.SetCapacity(static_cast<int>(static_cast<int>(m_history.GetDuration() * 1000.0) / m_refreshPeriod));
}

void CCaptureSurfaceFromCurveOverTime::Sample()
{
  // The stopwatch runs on while paused, so a pause leaves a gap in the recorded times.
  if (!m_running || m_source == nullptr)
    return;
  m_history.AddCurve(m_source->GetValue(), ElapsedSeconds(m_watch));
  m_valueChanged.Notify();
}

void CCaptureSurfaceFromCurveOverTime::DropSource()
{
  if (m_source != nullptr)
    m_source->GetInfo().GetChangeEvent().RemoveListener(&m_infoCommand);
  m_source = nullptr;
  m_history.SetDefaultValue(Math::CConstantFunction(0.0));
}

void CCaptureSurfaceFromCurveOverTime::Connect(IConstCaptureCurve* source)
{
  // Taken before DropSource clears the pointer. Only replacing or removing a source notifies here,
  // and listeners then run while m_source is null.
  const bool hadSource = m_source != nullptr;
  DropSource();
  if (hadSource)
    m_valueChanged.Notify();
  m_source = source;
  if (m_source == nullptr)
    return;
  // Called directly because the change event reports only later changes.
  OnSourceInfoChanged();
  m_source->GetInfo().GetChangeEvent().AddListener(m_infoCommand);
}

void CCaptureSurfaceFromCurveOverTime::Disconnect() { DropSource(); }

void CCaptureSurfaceFromCurveOverTime::OnSourceInfoChanged()
{
  const IConstCurveInfo& curve = m_source->GetInfo();
  // Time occupies the surface's x, so the curve's axes move up by one: its x becomes y and its y
  // becomes z.
  m_info.SetYInfo(curve.GetXInfo());
  m_info.SetZInfo(curve.GetYInfo());
  m_history.SetDefaultValue(Math::CConstantFunction(curve.GetYInfo().GetDefault()));
}

char* CCaptureSurfaceFromCurveOverTime::GetValueAsText() const { return GetSurfaceValueText(m_info, m_history); }

} // namespace Korva::DataModel::Objects

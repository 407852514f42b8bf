/*
 * Records a parameter's value over time as a curve. The timer command calls Sample, which puts a
 * time and value pair into m_history and fires value-changed. Connect takes the y axis and default
 * value from the source and listens for changes to them, while SetTimeSpan supplies the time axis.
 * The two free functions define the time stamp and axis used here.
 */
#include "Korva/DataModel/Objects/CCurveFromParamOverTime.h"

#include "Korva/DataModel/ValueText.h"

namespace Korva::DataModel::Objects {

double ElapsedSeconds(const System::CPreciseCPUWatch& watch)
{
  // The timebase fraction turns ticks into nanoseconds, and the two factors scale them to seconds:
  // 24000000 ticks at 125/3 are 1000000000 ns, giving 1.0.
  const double ticks = static_cast<double>(watch.GetElapsedTicks());
  return static_cast<float>((ticks * watch.GetTimebaseNumerator() * 0.001) /
                            (watch.GetTimebaseDenominator() * 1000000.0));
}

CParamInfo MakeTimeAxisInfo(int spanMs)
{
  // The span is negated and scaled to seconds, so 10000 gives a lower end of -10.
  return CParamInfo(kReal, "time", "s", nullptr, nullptr, spanMs * -0.001, 0.0, 0.0);
}

CCurveFromParamOverTime::CCurveFromParamOverTime(IConstCaptureParam* source, System::ITimerProvider& timers)
    : m_timers(timers)
{
  if (source != nullptr)
    Connect(source);
  SetRefreshTime(50);
  SetTimeSpan(10000);
  m_watch.Start();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
  m_timers.RemoveTimer(m_timerCommand, /*deleteIt=*/true);
  // The source's event would otherwise keep a pointer to m_infoCommand, a member of this object.
  Disconnect();
}

void CCurveFromParamOverTime::SetTimeSpan(int ms)
{
  const double seconds = static_cast<double>(static_cast<float>(ms) * 0.001f);
  m_history.SetDuration(seconds);
  m_history.SetCapacity(static_cast<int>(seconds * 1000.0 / m_refreshPeriod));
  m_info.SetXInfo(MakeTimeAxisInfo(ms));
}

void CCurveFromParamOverTime::SetRefreshTime(int ms)
{
  // Periods below 2, zero and negative ones included, become 1, which keeps the capacity's divisor
  // positive.
  m_refreshPeriod = ms < 2 ? 1.0 : ms;
  m_timers.RemoveTimer(m_timerCommand, /*deleteIt=*/true);
  // A new command is needed each time because removing the timer deleted the old one.
  m_timerCommand = new Core::TCommand<CCurveFromParamOverTime>(this, &CCurveFromParamOverTime::Sample);
  m_timers.AddTimer(static_cast<int>(m_refreshPeriod), m_timerCommand);
  m_history.SetCapacity(static_cast<int>(static_cast<int>(m_history.GetDuration() * 1000.0) / m_refreshPeriod));
}

void CCurveFromParamOverTime::Sample()
{
  if (!m_running || m_source == nullptr)
    return;
  // The value is read at the tick, so changes between two ticks are not recorded.
  m_history.AddValue(ElapsedSeconds(m_watch), m_source->GetValue());
  m_valueChanged.Notify();
}

void CCurveFromParamOverTime::Connect(IConstCaptureParam* source)
{
  // Detaching first keeps a single registration even when the same source is connected again.
  Disconnect();
  m_source = source;
  if (m_source == nullptr)
    return;
  OnSourceInfoChanged();
  m_source->GetInfo().GetChangeEvent().AddListener(m_infoCommand);
}

void CCurveFromParamOverTime::Disconnect()
{
  if (m_source != nullptr)
    m_source->GetInfo().GetChangeEvent().RemoveListener(&m_infoCommand);
  m_source = nullptr;
  m_history.SetDefaultValue(0.0);
}

// Reads m_source unchecked, so the listener must be removed before the pointer is cleared, as
// Disconnect does.
void CCurveFromParamOverTime::OnSourceInfoChanged()
{
  m_info.SetYInfo(m_source->GetInfo());
  m_history.SetDefaultValue(m_source->GetInfo().GetDefault());
}

char* CCurveFromParamOverTime::GetValueAsText() const { return GetCurveValueText(m_info, m_history); }

} // namespace Korva::DataModel::Objects

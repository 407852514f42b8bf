/*
 * Samples a parameter on a timer into a ring of timed values and offers the ring as a curve. Each
 * tick runs the base's Sample, which calls Record while a source is connected. A change of the
 * source's info refreshes the y axis and the ring's default; SetTimeSpan resizes the ring and
 * rebuilds the x axis.
 */
#include "Korva/DataModel/Objects/Curves/CCurveFromParamOverTime.h"

#include "Korva/DataModel/Capture/ValueText.h"

namespace Korva::DataModel::Objects {

double ElapsedSeconds(const System::CPreciseCPUWatch& watch)
{
  // The tick count times the timebase fraction is in nanoseconds; 0.001 and 1000000 together turn
  // it into seconds.
  const double ticks = static_cast<double>(watch.GetElapsedTicks());
  return static_cast<float>((ticks * watch.GetTimebaseNumerator() * 0.001) /
                            (watch.GetTimebaseDenominator() * 1000000.0));
}

CParamInfo MakeTimeAxisInfo(int spanMs)
{
  return CParamInfo(kReal, "time", "s", nullptr, nullptr, spanMs * -0.001, 0.0, 0.0);
}

CCurveFromParamOverTime::CCurveFromParamOverTime(IConstCaptureParam* source, System::ITimerProvider& timers)
    : THistoryOverTime(timers)
{
  if (source != nullptr)
    Connect(source);
  SetRefreshTime(50);
  // Sizes the ring after the period is known: 10 s / 50 ms gives 200 samples.
  SetTimeSpan(10000);
  m_watch.Start();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
  // Stopped here, while Record and HasSource still have this class's bodies; in the base
  // destructor they are gone.
  StopTimer();
  Disconnect();
}

void CCurveFromParamOverTime::SetTimeSpan(int ms)
{
  ApplyTimeSpan(ms);
  m_info.SetXInfo(MakeTimeAxisInfo(ms));
}

void CCurveFromParamOverTime::Record(double time) { m_history.AddValue(time, m_source->GetValue()); }

void CCurveFromParamOverTime::Connect(IConstCaptureParam* source)
{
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

void CCurveFromParamOverTime::OnSourceInfoChanged()
{
  m_info.SetYInfo(m_source->GetInfo());
  m_history.SetDefaultValue(m_source->GetInfo().GetDefault());
}

char* CCurveFromParamOverTime::GetValueAsText() const { return GetCurveValueText(m_info, m_history); }

} // namespace Korva::DataModel::Objects

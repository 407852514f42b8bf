/*
 * Supplies the curve-specific part of a history whose timing lives in THistoryOverTime. Record
 * adds the source's current function under the time it is given, and HasSource tells whether there
 * is a source to read. Connect and OnSourceInfoChanged keep the y and z axes and the default value
 * in line with the source, while SetTimeSpan sets the time axis.
 */
#include "Korva/DataModel/Objects/Curves/CCaptureSurfaceFromCurveOverTime.h"

#include "Korva/DataModel/Capture/ValueText.h"
#include "Korva/Math/Functions/CConstantFunction.h"

namespace Korva::DataModel::Objects {

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(IConstCaptureCurve* source,
                                                                   System::ITimerProvider& timers)
    : THistoryOverTime(timers)
{
  if (source != nullptr)
    Connect(source);
  SetRefreshTime(100);
  SetTimeSpan(10000);
  m_watch.Start();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
  // Must come first: Record and HasSource are overrides of this class and read m_source, so no
  // tick may need them once destruction goes on.
  StopTimer();
  Disconnect();
}

void CCaptureSurfaceFromCurveOverTime::SetTimeSpan(int ms)
{
  ApplyTimeSpan(ms);
  m_info.SetXInfo(MakeTimeAxisInfo(ms));
  m_valueChanged.Notify();
}

// Dereferences m_source unchecked and so needs HasSource to be true.
void CCaptureSurfaceFromCurveOverTime::Record(double time) { m_history.AddCurve(m_source->GetValue(), time); }

void CCaptureSurfaceFromCurveOverTime::Connect(IConstCaptureCurve* source)
{
  const bool hadSource = m_source != nullptr;
  Disconnect();
  // Fires between the old and the new source, so listeners find none connected. A first Connect
  // skips it.
  if (hadSource)
    m_valueChanged.Notify();
  m_source = source;
  if (m_source == nullptr)
    return;
  OnSourceInfoChanged();
  m_source->GetInfo().GetChangeEvent().AddListener(m_infoCommand);
}

// Unlike Connect(nullptr) on a connected object, this fires no value-changed itself.
void CCaptureSurfaceFromCurveOverTime::Disconnect()
{
  if (m_source != nullptr)
    m_source->GetInfo().GetChangeEvent().RemoveListener(&m_infoCommand);
  m_source = nullptr;
  m_history.SetDefaultValue(Math::CConstantFunction(0.0));
}

void CCaptureSurfaceFromCurveOverTime::OnSourceInfoChanged()
{
  const IConstCurveInfo& curve = m_source->GetInfo();
  m_info.SetYInfo(curve.GetXInfo());
  m_info.SetZInfo(curve.GetYInfo());
  // The default is a whole function, since a history entry is a curve: a y default of 0.5 becomes
  // the constant 0.5.
  m_history.SetDefaultValue(Math::CConstantFunction(curve.GetYInfo().GetDefault()));
}

char* CCaptureSurfaceFromCurveOverTime::GetValueAsText() const { return GetSurfaceValueText(m_info, m_history); }

} // namespace Korva::DataModel::Objects

#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Korva/DataModel/Objects/Curves/THistoryOverTime.h"
#include "Korva/Math/Swept/CSweptCurvesFunction.h"

namespace Korva::DataModel::Objects {

// The recent history of a curve as a read-only surface: z is the curve's
// value, x the time in seconds from -span to 0, y the curve's x. The curve's
// current function is cloned every refresh period.
class CCaptureSurfaceFromCurveOverTime
    : public THistoryOverTime<IConstCaptureSurface, Math::CSweptCurvesFunction>
{
public:
  // Refresh period 100 ms, span 10000 ms; the source may be null.
  CCaptureSurfaceFromCurveOverTime(IConstCaptureCurve* source, System::ITimerProvider& timers);
  ~CCaptureSurfaceFromCurveOverTime() override;

  void Connect(IConstCaptureCurve* source);
  void Disconnect() override;
  // Fires value-changed.
  void SetTimeSpan(int ms);

  const IConstSurfaceInfo& GetInfo() const override { return m_info; }
  const IConstSurfaceInfo& GetObjectInfo() const override { return m_info; }
  const Math::IBinaryFunction& GetValue() const override { return m_history; }
  char* GetValueAsText() const override;
  // The owner's access to the name and comment; the axes follow the source.
  CSurfaceInfo& GetWritableInfo() { return m_info; }

private:
  bool HasSource() const override { return m_source != nullptr; }
  void Record(double time) override;
  void OnSourceInfoChanged();

  IConstCaptureCurve* m_source = nullptr;
  CSurfaceInfo m_info;
  Core::TCommand<CCaptureSurfaceFromCurveOverTime> m_infoCommand{
      this, &CCaptureSurfaceFromCurveOverTime::OnSourceInfoChanged};
};

} // namespace Korva::DataModel::Objects

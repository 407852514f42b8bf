#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Curves/CCurveInfo.h"
#include "Korva/DataModel/Objects/Curves/THistoryOverTime.h"
#include "Korva/Math/Swept/CSweptValues.h"

namespace Korva::DataModel::Objects {

// The recent history of a parameter as a read-only curve: y is the
// parameter's value, x the time in seconds from -span to 0 (now). The
// parameter is sampled every refresh period into a ring that holds
// span / period samples.
class CCurveFromParamOverTime : public THistoryOverTime<IConstCaptureCurve, Math::CSweptValues>
{
public:
  // Refresh period 50 ms, span 10000 ms; the source may be null.
  CCurveFromParamOverTime(IConstCaptureParam* source, System::ITimerProvider& timers);
  ~CCurveFromParamOverTime() override;

  void Connect(IConstCaptureParam* source);
  void Disconnect() override;
  void SetTimeSpan(int ms);

  const IConstCurveInfo& GetInfo() const override { return m_info; }
  const IConstCurveInfo& GetObjectInfo() const override { return m_info; }
  const Math::IFunction& GetValue() const override { return m_history; }
  char* GetValueAsText() const override;
  // The owner's access to the name and comment; the axes follow the source.
  CCurveInfo& GetWritableInfo() { return m_info; }

private:
  bool HasSource() const override { return m_source != nullptr; }
  void Record(double time) override;
  void OnSourceInfoChanged();

  IConstCaptureParam* m_source = nullptr;
  CCurveInfo m_info;
  Core::TCommand<CCurveFromParamOverTime> m_infoCommand{this, &CCurveFromParamOverTime::OnSourceInfoChanged};
};

} // namespace Korva::DataModel::Objects

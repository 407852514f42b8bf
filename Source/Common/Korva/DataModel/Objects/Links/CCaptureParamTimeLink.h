#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Capture/TCaptureObjectTimeLink.h"

namespace Korva::DataModel::Objects {
// Glides a parameter linearly from its value to the source's (no mapping).
class CCaptureParamTimeLink : public TCaptureObjectTimeLink<IConstCaptureParam, ICaptureParam>
{
public:
  explicit CCaptureParamTimeLink(System::ITimerProvider* timers, IConstCaptureParam* source = nullptr,
                                 ICaptureParam* destination = nullptr);
  ~CCaptureParamTimeLink() override;

protected:
  bool StartTransition() override;
  bool ApplyProgress(double fraction) override;

private:
  double m_startValue = 0.0;
  double m_targetValue = 0.0;
};
} // namespace Korva::DataModel::Objects

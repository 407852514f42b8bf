#pragma once

#include "Korva/DataModel/Objects/Params/TCaptureValueParam.h"

namespace Korva::DataModel::Objects {

// A read-only parameter whose value is a curve read at an input parameter:
// curve(input), not clamped; the info's default while either is missing. Its
// info is a copy of the curve's y axis, refreshed when the curve's info
// changes.
class CCaptureCurveValueParam : public TCaptureValueParam<2>
{
public:
  CCaptureCurveValueParam(IConstCaptureCurve* curve = nullptr, IConstCaptureParam* input = nullptr);
  ~CCaptureCurveValueParam() override;

  void SetCurve(IConstCaptureCurve* curve);
  void SetInputParam(IConstCaptureParam* input);
  void Disconnect() override;
  double GetValue() const override;

private:
  void Redescribe();

  IConstCaptureCurve* m_curve = nullptr;
  IConstCaptureParam* m_input = nullptr;
  Core::TCommand<CCaptureCurveValueParam> m_redescribe{this, &CCaptureCurveValueParam::Redescribe};
};

} // namespace Korva::DataModel::Objects

/*
 * Computes a parameter's value by evaluating a curve at another parameter's value on each read,
 * with nothing cached. The curve and the input occupy separate slots of the base class. The curve
 * also has a listener on its info, which keeps this parameter's description in step with the
 * curve's y axis.
 */
#include "Korva/DataModel/Objects/Curves/CCaptureCurveValueParam.h"

namespace Korva::DataModel::Objects {

namespace {
constexpr int kCurve = 0;
constexpr int kInput = 1;
} // namespace

CCaptureCurveValueParam::CCaptureCurveValueParam(IConstCaptureCurve* curve, IConstCaptureParam* input)
{
  SetCurve(curve);
  SetInputParam(input);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam() { Disconnect(); }

void CCaptureCurveValueParam::SetCurve(IConstCaptureCurve* curve)
{
  // Must run while m_curve still points to the old curve, or that curve would keep calling
  // Redescribe.
  if (m_curve != nullptr)
    m_curve->GetInfo().GetChangeEvent().RemoveListener(&m_redescribe);
  DetachInput(kCurve);
  m_curve = curve;
  // Redescribe dereferences the curve, so a null one stops here and m_info is not copied anew.
  if (m_curve == nullptr)
    return;
  Redescribe();
  AttachInput(kCurve, m_curve);
  m_curve->GetInfo().GetChangeEvent().AddListener(m_redescribe);
}

void CCaptureCurveValueParam::SetInputParam(IConstCaptureParam* input)
{
  DetachInput(kInput);
  m_input = input;
  AttachInput(kInput, m_input);
}

void CCaptureCurveValueParam::Disconnect()
{
  SetCurve(nullptr);
  SetInputParam(nullptr);
}

double CCaptureCurveValueParam::GetValue() const
{
  if (m_curve == nullptr || m_input == nullptr)
    return m_info.GetDefault();
  // With a curve of x * x, an input of 0.25 gives 0.0625.
  return m_curve->GetValue().Evaluate(m_input->GetValue());
}

void CCaptureCurveValueParam::Redescribe() { m_info.CopyFrom(m_curve->GetInfo().GetYInfo()); }

} // namespace Korva::DataModel::Objects

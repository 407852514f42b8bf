#pragma once

#include "Korva/DataModel/Objects/Params/TCaptureValueParam.h"

namespace Korva::DataModel::Objects {

// A read-only parameter whose value is a surface read at two input
// parameters: surface(x, y); the info's default while any of the three is
// missing. Its info is a copy of the surface's z axis.
class CCaptureSurfaceValueParam : public TCaptureValueParam<3>
{
public:
  CCaptureSurfaceValueParam(IConstCaptureSurface* surface = nullptr, IConstCaptureParam* x = nullptr,
                            IConstCaptureParam* y = nullptr);
  ~CCaptureSurfaceValueParam() override;

  void SetSurface(IConstCaptureSurface* surface);
  void SetXParam(IConstCaptureParam* x);
  void SetYParam(IConstCaptureParam* y);
  void Disconnect() override;
  double GetValue() const override;

private:
  void Redescribe();

  IConstCaptureSurface* m_surface = nullptr;
  IConstCaptureParam* m_x = nullptr;
  IConstCaptureParam* m_y = nullptr;
  Core::TCommand<CCaptureSurfaceValueParam> m_redescribe{this, &CCaptureSurfaceValueParam::Redescribe};
};

} // namespace Korva::DataModel::Objects

/*
 * Computes a parameter's value by evaluating a surface at the values of two other parameters,
 * afresh on each read. The surface and both coordinates have their own base-class slots, so one
 * can be replaced without detaching the others. The description follows the surface's z axis
 * through a listener on its info.
 */
#include "Korva/DataModel/Objects/Curves/CCaptureSurfaceValueParam.h"

namespace Korva::DataModel::Objects {

namespace {
// Slot numbers for AttachInput and DetachInput; they must stay distinct, or replacing one input
// would detach another.
constexpr int kSurface = 0;
constexpr int kX = 1;
constexpr int kY = 2;
} // namespace

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(IConstCaptureSurface* surface, IConstCaptureParam* x,
                                                     IConstCaptureParam* y)
{
  SetSurface(surface);
  SetXParam(x);
  SetYParam(y);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam() { Disconnect(); }

void CCaptureSurfaceValueParam::SetSurface(IConstCaptureSurface* surface)
{
  // The old surface must lose the listener before the pointer is overwritten.
  if (m_surface != nullptr)
    m_surface->GetInfo().GetChangeEvent().RemoveListener(&m_redescribe);
  DetachInput(kSurface);
  m_surface = surface;
  if (m_surface == nullptr)
    return;
  Redescribe();
  AttachInput(kSurface, m_surface);
  m_surface->GetInfo().GetChangeEvent().AddListener(m_redescribe);
}

void CCaptureSurfaceValueParam::SetXParam(IConstCaptureParam* x)
{
  DetachInput(kX);
  m_x = x;
  AttachInput(kX, m_x);
}

void CCaptureSurfaceValueParam::SetYParam(IConstCaptureParam* y)
{
  DetachInput(kY);
  m_y = y;
  AttachInput(kY, m_y);
}

void CCaptureSurfaceValueParam::Disconnect()
{
  SetSurface(nullptr);
  SetXParam(nullptr);
  SetYParam(nullptr);
}

double CCaptureSurfaceValueParam::GetValue() const
{
  // A single missing input is enough to yield the default.
  if (m_surface == nullptr || m_x == nullptr || m_y == nullptr)
    return m_info.GetDefault();
  // The x value goes first: for a surface x - y, inputs 3 and 1 give 2.
  return m_surface->GetValue().Evaluate(m_x->GetValue(), m_y->GetValue());
}

// Needs a non-null m_surface, so SetSurface calls it only after its null check.
void CCaptureSurfaceValueParam::Redescribe() { m_info.CopyFrom(m_surface->GetInfo().GetZInfo()); }

} // namespace Korva::DataModel::Objects

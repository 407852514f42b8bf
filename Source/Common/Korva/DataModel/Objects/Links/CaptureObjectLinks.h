#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Capture/TBaseCaptureObjectLink.h"

// The links that copy their source's value unchanged. The destination decides
// what a copy is (strings copy the text, the object kinds store a clone).
namespace Korva::DataModel::Objects {
class CCaptureStringLink : public TCaptureObjectLink<IConstCaptureString, ICaptureString>
{
public:
  explicit CCaptureStringLink(IConstCaptureString* source = nullptr, ICaptureString* destination = nullptr)
      : TCaptureObjectLink(source, destination)
  {}
};

class CCaptureCurveLink : public TCaptureObjectLink<IConstCaptureCurve, ICaptureCurve>
{
public:
  explicit CCaptureCurveLink(IConstCaptureCurve* source = nullptr, ICaptureCurve* destination = nullptr)
      : TCaptureObjectLink(source, destination)
  {}
};

class CCaptureSurfaceLink : public TCaptureObjectLink<IConstCaptureSurface, ICaptureSurface>
{
public:
  explicit CCaptureSurfaceLink(IConstCaptureSurface* source = nullptr, ICaptureSurface* destination = nullptr)
      : TCaptureObjectLink(source, destination)
  {}
};

class CCaptureCustomPropertyLink : public TCaptureObjectLink<IConstCaptureCustomProperty, ICaptureCustomProperty>
{
public:
  explicit CCaptureCustomPropertyLink(IConstCaptureCustomProperty* source = nullptr,
                                      ICaptureCustomProperty* destination = nullptr)
      : TCaptureObjectLink(source, destination)
  {}
};
} // namespace Korva::DataModel::Objects

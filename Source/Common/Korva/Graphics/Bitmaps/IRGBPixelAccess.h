#pragma once

#include "Korva/Core/Geometry/C2DPoint.h"
#include "Korva/Core/Geometry/CColor.h"

namespace Korva::Graphics {
// Reads and writes single pixels of a bitmap as opaque colours. These entry
// points check their points, because scripts and outside data reach them: a
// point outside the bitmap reads black and writes nothing. Internal loops
// that prove their bounds use the unchecked forms of TDIBPixelAccess.
class IRGBPixelAccess
{
public:
  virtual Core::CColor GetPixel(const Core::C2DPoint& point) const = 0;
  virtual void SetPixel(const Core::C2DPoint& point, const Core::CColor& color) = 0;
  virtual ~IRGBPixelAccess() = default;
};
} // namespace Korva::Graphics

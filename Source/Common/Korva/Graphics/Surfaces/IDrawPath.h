#pragma once

#include "Korva/Graphics/Surfaces/DrawTypes.h"

namespace Korva::Graphics {
// The path of a draw surface. Angles are in degrees. Stroking, filling and
// clipping keep the path; Clear is the only way to empty it.
class IDrawPath
{
public:
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
  virtual void Arc(double xc, double yc, double radius, double angle1, double angle2) = 0;
  virtual void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) = 0;
  virtual void Rectangle(double x, double y, double w, double h) = 0;
  virtual void RelMoveTo(double dx, double dy) = 0;
  virtual void RelLineTo(double dx, double dy) = 0;
  virtual void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) = 0;
  virtual void Text(const char* utf8) = 0;
  virtual void NewSubPath() = 0;
  virtual void Close() = 0;
  virtual void Clear() = 0;
  virtual CPathExtents GetExtents() = 0;
  virtual ~IDrawPath() = default;
};
} // namespace Korva::Graphics

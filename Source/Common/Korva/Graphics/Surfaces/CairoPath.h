#pragma once

#include "Korva/Graphics/Text/CPrecomposedTextBuffer.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

namespace Korva::Graphics {
// The path of a cairo draw surface: one cairo call per operation on the
// surface's context, of which it holds a reference of its own.
class CairoPath : public IDrawPath
{
public:
  explicit CairoPath(cairo_t* context);
  CairoPath(const CairoPath&) = delete;
  CairoPath& operator=(const CairoPath&) = delete;

  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void Arc(double xc, double yc, double radius, double angle1, double angle2) override;
  void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) override;
  void Rectangle(double x, double y, double w, double h) override;
  void RelMoveTo(double dx, double dy) override;
  void RelLineTo(double dx, double dy) override;
  void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) override;
  void Text(const char* utf8) override;
  void NewSubPath() override;
  void Close() override;
  void Clear() override;
  CPathExtents GetExtents() override;

private:
  Platform::CairoContextHandle m_context;
  CPrecomposedTextBuffer m_text;
};
} // namespace Korva::Graphics

/*
 * Paints a parsed document shape by shape, in list order, so later shapes cover earlier ones. For
 * each visible shape with a usable paint, DrawSVGShapes loads the outline into the surface's path,
 * selects a colour or gradient as the source, then fills and strokes. The path and source belong
 * to the surface and are shared by all shapes, which is why the path is cleared around each one.
 */
#include "Korva/Graphics/SVG/CNanoSVGImage.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawPattern.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"
#include "Korva/Graphics/SVG/SVGValueParsing.h"

#include <cmath>
#include <memory>

namespace Korva::Graphics {
namespace {
// Maps one byte of a packed colour to 0 to 1. Red sits at shift 0, green at 8, blue at 16 and
// alpha at 24.
double Channel(std::uint32_t colour, int shift) { return ((colour >> shift) & 255) / 255.0; }

void AddShapePath(const CSVGShape& shape, IDrawPath& path)
{
  path.Clear();
  for (const CSVGPath& subPath : shape.paths)
  {
    path.NewSubPath();
    const int count = subPath.GetPointCount();
    if (count < 2)
      continue;
    const double* p = subPath.points.data();
    path.MoveTo(p[0], p[1]);
    // Points are x, y pairs: a start, then two control points and an end for each curve. Seven
    // points give curves at i = 1 and i = 4; an incomplete last group is left out.
    for (int i = 1; i + 2 < count; i += 3)
      path.CurveTo(p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3], p[2 * i + 4], p[2 * i + 5]);
    if (subPath.closed)
      path.Close();
  }
}

PatternExtend ToExtend(CSVGGradient::ESpread spread)
{
  switch (spread)
  {
  case CSVGGradient::kReflect:
    return kExtendReflect;
  case CSVGGradient::kRepeat:
    return kExtendRepeat;
  default:
    return kExtendPad;
  }
}

std::unique_ptr<IGradientDrawPattern> MakeGradient(const CSVGPaint& paint, IDrawSurface& surface)
{
  const CSVGGradient& gradient = *paint.gradient;
  CSVGMatrix m{1, 0, 0, 1, 0, 0};
  // A transform that cannot be inverted falls back to the identity, giving a gradient from (0, 0)
  // to (0, 1), or a circle of radius 1.
  if (!SVGValues::Invert(gradient.transform, m))
    m = {1, 0, 0, 1, 0, 0};
  const auto [a, b, c, d, e, f] = m;
  (void)a;
  (void)b;
  std::unique_ptr<IGradientDrawPattern> pattern;
  // The gradient runs along the y axis of its own space, from the mapped origin (e, f) to the
  // mapped (0, 1). With m = {50, 0, 0, 50, 100, 80} that is (100, 80) to (100, 130); the radial
  // case has its centre at (100, 80) and radius 50.
  if (paint.type == CSVGPaint::kLinearGradient)
    pattern.reset(surface.GetPatterns().NewLinearGradient(e, f, e + c, f + d));
  else
  {
    const double r = std::hypot(c, d);
    double fx = gradient.fx, fy = gradient.fy;
    SVGValues::Apply(m, fx, fy);
    const double distance = std::hypot(fx - e, fy - f);
    // A focus outside the circle is pulled along its line to the centre until it lies just inside.
    // With r = 10 and distance 20, inside is about 0.49975, which puts the focus about 9.995 from
    // the centre.
    if (r > 0 && distance > r)
    {
      const double inside = std::sqrt(0.999 * r * r) / distance;
      fx = e + (fx - e) * inside;
      fy = f + (fy - f) * inside;
    }
    pattern.reset(surface.GetPatterns().NewRadialGradient(fx, fy, 0, e, f, r));
  }
  return pattern;
}

// Selects the paint; returns the pattern to release after use, if one was made.
std::unique_ptr<IGradientDrawPattern> SelectPaint(const CSVGPaint& paint, double opacity, IDrawSurface& surface)
{
  if (paint.type == CSVGPaint::kColour)
  {
    surface.GetSource().SetRGBA(Channel(paint.colour, 0), Channel(paint.colour, 8), Channel(paint.colour, 16),
                                Channel(paint.colour, 24) * opacity);
    return nullptr;
  }
  std::unique_ptr<IGradientDrawPattern> pattern = MakeGradient(paint, surface);
  if (pattern == nullptr)
    return nullptr;
  for (const CSVGGradientStop& stop : paint.gradient->stops)
    pattern->AddColorStopRGBA(stop.offset, Channel(stop.colour, 0), Channel(stop.colour, 8), Channel(stop.colour, 16),
                              Channel(stop.colour, 24) * opacity);
  pattern->SetExtend(ToExtend(paint.gradient->spread));
  pattern->SelectAsSource();
  return pattern;
}

// A gradient paint without a gradient counts as unpainted, so MakeGradient can dereference the
// pointer.
bool IsPainted(const CSVGPaint& paint)
{
  return paint.type == CSVGPaint::kColour ||
         ((paint.type == CSVGPaint::kLinearGradient || paint.type == CSVGPaint::kRadialGradient) &&
          paint.gradient != nullptr);
}
} // namespace

void DrawSVGShapes(const CSVGDocument& document, IDrawSurface& surface)
{
  IDrawPath& path = surface.GetPath();
  for (const CSVGShape& shape : document.shapes)
  {
    const bool filled = IsPainted(shape.fill), stroked = IsPainted(shape.stroke);
    if (!shape.visible || (!filled && !stroked))
      continue;
    surface.GetSettings().SetFillRule(shape.fillRule == CSVGShape::kEvenOdd ? 1 : 0);
    AddShapePath(shape, path);
    if (filled)
    {
      // The pattern must live until FillPath has used it as the source; the block's end releases
      // it.
      std::unique_ptr<IGradientDrawPattern> pattern = SelectPaint(shape.fill, shape.opacity, surface);
      surface.FillPath();
    }
    if (stroked)
    {
      surface.GetSettings().SetLineWidth(shape.strokeWidth);
      std::unique_ptr<IGradientDrawPattern> pattern = SelectPaint(shape.stroke, shape.opacity, surface);
      // Strokes the outline added before the fill, so FillPath has to leave the path in place.
      surface.StrokePath();
    }
    path.Clear();
  }
}
} // namespace Korva::Graphics

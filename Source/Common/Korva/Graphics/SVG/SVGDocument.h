#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Graphics {
// The parsed form of an SVG document that the renderer draws: shapes of
// cubic sub-paths in document pixels (96 DPI) with their paints.

// x' = a x + c y + e, y' = b x + d y + f, stored as {a, b, c, d, e, f}.
using CSVGMatrix = std::array<double, 6>;

struct CSVGGradientStop
{
  double offset = 0;
  std::uint32_t colour = 0; // 0xAABBGGRR
};

struct CSVGGradient
{
  enum ESpread : int
  {
    kPad = 0,
    kReflect = 1,
    kRepeat = 2,
  };
  // Maps document points into gradient space (the inverse of where the unit
  // gradient lies): linear runs from (0, 0) to (0, 1), radial is the unit
  // circle around (0, 0) with its focal point at (fx, fy).
  CSVGMatrix transform{1, 0, 0, 1, 0, 0};
  ESpread spread = kPad;
  double fx = 0;
  double fy = 0;
  std::vector<CSVGGradientStop> stops;
};

struct CSVGPaint
{
  enum EType : int
  {
    kNone = 0,
    kColour = 1,
    kLinearGradient = 2,
    kRadialGradient = 3,
  };
  EType type = kNone;
  std::uint32_t colour = 0; // 0xAABBGGRR
  std::shared_ptr<CSVGGradient> gradient;
};

// A start point followed by groups of three points (control, control, end).
struct CSVGPath
{
  std::vector<double> points; // x, y pairs
  bool closed = false;
  int GetPointCount() const { return static_cast<int>(points.size() / 2); }
};

struct CSVGShape
{
  enum EFillRule : int
  {
    kNonZero = 0,
    kEvenOdd = 1,
  };
  CSVGPaint fill;
  CSVGPaint stroke;
  double opacity = 1;
  double strokeWidth = 1;
  EFillRule fillRule = kNonZero;
  bool visible = true;
  std::vector<CSVGPath> paths;
};

struct CSVGDocument
{
  double width = 0;
  double height = 0;
  std::vector<CSVGShape> shapes;
};
} // namespace Korva::Graphics

#pragma once

#include "Korva/Graphics/SVG/SVGDocument.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace Korva::Graphics {
// Builds the cubic sub-paths of a shape in document coordinates: every
// segment (lines, quadratics, arcs) becomes one or more cubic curves, as the
// renderer draws them. Stops adding points once the budget is spent.
class CSVGPathBuilder
{
public:
  CSVGPathBuilder(const CSVGMatrix& transform, std::size_t& pointBudget)
      : m_transform(transform), m_budget(pointBudget)
  {
  }

  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CubicTo(double x1, double y1, double x2, double y2, double x, double y);
  void QuadTo(double x1, double y1, double x, double y);
  void ArcTo(double rx, double ry, double rotation, bool largeArc, bool sweep, double x, double y);
  void Close();

  // The SVG path data syntax.
  void AddPathData(std::string_view data);
  void AddRectangle(double x, double y, double w, double h, double rx, double ry);
  void AddEllipse(double cx, double cy, double rx, double ry);
  void AddPolyline(const std::vector<double>& points, bool closed);

  // The sub-paths with at least one segment; the bounds (x0, y0, x1, y1) of
  // the untransformed points.
  std::vector<CSVGPath> TakePaths();
  const double* GetLocalBounds() const { return m_bounds; }

private:
  void AddPoint(double x, double y);
  void StartPathIfNeeded();
  void FinishPath();

  CSVGMatrix m_transform;
  std::size_t& m_budget;
  std::vector<CSVGPath> m_paths;
  CSVGPath m_current;
  bool m_open = false;
  double m_x = 0, m_y = 0;           // current point, untransformed
  double m_startX = 0, m_startY = 0; // start of the sub-path
  double m_bounds[4] = {0, 0, 0, 0};
  bool m_hasBounds = false;
};
} // namespace Korva::Graphics

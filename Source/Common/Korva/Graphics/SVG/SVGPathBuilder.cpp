/*
 * Converts path data and basic shapes into sub-paths made only of cubic curves. Lines, quadratics,
 * arcs, rectangles and ellipses all end up in CubicTo, which feeds AddPoint; there the local
 * bounds are measured, the transform is applied and the point budget is reduced. MoveTo and Close
 * end a sub-path, and the next segment opens a new one at the current point. TakePaths comes last,
 * as it also delivers the sub-path still being drawn.
 */
#include "Korva/Graphics/SVG/SVGPathBuilder.h"

#include "Korva/Graphics/SVG/SVGValueParsing.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>

namespace Korva::Graphics {
namespace {
// Distance of the control points from the ends of a quarter circle of radius 1, for a cubic that
// closely follows it.
constexpr double kKappa = 0.5522847493;
}

// Bounds grow before the transform is applied, so they stay in user space as gradients need them.
// Control points count too: the box always encloses the curve but may be larger than it.
void CSVGPathBuilder::AddPoint(double x, double y)
{
  if (!m_hasBounds)
  {
    m_bounds[0] = m_bounds[2] = x;
    m_bounds[1] = m_bounds[3] = y;
    m_hasBounds = true;
  }
  m_bounds[0] = std::min(m_bounds[0], x);
  m_bounds[1] = std::min(m_bounds[1], y);
  m_bounds[2] = std::max(m_bounds[2], x);
  m_bounds[3] = std::max(m_bounds[3], y);
  SVGValues::Apply(m_transform, x, y);
  m_current.points.push_back(x);
  m_current.points.push_back(y);
  if (m_budget > 0)
    --m_budget;
}

void CSVGPathBuilder::FinishPath()
{
  // Fewer than four points means no complete curve after the start point, so such a sub-path is
  // dropped.
  if (m_open && m_current.GetPointCount() >= 4)
    m_paths.push_back(std::move(m_current));
  m_current = CSVGPath();
  m_open = false;
}

// The start point is written only when a segment follows, so a move on its own costs no points and
// does not widen the bounds.
void CSVGPathBuilder::StartPathIfNeeded()
{
  if (m_open)
    return;
  m_open = true;
  m_startX = m_x;
  m_startY = m_y;
  AddPoint(m_x, m_y);
}

void CSVGPathBuilder::MoveTo(double x, double y)
{
  FinishPath();
  m_x = m_startX = x;
  m_y = m_startY = y;
}

void CSVGPathBuilder::CubicTo(double x1, double y1, double x2, double y2, double x, double y)
{
  // Four is the worst case: a start point and three more. Checking before anything is written
  // keeps each sub-path at one point plus whole groups of three.
  if (m_budget < 4)
    return;
  StartPathIfNeeded();
  AddPoint(x1, y1);
  AddPoint(x2, y2);
  AddPoint(x, y);
  m_x = x;
  m_y = y;
}

// Control points at the thirds keep the cubic straight and its speed even: from 0 to 9 they lie at
// 3 and 6.
void CSVGPathBuilder::LineTo(double x, double y)
{
  const double dx = x - m_x, dy = y - m_y;
  CubicTo(m_x + dx / 3, m_y + dy / 3, x - dx / 3, y - dy / 3, x, y);
}

// Raises the degree without changing the curve: each cubic control point lies two thirds of the
// way from an end to the quadratic one. Ends (0, 0) and (6, 0) with control (3, 3) give (2, 2) and
// (4, 2).
void CSVGPathBuilder::QuadTo(double x1, double y1, double x, double y)
{
  CubicTo(m_x + 2.0 / 3 * (x1 - m_x), m_y + 2.0 / 3 * (y1 - m_y), x + 2.0 / 3 * (x1 - x), y + 2.0 / 3 * (y1 - y), x,
          y);
}

void CSVGPathBuilder::Close()
{
  if (!m_open)
    return;
  // Adds the closing edge only if the pen is not already back at the start, which avoids a segment
  // of zero length.
  if (m_x != m_startX || m_y != m_startY)
    LineTo(m_startX, m_startY);
  m_current.closed = true;
  FinishPath();
  // The current point returns to the start, so a segment that follows without a new move begins
  // there.
  m_x = m_startX;
  m_y = m_startY;
}

// SVG's endpoint form of an elliptical arc (SVG 1.1, appendix F.6)
// turned into at most four cubic pieces, one per quarter turn or less.
void CSVGPathBuilder::ArcTo(double rx, double ry, double rotation, bool largeArc, bool sweep, double x, double y)
{
  const double x1 = m_x, y1 = m_y;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if ((x1 == x && y1 == y))
    return;
  if (rx < 1e-9 || ry < 1e-9)
  {
    LineTo(x, y);
    return;
  }
  const double phi = rotation * std::numbers::pi / 180;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double dx2 = (x1 - x) / 2, dy2 = (y1 - y) / 2;
  const double x1p = cosPhi * dx2 + sinPhi * dy2;
  const double y1p = -sinPhi * dx2 + cosPhi * dy2;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // Radii too small to span the end points are enlarged until they just fit. With radius 5 from
  // (0, 0) to (20, 0) lambda is 100 / 25 = 4, so the radius doubles to 10 and the centre falls on
  // the midpoint.
  if (lambda > 1)
  {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double numerator = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // After that enlargement the numerator is zero up to rounding and may come out slightly
  // negative, hence the max before the root.
  double factor = denominator > 0 ? std::sqrt(std::max(0.0, numerator / denominator)) : 0;
  // Two ellipses pass through both points; the sign picks the centre that matches the flags.
  if (largeArc == sweep)
    factor = -factor;
  const double cxp = factor * rx * y1p / ry;
  const double cyp = -factor * ry * x1p / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y) / 2;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  double delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  // atan2 gives the shorter way round. A full turn is added or taken off when that runs against
  // the sweep direction.
  if (!sweep && delta > 0)
    delta -= 2 * std::numbers::pi;
  else if (sweep && delta < 0)
    delta += 2 * std::numbers::pi;
  // The small allowance keeps a quarter turn with a rounding error from being split in two.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / pieces;
  // Scales the tangents to control point length. For a quarter turn it is 4/3 * tan(22.5 degrees)
  // = 0.5523, the same value as kKappa.
  const double t = 4.0 / 3 * std::tan(step / 4);
  // Gives the point at angle a and the derivative there, both turned by the ellipse's rotation.
  auto point = [&](double a, double& px, double& py, double& tx, double& ty) {
    const double ca = std::cos(a), sa = std::sin(a);
    px = cx + rx * ca * cosPhi - ry * sa * sinPhi;
    py = cy + rx * ca * sinPhi + ry * sa * cosPhi;
    tx = -rx * sa * cosPhi - ry * ca * sinPhi;
    ty = -rx * sa * sinPhi + ry * ca * cosPhi;
  };
  double a = theta1;
  double px, py, tx, ty;
  point(a, px, py, tx, ty);
  for (int piece = 0; piece < pieces; ++piece)
  {
    double qx, qy, ux, uy;
    point(a + step, qx, qy, ux, uy);
    const bool last = piece == pieces - 1;
    // The last piece ends on the exact x and y, so rounding does not carry over into relative
    // commands or the comparison in Close.
    CubicTo(px + t * tx, py + t * ty, qx - t * ux, qy - t * uy, last ? x : qx, last ? y : qy);
    a += step;
    px = qx;
    py = qy;
    tx = ux;
    ty = uy;
  }
}

// Reads commands until the data ends, turns out malformed or the budget runs low. Segments
// completed before an error are kept.
void CSVGPathBuilder::AddPathData(std::string_view data)
{
  char command = 0;
  double lastControlX = 0, lastControlY = 0;
  char lastCommand = 0;
  auto number = [&data]() { return SVGValues::ParseNumber(data); };
  // Takes a single character, because arc flags may be written without separators: in "0110 10"
  // the flags are 0 and 1 and the end point is (10, 10).
  auto flag = [&data]() -> std::optional<bool> {
    SVGValues::SkipSeparators(data);
    if (data.empty() || (data.front() != '0' && data.front() != '1'))
      return std::nullopt;
    const bool value = data.front() == '1';
    data.remove_prefix(1);
    return value;
  };
  while (m_budget >= 4)
  {
    SVGValues::SkipSeparators(data);
    if (data.empty())
      break;
    const char c = data.front();
    if (std::isalpha(static_cast<unsigned char>(c)))
    {
      command = c;
      data.remove_prefix(1);
      if (command == 'z' || command == 'Z')
      {
        Close();
        lastCommand = command;
        continue;
      }
    }
    else if (command == 0 || command == 'z' || command == 'Z')
      return; // numbers without a command: the rest of the data is in error
    const bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
    // Worked out anew for each group of numbers, so repeated relative groups each start from the
    // end of the one before.
    const double ox = relative ? m_x : 0, oy = relative ? m_y : 0;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    double controlX = m_x, controlY = m_y;
    // The first control point of a curve: read, or for the smooth forms the
    // previous curve's last control point reflected (the current point when
    // no such curve came just before).
    auto firstControl = [&](bool smooth, char full, char shorthand, double& x1, double& y1) {
      if (!smooth)
      {
        const auto a = number(), b = number();
        if (!a || !b)
          return false;
        x1 = ox + *a;
        y1 = oy + *b;
        return true;
      }
      const bool follows = lastCommand == full || lastCommand == shorthand;
      // With the last control point at (8, 2) and the current point at (10, 0), the reflection is
      // (12, -2).
      x1 = follows ? 2 * m_x - lastControlX : m_x;
      y1 = follows ? 2 * m_y - lastControlY : m_y;
      return true;
    };
    switch (upper)
    {
    case 'M':
    case 'L':
    {
      // Declarators are initialised from left to right, so x is read before y. Function arguments
      // would not guarantee that order.
      const auto x = number(), y = number();
      if (!x || !y)
        return;
      if (upper == 'M')
      {
        MoveTo(ox + *x, oy + *y);
        command = relative ? 'l' : 'L'; // further pairs are lines
      }
      else
        LineTo(ox + *x, oy + *y);
      break;
    }
    case 'H':
    {
      const auto x = number();
      if (!x)
        return;
      LineTo(ox + *x, m_y);
      break;
    }
    case 'V':
    {
      const auto y = number();
      if (!y)
        return;
      LineTo(m_x, oy + *y);
      break;
    }
    case 'C':
    case 'S':
    {
      double x1, y1;
      if (!firstControl(upper == 'S', 'C', 'S', x1, y1))
        return;
      const auto x2 = number(), y2 = number(), x = number(), y = number();
      if (!x2 || !y2 || !x || !y)
        return;
      CubicTo(x1, y1, ox + *x2, oy + *y2, ox + *x, oy + *y);
      controlX = ox + *x2;
      controlY = oy + *y2;
      break;
    }
    case 'Q':
    case 'T':
    {
      double x1, y1;
      if (!firstControl(upper == 'T', 'Q', 'T', x1, y1))
        return;
      const auto x = number(), y = number();
      if (!x || !y)
        return;
      QuadTo(x1, y1, ox + *x, oy + *y);
      // Remembers the quadratic control point and not the cubic ones derived from it, since a
      // following T reflects this one.
      controlX = x1;
      controlY = y1;
      break;
    }
    case 'A':
    {
      const auto rx = number(), ry = number(), rotation = number();
      const auto large = flag(), sweep = flag();
      const auto x = number(), y = number();
      if (!rx || !ry || !rotation || !large || !sweep || !x || !y)
        return;
      ArcTo(*rx, *ry, *rotation, *large, *sweep, ox + *x, oy + *y);
      break;
    }
    default:
      return;
    }
    lastCommand = upper;
    lastControlX = controlX;
    lastControlY = controlY;
  }
}

void CSVGPathBuilder::AddRectangle(double x, double y, double w, double h, double rx, double ry)
{
  if (w <= 0 || h <= 0)
    return;
  // Each radius is limited on its own: 8 by 8 on a rectangle 20 wide and 10 high becomes 8 by 5.
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  if (rx <= 0 || ry <= 0)
  {
    MoveTo(x, y);
    LineTo(x + w, y);
    LineTo(x + w, y + h);
    LineTo(x, y + h);
    Close();
    return;
  }
  // Distance from the corner to the control points, which is why it uses 1 - kKappa.
  const double kx = rx * (1 - kKappa), ky = ry * (1 - kKappa);
  MoveTo(x + rx, y);
  LineTo(x + w - rx, y);
  CubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry);
  LineTo(x + w, y + h - ry);
  CubicTo(x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h);
  LineTo(x + rx, y + h);
  CubicTo(x + kx, y + h, x, y + h - ky, x, y + h - ry);
  LineTo(x, y + ry);
  CubicTo(x, y + ky, x + kx, y, x + rx, y);
  Close();
}

void CSVGPathBuilder::AddEllipse(double cx, double cy, double rx, double ry)
{
  if (rx <= 0 || ry <= 0)
    return;
  const double kx = rx * kKappa, ky = ry * kKappa;
  // Four quarter curves from the rightmost point, ending exactly where they began, so Close adds
  // no edge.
  MoveTo(cx + rx, cy);
  CubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  CubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  CubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  CubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  Close();
}

void CSVGPathBuilder::AddPolyline(const std::vector<double>& points, bool closed)
{
  // Two points are the least that make a line. An odd number left over at the end is ignored by
  // the loop.
  if (points.size() < 4)
    return;
  MoveTo(points[0], points[1]);
  for (size_t i = 2; i + 1 < points.size(); i += 2)
    LineTo(points[i], points[i + 1]);
  if (closed)
    Close();
}

// Leaves the local bounds untouched, so they can still be read afterwards.
std::vector<CSVGPath> CSVGPathBuilder::TakePaths()
{
  FinishPath();
  return std::move(m_paths);
}
} // namespace Korva::Graphics

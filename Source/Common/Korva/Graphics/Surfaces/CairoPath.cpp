/*
 * Builds the current path of a cairo context from lines, curves, arcs and text. The path lives in
 * the context, not in this object, so whoever shares the context strokes, fills or clips what is
 * built here, and it lasts until it is cleared or consumed.
 */
#include "Korva/Graphics/Surfaces/CairoPath.h"

#include <cairo.h>

#include <numbers>

namespace Korva::Graphics {
namespace {
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
}

CairoPath::CairoPath(cairo_t* context) : m_context(cairo_reference(context)) {}

void CairoPath::MoveTo(double x, double y) { cairo_move_to(m_context.get(), x, y); }

void CairoPath::LineTo(double x, double y) { cairo_line_to(m_context.get(), x, y); }

void CairoPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
  cairo_curve_to(m_context.get(), x1, y1, x2, y2, x3, y3);
}

// Angles are in degrees and the sweep goes towards increasing angles. From 350 to 10, cairo raises
// the end to 370 and draws 20 degrees; ArcNegative draws the other 340.
void CairoPath::Arc(double xc, double yc, double radius, double angle1, double angle2)
{
  cairo_arc(m_context.get(), xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree);
}

void CairoPath::ArcNegative(double xc, double yc, double radius, double angle1, double angle2)
{
  cairo_arc_negative(m_context.get(), xc, yc, radius, angle1 * kRadiansPerDegree, angle2 * kRadiansPerDegree);
}

void CairoPath::Rectangle(double x, double y, double w, double h) { cairo_rectangle(m_context.get(), x, y, w, h); }

// The relative calls need a current point; without one cairo puts the context into error.
void CairoPath::RelMoveTo(double dx, double dy) { cairo_rel_move_to(m_context.get(), dx, dy); }

void CairoPath::RelLineTo(double dx, double dy) { cairo_rel_line_to(m_context.get(), dx, dy); }

void CairoPath::RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3)
{
  cairo_rel_curve_to(m_context.get(), dx1, dy1, dx2, dy2, dx3, dy3);
}

void CairoPath::Text(const char* utf8) { cairo_text_path(m_context.get(), m_text.Set(utf8)); }

void CairoPath::NewSubPath() { cairo_new_sub_path(m_context.get()); }

void CairoPath::Close() { cairo_close_path(m_context.get()); }

void CairoPath::Clear() { cairo_new_path(m_context.get()); }

// Covers the bare geometry in user space, without line width or clip; an empty path gives all
// zeros.
CPathExtents CairoPath::GetExtents()
{
  CPathExtents extents;
  cairo_path_extents(m_context.get(), &extents.x1, &extents.y1, &extents.x2, &extents.y2);
  return extents;
}
} // namespace Korva::Graphics

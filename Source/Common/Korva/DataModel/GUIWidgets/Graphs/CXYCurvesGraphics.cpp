/*
 * Samples two curves at the same t and draws the resulting points as separate line segments or as
 * squares. Changes of a curve or of the size only mark the points as stale and ask for a redraw.
 * The next Draw computes them again, so several changes between two drawings cost one computation.
 * Both viewers must outlive this object, which removes its listeners from them when destroyed.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CXYCurvesGraphics.h"

#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

namespace Korva::DataModel::GUIWidgets {
CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer& x, Controls::ICurveViewer& y) : m_x(x), m_y(y)
{
  for (Controls::ICurveViewer* viewer : {&m_x, &m_y})
  {
    viewer->GetChangedEvent().AddListener(&m_curvesChanged);
    viewer->GetZoomChangedEvent().AddListener(&ExtraPixelsCommand());
  }
  GetSizeChangedEvent().AddListener(&m_curvesChanged);
}

void CXYCurvesGraphics::OnCurvesChanged()
{
  m_stale = true;
  RedrawAll();
}

CXYCurvesGraphics::~CXYCurvesGraphics()
{
  GetSizeChangedEvent().RemoveListener(&m_curvesChanged);
  for (Controls::ICurveViewer* viewer : {&m_x, &m_y})
  {
    viewer->GetChangedEvent().RemoveListener(&m_curvesChanged);
    viewer->GetZoomChangedEvent().RemoveListener(&ExtraPixelsCommand());
  }
}

void CXYCurvesGraphics::SetAntiAliasMode(int mode)
{
  if (mode == 0)
    m_antiAliasMode = mode;
  else
    Change(m_antiAliasMode, mode);
}

void CXYCurvesGraphics::ComputePoints(int count)
{
  const Core::C2DSize size = GetSize();
  const double right = size.width - 1, bottom = size.height - 1;
  m_points.resize(static_cast<size_t>(count));
  // Needs a count of at least 2, which Draw has checked; 5 points give steps of 0.25.
  const double step = 1.0 / (count - 1);
  double t = 0;
  for (CPoint& point : m_points)
  {
    point.x = static_cast<float>(m_x.GetCurvePosition(m_clamp, t) * right);
    // Value 0 is the bottom row: at a height of 101, a value of 0.25 lands on y = 75.
    point.y = static_cast<float>(bottom - m_y.GetCurvePosition(m_clamp, t) * bottom);
    t += step;
  }
}

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface)
{
  const int count = m_positionsCount;
  if (count < 2)
    return;
  const Graphics::CScopedDrawState saved(surface);
  Graphics::SetSourceColor(surface, m_colour, GetOpacity());
  Graphics::SetLineStyle(surface, m_penStyle);
  surface.GetSettings().SetLineWidth(m_lineWidth);
  surface.GetSettings().SetAntialias(m_antiAlias ? m_antiAliasMode : 1);
  // The size comparison catches a changed count even when the flag is not set.
  if (m_stale || m_points.size() != static_cast<size_t>(count))
  {
    ComputePoints(count);
    m_stale = false;
  }
  Graphics::IDrawPath& path = surface.GetPath();
  if (m_graphStyle == kCurve)
  {
    for (int i = 1; i < count; ++i)
    {
      // Cleared for each segment, so that no earlier one is stroked again.
      path.Clear();
      path.MoveTo(m_points[i - 1].x, m_points[i - 1].y);
      path.LineTo(m_points[i].x, m_points[i].y);
      surface.StrokePath();
    }
    return;
  }
  const double side = m_lineWidth;
  path.Clear();
  // The line width serves as the side of a dot, centred on its point, and one fill paints all the
  // dots.
  for (const CPoint& point : m_points)
    path.Rectangle(point.x - side / 2, point.y - side / 2, side, side);
  surface.FillPath();
}
} // namespace Korva::DataModel::GUIWidgets

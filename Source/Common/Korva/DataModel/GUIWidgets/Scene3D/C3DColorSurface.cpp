/*
 * Draws the surface as quads, one column of samples at a time. DrawContent gets both axes'
 * sampling from Scene3DAxes, fills m_column at the first x and then carries it along, so a quad
 * takes its two old corners from the cache and its two new ones from Evaluate. Colour and style
 * changes are passed on by NotifyChanged, the viewer's own changes by the change relay.
 */
#include "Korva/DataModel/GUIWidgets/Scene3D/C3DColorSurface.h"

#include "Korva/DataModel/GUIWidgets/Scene3D/Scene3DAxes.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Korva::DataModel::GUIWidgets {
C3DColorSurface::C3DColorSurface() { m_viewer.GetChangedEvent().AddListener(&ChangeRelay()); }

C3DColorSurface::~C3DColorSurface() { m_viewer.GetChangedEvent().RemoveListener(&ChangeRelay()); }

void C3DColorSurface::SetLowColor(const Core::CColor& colour)
{
  if (colour == m_low)
    return;
  m_low = colour;
  m_range.SetStartColor(colour.red, colour.green, colour.blue);
  NotifyChanged();
}

void C3DColorSurface::SetHighColor(const Core::CColor& colour)
{
  if (colour == m_high)
    return;
  m_high = colour;
  m_range.SetEndColor(colour.red, colour.green, colour.blue);
  NotifyChanged();
}

void C3DColorSurface::SetDrawStyle(int style)
{
  if (style == m_drawStyle)
    return;
  m_drawStyle = style;
  NotifyChanged();
}

C3DColorSurface::CSample C3DColorSurface::Evaluate(double x, double y)
{
  CSample sample;
  sample.value = m_viewer.GetSurfacePosition(false, x, y);
  // Only the colour lookup is clamped: a value of 1.2 is coloured as 1 but keeps its height of
  // 1.2. NaN is tested first because std::clamp would hand it back.
  const double t = std::isnan(sample.value) ? 0 : std::clamp(sample.value, 0.0, 1.0);
  sample.colour = m_range.GetColorAtNormalized(t);
  return sample;
}

void C3DColorSurface::Vertex(double x, double y, const CSample& sample) const
{
  glColor4d(sample.colour.red, sample.colour.green, sample.colour.blue, GetOpacity());
  glVertex3d(x, y, sample.value);
}

void C3DColorSurface::DrawContent()
{
  const Scene3DAxes::CSampling x = Scene3DAxes::SamplingOf(m_viewer.GetXConfig(), kContinuousPositions, kMaxPositions);
  const Scene3DAxes::CSampling y = Scene3DAxes::SamplingOf(m_viewer.GetYConfig(), kContinuousPositions, kMaxPositions);
  if (x.count < 2 || y.count < 2)
    return;
  const GLenum mode = m_drawStyle == k3DPoints ? GL_POINT : m_drawStyle == k3DWireframe ? GL_LINE : GL_FILL;
  glPolygonMode(GL_FRONT_AND_BACK, mode);
  if (m_column.size() < static_cast<size_t>(y.count))
    m_column.resize(static_cast<size_t>(y.count));
  // Neither divisor is 0 once both counts are at least 2. With 11 visible positions divisions is
  // 10, so neighbouring columns lie 0.1 apart.
  const double dx = 1.0 / x.divisions, dy = 1.0 / y.divisions;
  double u = x.start;
  for (int row = 0; row < y.count; ++row)
    m_column[row] = Evaluate(u, y.start + row * dy);
  glBegin(GL_QUADS);
  for (int column = 1; column < x.count; ++column)
  {
    const double previousU = u;
    u = x.start + column * dx;
    CSample belowNew = Evaluate(u, y.start);
    // The old sample is copied out before its slot is overwritten, as aboveOld is in the rows
    // below. A 3 by 3 grid thus costs 9 evaluations for its 4 quads.
    CSample belowOld = m_column[0];
    m_column[0] = belowNew;
    for (int row = 1; row < y.count; ++row)
    {
      const double v0 = y.start + (row - 1) * dy, v1 = y.start + row * dy;
      const CSample aboveNew = Evaluate(u, v1);
      const CSample aboveOld = m_column[row];
      Vertex(previousU, v0, belowOld);
      Vertex(u, v0, belowNew);
      Vertex(u, v1, aboveNew);
      Vertex(previousU, v1, aboveOld);
      m_column[row] = aboveNew;
      belowOld = aboveOld;
      belowNew = aboveNew;
    }
  }
  glEnd();
  // The polygon mode is context-wide GL state, so fill is put back for whatever is drawn next.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
} // namespace Korva::DataModel::GUIWidgets

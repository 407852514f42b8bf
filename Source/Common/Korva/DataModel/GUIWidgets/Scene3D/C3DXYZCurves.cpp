/*
 * Samples both curves into m_points, then draws that array twice: as a line strip and as quads
 * reaching to the axis. Ranges and curve values are read afresh for each drawing; only the array's
 * storage is kept. The viewers' change events and the setters both lead to a change notification,
 * but setting an equal value raises none.
 */
#include "Korva/DataModel/GUIWidgets/Scene3D/C3DXYZCurves.h"

#include <GL/gl.h>

#include <algorithm>

namespace Korva::DataModel::GUIWidgets {
C3DXYZCurves::C3DXYZCurves()
{
  for (Controls::CCurveViewer* curve : {&m_xCurve, &m_yCurve})
    curve->GetChangedEvent().AddListener(&ChangeRelay());
}

C3DXYZCurves::~C3DXYZCurves()
{
  for (Controls::CCurveViewer* curve : {&m_xCurve, &m_yCurve})
    curve->GetChangedEvent().RemoveListener(&ChangeRelay());
}

void C3DXYZCurves::SetColor(const Core::CColor& colour)
{
  if (colour == m_colour)
    return;
  m_colour = colour;
  NotifyChanged();
}

void C3DXYZCurves::SetPositionsCount(int count)
{
  // Only the upper end is limited; 0 or a negative count is stored as it is, and DrawContent
  // returns early on it.
  count = std::min(count, kMaxPositionsCount);
  if (count == m_positionsCount)
    return;
  m_positionsCount = count;
  NotifyChanged();
}

void C3DXYZCurves::DrawContent()
{
  const int count = m_positionsCount;
  if (count <= 1)
    return;
  const double xStart = m_xCurve.GetXConfig().GetRangeStartPosition(false);
  const double xEnd = m_xCurve.GetXConfig().GetRangeEndPosition(false);
  const double yStart = m_yCurve.GetXConfig().GetRangeStartPosition(false);
  const double yEnd = m_yCurve.GetXConfig().GetRangeEndPosition(false);
  m_points.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    // Both ends are sampled, hence count - 1, which the check above keeps from being 0: 5 points
    // over 0 to 1 put t at 0, 0.25, 0.5, 0.75 and 1.
    const double tx = xStart + i * (xEnd - xStart) / (count - 1);
    const double ty = yStart + i * (yEnd - yStart) / (count - 1);
    m_points[i] = {m_xCurve.GetCurvePosition(false, tx), m_yCurve.GetCurvePosition(false, ty), (tx + ty) / 2};
  }
  const double r = m_colour.red / 255.0, g = m_colour.green / 255.0, b = m_colour.blue / 255.0;
  glColor4d(r, g, b, GetOpacity());
  glBegin(GL_LINE_STRIP);
  for (const CPoint& point : m_points)
    glVertex3d(point.x, point.y, point.z);
  glEnd();
  const double axisX = m_xCurve.GetYConfig().GetDefaultPosition(false);
  const double axisY = m_yCurve.GetYConfig().GetDefaultPosition(false);
  glColor4d(r, g, b, GetOpacity() / 2);
  glBegin(GL_QUADS);
  for (int i = 1; i < count; ++i)
  {
    const CPoint& before = m_points[i - 1];
    const CPoint& point = m_points[i];
    // The corners go round the outline: axis, curve, curve, axis. Each axis corner takes its curve
    // point's z, so the ribbon's cross lines stay level.
    glVertex3d(axisX, axisY, before.z);
    glVertex3d(before.x, before.y, before.z);
    glVertex3d(point.x, point.y, point.z);
    glVertex3d(axisX, axisY, point.z);
  }
  glEnd();
}
} // namespace Korva::DataModel::GUIWidgets

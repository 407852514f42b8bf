#include "Korva/DataModel/GUIWidgets/Scene3D/C3DGrid.h"

#include "Korva/DataModel/GUIWidgets/Scene3D/Scene3DAxes.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Korva::DataModel::GUIWidgets {
namespace {
// The step positions of an axis: from its default up while below the end
// (with a quarter step of slack), then down from a step below the default
// while above the start. A default far outside the view starts a step before
// the view's edge.
template <class Line>
void ForEachStep(const Scene3DAxes::CSampling& axis, Line line)
{
  if (!std::isfinite(axis.origin) || !(axis.divisions > 0))
    return;
  const double step = 1.0 / axis.divisions;
  const double up = std::max(0.0, std::floor((axis.start - axis.origin) / step) - 1);
  for (double k = up, p = axis.origin + k * step; p < axis.end + step / 4; p = axis.origin + ++k * step)
    line(p);
  const double down = std::max(1.0, std::floor((axis.origin - axis.end) / step) - 1);
  for (double k = down, p = axis.origin - k * step; p > axis.start - step / 4; p = axis.origin - ++k * step)
    line(p);
}

void Line(double x0, double y0, double z0, double x1, double y1, double z1)
{
  glVertex3d(x0, y0, z0);
  glVertex3d(x1, y1, z1);
}
} // namespace

C3DGrid::C3DGrid()
{
  for (Controls::CParamViewerConfig* config : {&m_x, &m_y, &m_z})
    config->GetConfigChangedEvent().AddListener(&ChangeRelay());
}

C3DGrid::~C3DGrid()
{
  for (Controls::CParamViewerConfig* config : {&m_x, &m_y, &m_z})
    config->GetConfigChangedEvent().RemoveListener(&ChangeRelay());
}

void C3DGrid::DrawContent()
{
  std::array<Scene3DAxes::CSampling, 3> axes;
  std::array<Controls::CParamViewerConfig*, 3> configs{&m_x, &m_y, &m_z};
  for (int i = 0; i < 3; ++i)
  {
    axes[i] = Scene3DAxes::SamplingOf(*configs[i], kContinuousPositions, kMaxPositions);
    if (axes[i].count <= 1)
      return;
  }
  const Scene3DAxes::CSampling &x = axes[0], &y = axes[1], &z = axes[2];
  glColor4d(225 / 255.0, 225 / 255.0, 225 / 255.0, GetOpacity());
  glBegin(GL_LINES);
  ForEachStep(x, [&](double p) {
    Line(p, y.start, z.origin, p, y.end, z.origin);
    Line(p, y.origin, z.start, p, y.origin, z.end);
  });
  ForEachStep(y, [&](double p) {
    Line(x.start, p, z.origin, x.end, p, z.origin);
    Line(x.origin, p, z.start, x.origin, p, z.end);
  });
  ForEachStep(z, [&](double p) {
    Line(x.origin, y.start, p, x.origin, y.end, p);
    Line(x.start, y.origin, p, x.end, y.origin, p);
  });
  glEnd();
}
} // namespace Korva::DataModel::GUIWidgets

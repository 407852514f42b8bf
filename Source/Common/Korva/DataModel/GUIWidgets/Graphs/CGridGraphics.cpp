#include "Korva/DataModel/GUIWidgets/Graphs/CGridGraphics.h"

#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <algorithm>
#include <cmath>

namespace Korva::DataModel::GUIWidgets {
// One axis of a drawing. Lines are placed by an index across the axis: a
// column for the x axis, a row for the y axis, where positions grow upwards
// and rows downwards (forward is -1).
struct CGridGraphics::CAxis
{
  bool vertical = false; // lines across the x axis are vertical
  int limit = 0;         // W or H: indexes 0 .. limit - 1 are inside
  int length = 0;        // the other dimension, the lines' length
  double span = 0;       // limit - 1
  double step = 0;       // one grid step as a normalized position
  double origin = 0;     // the default value's position
  int subdivisions = 0;
  int forward = 1;

  // Rounded to the nearest pixel also left of the origin, where truncation
  // would pull lines lying beyond the edge onto the first pixel.
  int IndexOf(double position) const
  {
    const int offset = NearestPixel(position * span);
    return forward > 0 ? offset : limit - 1 - offset;
  }
  bool Inside(int index) const { return index >= 0 && index < limit; }
  int SubdivisionOffset(int i) const { return static_cast<int>(i * step * span / (subdivisions + 1) + 0.5); }
};

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig& x, Controls::IParamViewerConfig& y) : m_x(x), m_y(y)
{
  for (Controls::IParamViewerConfig* config : {&m_x, &m_y})
  {
    config->GetConfigChangedEvent().AddListener(&RedrawCommand());
    config->GetZoomChangedEvent().AddListener(&ExtraPixelsCommand());
  }
}

CGridGraphics::~CGridGraphics()
{
  for (Controls::IParamViewerConfig* config : {&m_x, &m_y})
  {
    config->GetConfigChangedEvent().RemoveListener(&RedrawCommand());
    config->GetZoomChangedEvent().RemoveListener(&ExtraPixelsCommand());
  }
}

void CGridGraphics::SetXSubdivCount(int count) { Change(m_xSubdivisions, std::clamp(count, 0, kMaxSubdivisions)); }

void CGridGraphics::SetYSubdivCount(int count) { Change(m_ySubdivisions, std::clamp(count, 0, kMaxSubdivisions)); }

void CGridGraphics::SelectStyle(Graphics::IDrawSurface& surface, const CLineStyle& style)
{
  Graphics::SetSourceColor(surface, style.colour, GetOpacity());
  Graphics::SetLineStyle(surface, style.penStyle);
  surface.GetSettings().SetLineWidth(style.width);
}

void CGridGraphics::DrawLineAt(Graphics::IDrawSurface& surface, const CAxis& axis, int at)
{
  if (axis.vertical)
    Graphics::DrawLine(surface, Core::C2DPoint(at, 0), Core::C2DPoint(at, axis.length));
  else
    Graphics::DrawLine(surface, Core::C2DPoint(0, at), Core::C2DPoint(axis.length, at));
}

// From the origin outwards in both directions: each main line with the
// subdivision lines between it and the previous one, then those of the step
// that crosses the edge.
void CGridGraphics::DrawAxisLines(Graphics::IDrawSurface& surface, const CAxis& axis)
{
  for (const int direction : {1, -1})
  {
    // A default far outside the view (zoomed in) starts one step before the
    // view's edge: the lines before that are outside anyway.
    const double distance = direction > 0 ? -axis.origin : axis.origin - 1;
    const double skipped = std::max(1.0, std::floor(distance / axis.step));
    double position = axis.origin + direction * skipped * axis.step;
    // Index offsets point back towards the previous main line.
    const int back = -direction * axis.forward;
    for (int index = axis.IndexOf(position);; index = axis.IndexOf(position))
    {
      const bool inside = direction * axis.forward > 0 ? index < axis.limit : index >= 0;
      SelectStyle(surface, m_subdivision);
      for (int i = 1; i <= axis.subdivisions; ++i)
      {
        const int at = index + back * axis.SubdivisionOffset(i);
        if (inside || axis.Inside(at))
          DrawLineAt(surface, axis, at);
      }
      if (!inside)
        break;
      SelectStyle(surface, m_main);
      DrawLineAt(surface, axis, index);
      position += direction * axis.step;
    }
  }
}

void CGridGraphics::Draw(Graphics::IDrawSurface& surface)
{
  const Core::C2DSize size = GetSize();
  if (size.width < 1 || size.height < 1)
    return;
  const Graphics::CScopedDrawState saved(surface);
  surface.GetSettings().SetLineWidth(1.0);
  // More positions than pixels draw every pixel as one a pixel would, so a
  // skin's positions count never costs more than a line a pixel.
  auto steps = [](Controls::IParamViewerConfig& config, int pixels) {
    const double count = config.GetVisiblePositionsCount();
    return count == -1 ? pixels : std::min(count, std::max<double>(pixels, 2));
  };
  const double nx = steps(m_x, size.width);
  CAxis x;
  x.vertical = true;
  x.limit = size.width;
  x.length = size.height;
  x.span = size.width - 1;
  x.origin = m_x.GetDefaultPosition(false);
  if (m_showX && nx > 1 && std::isfinite(x.origin))
  {
    x.step = 1 / (nx - 1);
    x.subdivisions = m_xSubdivisions;
    DrawAxisLines(surface, x);
  }
  const double ny = steps(m_y, size.height);
  const double yOrigin = m_y.GetDefaultPosition(false);
  if (m_showY && ny > 1 && std::isfinite(yOrigin))
  {
    CAxis y;
    y.limit = size.height;
    y.length = size.width;
    y.span = size.height - 1;
    y.step = 1 / (ny - 1);
    y.origin = yOrigin;
    y.subdivisions = m_ySubdivisions;
    y.forward = -1;
    SelectStyle(surface, m_origin);
    DrawLineAt(surface, y, y.IndexOf(y.origin));
    DrawAxisLines(surface, y);
  }
  if (m_showX && nx > 0 && std::isfinite(x.origin))
  {
    SelectStyle(surface, m_origin);
    DrawLineAt(surface, x, x.IndexOf(x.origin));
  }
}
} // namespace Korva::DataModel::GUIWidgets

/*
 * Samples a curve along one axis and draws it as a line, bars or a filled area. Draw sets up the
 * sampling and a transform in which u runs along the sample axis and v along the values, narrows
 * the samples to the clip, and hands over to one of three drawing methods. These read their
 * samples through ValueAt, which fills a cache on demand. A change of the curve marks the cache
 * stale, and KeepValuesFor must run before the first ValueAt of a drawing to renew it.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CCurveGraphics.h"

#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korva::DataModel::GUIWidgets {
// The sample axis of one drawing: u runs along it from 0 to length - 1, v
// along the value axis from 0 to valueLength - 1.
struct CCurveGraphics::CSampling
{
  int count = 0;          // samples in all, from u = 0
  double step = 0;        // between two samples along u
  double length = 0;      // of the sample axis, pixels
  double valueLength = 0; // of the value axis, pixels
  int first = 0;          // index of the first sample drawn
  double end = 0;         // the drawing stops before this u
};

CCurveGraphics::CCurveGraphics(Controls::ICurveViewer& viewer) : m_viewer(viewer)
{
  m_viewer.GetChangedEvent().AddListener(&m_curveChanged);
  m_viewer.GetZoomChangedEvent().AddListener(&ExtraPixelsCommand());
}

CCurveGraphics::~CCurveGraphics()
{
  m_viewer.GetChangedEvent().RemoveListener(&m_curveChanged);
  m_viewer.GetZoomChangedEvent().RemoveListener(&ExtraPixelsCommand());
}

void CCurveGraphics::SetSampleRate(float rate)
{
  // A rate of 0, which NaN also becomes, gives a continuous axis no samples, so PrepareSampling
  // fails and nothing is drawn.
  Change(m_sampleRate, std::isnan(rate) ? 0.0f : std::clamp(rate, 0.0f, kMaxSampleRate));
}

void CCurveGraphics::SetAntiAliasMode(int mode)
{
  if (mode == 0)
    m_antiAliasMode = mode;
  else
    Change(m_antiAliasMode, mode);
}

double CCurveGraphics::GetXExtraPixels() const
{
  // The pixels that zoom adds beyond the widget: zoom 2 on a width of 100 gives 100, zoom 1 gives
  // 0.
  return (m_viewer.GetXConfig().GetZoom() - 1) * GetSize().width;
}

double CCurveGraphics::GetYExtraPixels() const
{
  return (m_viewer.GetYConfig().GetZoom() - 1) * GetSize().height;
}

void CCurveGraphics::OnCurveChanged()
{
  // Only marks the cache; the values are dropped in the next Draw, so several changes between two
  // drawings cost one recomputation.
  m_stale = true;
  RedrawAll();
}

// Index i must lie inside the cache sized by KeepValuesFor. With a length of 101 and a value
// length of 201, the sample at u = 50 asks for position 0.5, and a curve position of 0.5 there
// gives v = 100.
double CCurveGraphics::ValueAt(const CSampling& sampling, int i)
{
  double& value = m_values[static_cast<size_t>(i)];
  if (std::isnan(value))
  {
    const double u = i * sampling.step;
    value = FinitePosition(m_viewer.GetCurvePosition(m_clamp, u / (sampling.length - 1))) * (sampling.valueLength - 1);
  }
  return value;
}

void CCurveGraphics::KeepValuesFor(const CSampling& sampling)
{
  // The clip is not part of the key, so scrolling or a partial redraw keeps the values already
  // computed.
  const CSamplingKey key{sampling.count, sampling.step, sampling.length, sampling.valueLength};
  if (!m_stale && key == m_valuesKey)
    return;
  // Samples beyond the count (bars and the dense line run to the end of the
  // view) are kept too.
  const size_t needed = static_cast<size_t>(std::max<double>(sampling.count, std::ceil(sampling.length / sampling.step) + 1));
  // For a length of 100 and a step of 0.25 this makes 401 entries, all NaN until ValueAt needs
  // them.
  m_values.assign(needed, std::numeric_limits<double>::quiet_NaN());
  m_valuesKey = key;
  m_stale = false;
}

double CCurveGraphics::BasePosition() const
{
  return FinitePosition(m_viewer.GetYConfig().GetDefaultPosition(false));
}

// Returns false when there is nothing to draw. A continuous axis of length 100 at rate 0.5 gets 50
// samples, 2 pixels apart. A stepped axis of length 101 with 5 positions gets a step of 100 / 4 =
// 25, so its first and last samples fall on the end pixels.
bool CCurveGraphics::PrepareSampling(CSampling& sampling)
{
  const Core::C2DSize size = GetSize();
  const bool vertical = m_viewer.IsVerticalOrientation();
  sampling.length = vertical ? size.height : size.width;
  sampling.valueLength = vertical ? size.width : size.height;
  // More positions than the densest continuous sampling add nothing a
  // pixel could show: a skin's count never costs more than that.
  const int most = static_cast<int>(sampling.length * kMaxSampleRate);
  const double visible = m_viewer.GetXConfig().GetVisiblePositionsCount();
  int n = visible == -1 ? -1 : TruncatedWithin(visible, 0, std::max(most, 2));
  if (n == -1)
  {
    n = static_cast<int>(sampling.length * m_sampleRate + 0.5);
    sampling.step = m_sampleRate == 0 ? 0 : 1.0 / m_sampleRate;
  }
  else
  {
    // Both axes' steps must be positive: (W - 1) / (n - 1) and (H - 1) / (n - 1).
    if (n < 2 || size.width < 2 || size.height < 2)
      return false;
    sampling.step = (sampling.length - 1) / (n - 1);
  }
  sampling.count = n;
  return n > 1 && sampling.step > 0;
}

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface)
{
  const Core::C2DSize size = GetSize();
  if (size.width < 1 || size.height < 1)
    return;
  CSampling sampling;
  if (!PrepareSampling(sampling))
    return;
  const Graphics::CScopedDrawState saved(surface);
  Graphics::SetSourceColor(surface, m_colour, GetOpacity());
  Graphics::SetLineStyle(surface, m_penStyle);
  surface.GetSettings().SetLineWidth(m_lineWidth);
  surface.GetSettings().SetAntialias(m_antiAlias ? m_antiAliasMode : 1);
  Graphics::IDrawTransform& transform = surface.GetTransform();
  // Puts v = 0 at the bottom and lets it grow upwards, or, vertical, at the left growing to the
  // right. The half pixel centres lines on pixels: with a height of 100, v = 0 lands at y = 99.5
  // and v = 99 at y = 0.5.
  if (m_viewer.IsVerticalOrientation())
    transform.Rotate(90);
  else
    transform.Translate(0, size.height);
  transform.Scale(1, -1);
  transform.Translate(0.5, 0.5);

  // Read after the transform is set, because the extents are compared with u below.
  const Graphics::CDrawRectangle clip = surface.GetClipping().GetClipExtents();
  const double start = clip.originX, visible = clip.sizeX;
  // Starts one sample early so that the line enters the clip from outside: a clip from 10 with
  // step 4 gives ceil(6 / 4) = 2, which is u = 8. The clamp keeps the index from going negative.
  sampling.first = TruncatedWithin(std::ceil((start - sampling.step) / sampling.step), 0, 1 << 30);
  sampling.end = std::min(std::ceil(start + visible + sampling.step), sampling.length);
  KeepValuesFor(sampling);
  switch (m_graphStyle)
  {
  case kBarGraph:
    DrawBars(surface, sampling);
    break;
  case kFilled:
    DrawLine(surface, sampling, true);
    break;
  default:
    if (m_highDensity && sampling.count > 2 * size.width)
      DrawHighDensity(surface, sampling);
    else
      DrawLine(surface, sampling, false);
    break;
  }
}

void CCurveGraphics::DrawLine(Graphics::IDrawSurface& surface, const CSampling& sampling, bool filled)
{
  Graphics::IDrawPath& path = surface.GetPath();
  const double base = BasePosition() * (sampling.valueLength - 1);
  path.Clear();
  int i = sampling.first;
  double u = i * sampling.step;
  if (i >= sampling.count || u >= sampling.end)
    return;
  if (filled)
  {
    path.MoveTo(u, base);
    path.LineTo(u, ValueAt(sampling, i));
  }
  else
    path.MoveTo(u, ValueAt(sampling, i));
  double last = u;
  // u is computed from the index each time instead of being summed up, so rounding errors do not
  // build up and u matches the one ValueAt uses.
  for (++i, u = i * sampling.step; i < sampling.count && u < sampling.end; ++i, u = i * sampling.step)
  {
    path.LineTo(u, ValueAt(sampling, i));
    last = u;
  }
  // A continuous axis's samples stop short of its end: the curve goes on to
  // its value at the end of the view.
  if (i >= sampling.count && u < sampling.end && last < sampling.length - 1)
  {
    last = sampling.length - 1;
    path.LineTo(last, FinitePosition(m_viewer.GetCurvePosition(m_clamp, 1.0)) * (sampling.valueLength - 1));
  }
  if (filled)
  {
    // Goes back down to the base line under the last sample, so that closing the path runs along
    // the base.
    path.LineTo(last, base);
    path.Close();
    surface.FillPath();
  }
  else
    surface.StrokePath();
}

void CCurveGraphics::DrawBars(Graphics::IDrawSurface& surface, const CSampling& sampling)
{
  Graphics::IDrawPath& path = surface.GetPath();
  const double base = BasePosition() * (sampling.valueLength - 1);
  // Bounded by the end of the view and not by the sample count, which is why the cache may hold
  // more entries than the count.
  for (int i = sampling.first; i * sampling.step < sampling.end; ++i)
  {
    const double u = i * sampling.step;
    const double v = ValueAt(sampling, i);
    // A bar that ends on its base has no length and is left out.
    if (v == base)
      continue;
    path.Clear();
    path.MoveTo(u, base);
    path.LineTo(u, v);
    surface.StrokePath();
  }
}

// Reduces the samples of each pixel column to one vertical stroke from their lowest to their
// highest value, so peaks survive however many samples share a column. With step 0.25, values 5,
// 9, 2 and 4 in column 0 become a single stroke from 2 to 9.
void CCurveGraphics::DrawHighDensity(Graphics::IDrawSurface& surface, const CSampling& sampling)
{
  Graphics::IDrawPath& path = surface.GetPath();
  path.Clear();
  int emitted = 0;
  auto emit = [&](double column, double low, double high) {
    if (emitted == 0)
    {
      path.MoveTo(column, low);
      path.LineTo(column, high);
    }
    else if (emitted % 2 == 1)
    {
      path.LineTo(column, high);
      path.LineTo(column, low);
    }
    else
    {
      path.LineTo(column, low);
      path.LineTo(column, high);
    }
    ++emitted;
  };
  int i = sampling.first;
  double u = i * sampling.step;
  if (u >= sampling.end)
    return;
  double column = std::floor(u);
  double low = ValueAt(sampling, i), high = low;
  for (++i, u = i * sampling.step; u < sampling.end; ++i, u = i * sampling.step)
  {
    const double v = ValueAt(sampling, i);
    if (std::floor(u) != column)
    {
      emit(column, low, high);
      column = std::floor(u);
      low = high = v;
      continue;
    }
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // The loop emits a column only when the next one begins, so the last is still waiting here.
  emit(column, low, high);
  surface.StrokePath();
}

bool CCurveGraphics::IsOpaqueAt(const Core::C2DPoint& point)
{
  const Core::C2DSize size = GetSize();
  if (size.width < 2 || size.height < 1)
    return false;
  const double p = FinitePosition(m_viewer.GetCurvePosition(m_clamp, double(point.x) / (size.width - 1)));
  // Rows count downwards: with a height of 101, position 0.25 gives 100 * 0.75 + 0.5, truncated to
  // row 75. A line then accepts rows 73 to 76.
  const int row = TruncatedWithin((size.height - 1) * (1 - p) + 0.5, -(1 << 30), 1 << 30);
  if (m_graphStyle != kBarGraph && m_graphStyle != kFilled)
    return row - 2 <= point.y && point.y < row + 2;
  const int baseRow = TruncatedWithin((size.height - 1) * (1 - BasePosition()) + 0.5, -(1 << 30), 1 << 30);
  // Above the base the point must be at or below the curve, otherwise at or above it. With the
  // base at row 50, a curve at row 30 takes rows 30 to 49 and one at row 70 takes 50 to 70.
  return point.y < baseRow ? row <= point.y : point.y <= row;
}
} // namespace Korva::DataModel::GUIWidgets

#include "Korva/DataModel/GUIWidgets/Graphs/CGUIRulerGraphics.h"

#include "Korva/DataModel/GUIWidgets/Graphs/CGraphGraphicsBase.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <algorithm>
#include <cmath>

namespace Korva::DataModel::GUIWidgets {
namespace {
// The pixel of a position along length pixels, rounded to the nearest also
// before the start.
int PixelOf(double position, int length) { return NearestPixel(position * length); }

// The default's label, then the labels above it up to 1 + step / 2, then
// those below it down to -step / 2. A default far outside the view (zoomed
// in) starts a step before the view's edge: no label before that shows.
template <class Draw>
void ForEachLabel(double origin, double step, Draw draw)
{
  if (!std::isfinite(origin))
    return;
  // No label past 1 + step / 2 or before -step / 2, the default's neither.
  if (origin >= -step / 2 && origin <= 1 + step / 2)
    draw(origin);
  const double up = std::max(1.0, std::floor((-step / 2 - origin) / step));
  for (double k = up, p = origin + k * step; p <= 1 + step / 2; p = origin + ++k * step)
    draw(p);
  const double down = std::max(1.0, std::floor((origin - 1 - step / 2) / step));
  for (double k = down, p = origin - k * step; p >= -step / 2; p = origin - ++k * step)
    draw(p);
}
} // namespace

CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig& config) : m_config(config)
{
  m_label.SetTransparent(true);
  m_config.GetConfigChangedEvent().AddListener(&m_configChanged);
}

CGUIRulerGraphics::~CGUIRulerGraphics() { m_config.GetConfigChangedEvent().RemoveListener(&m_configChanged); }

void CGUIRulerGraphics::SetColor(const Core::CColor& colour)
{
  if (colour == m_label.GetTextColor())
    return;
  m_label.SetTextColor(colour);
  RedrawAll();
}

void CGUIRulerGraphics::SetFont(const Graphics::IFont& font)
{
  m_label.SetFont(font);
  RedrawAll();
}

void CGUIRulerGraphics::SetTextFormat(const Graphics::CTextFormat& format)
{
  m_label.SetTextFormat(format);
  RedrawAll();
}

void CGUIRulerGraphics::SetOrientation(int orientation) { Change(m_orientation, orientation); }

void CGUIRulerGraphics::SetMargin(int margin) { Change(m_margin, margin); }

void CGUIRulerGraphics::SetCenterLabels(bool on) { Change(m_centerLabels, on); }

void CGUIRulerGraphics::FitHeightToText()
{
  m_label.SetAutoSize(true);
  m_label.UpdateAutoSize();
  const int height = m_label.GetSize().height;
  if (height != 0)
    SetSize(Core::C2DSize(GetSize().width, height));
  m_label.SetAutoSize(false);
}

void CGUIRulerGraphics::SetLabelValue(double position)
{
  m_labelParam.SetValue(m_config.PositionToValue(position));
  m_label.UpdateAutoSize();
}

void CGUIRulerGraphics::DrawLabelAt(Graphics::IDrawSurface& surface, int x, int y)
{
  const Graphics::CScopedDrawState saved(surface);
  surface.GetTransform().Translate(x, y);
  m_label.Draw(surface);
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface)
{
  const Objects::IConstParamInfo* info = m_config.GetParamInfo();
  if (info == nullptr)
    return;
  const Core::C2DSize size = GetSize();
  double steps = m_config.GetVisiblePositionsCount();
  if (steps == -1)
    steps = size.width;
  // More labels than pixels along the ruler would only pile up: a skin's
  // positions count never draws more than one a pixel.
  const int length = m_orientation == 0 ? size.width : size.height;
  steps = std::min(steps, std::max(length, 2) * 1.0);
  if (!(steps > 1))
    return;
  m_labelParam.GetWritableInfo() = *info;
  if (m_orientation == 0)
    DrawHorizontal(surface, steps);
  else
    DrawVertical(surface, steps);
}

void CGUIRulerGraphics::DrawHorizontal(Graphics::IDrawSurface& surface, double steps)
{
  const Core::C2DSize size = GetSize();
  m_label.SetAutoSize(true, false);
  if (m_label.GetSize() != size)
    m_label.SetSize(size);
  m_label.UpdateAutoSize();
  const int length = size.width - 1 - 2 * m_margin;
  const double step = 1 / (steps - 1);
  const double origin = m_config.GetDefaultPosition(false);
  auto draw = [&](double position) {
    SetLabelValue(position);
    int x = PixelOf(position, length) + m_margin;
    if (m_centerLabels)
      x -= m_label.GetSize().width / 2;
    DrawLabelAt(surface, x, 0);
  };
  ForEachLabel(origin, step, draw);
}

void CGUIRulerGraphics::DrawVertical(Graphics::IDrawSurface& surface, double steps)
{
  const Core::C2DSize size = GetSize();
  m_label.SetAutoSize(false, true);
  m_label.SetSize(size);
  const int length = size.height - 1 - 2 * m_margin;
  const double step = 1 / (steps - 1);
  const double origin = m_config.GetDefaultPosition(false);
  SetLabelValue(origin);
  const int lift = m_centerLabels ? m_label.GetSize().height / 2 : 0;
  auto draw = [&](double position) {
    SetLabelValue(position);
    DrawLabelAt(surface, 0, size.height - (PixelOf(position, length) + m_margin) - lift);
  };
  ForEachLabel(origin, step, draw);
}
} // namespace Korva::DataModel::GUIWidgets

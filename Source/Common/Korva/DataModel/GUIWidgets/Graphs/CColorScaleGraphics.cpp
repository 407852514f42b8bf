/*
 * Paints a parameter axis as a strip of colour cells, one pixel thick in use, that is stretched
 * over the whole area. Draw picks the number of cells, UpdateCells computes them into a bitmap
 * kept between drawings, and PaintCells scales the used part up. Changes of the colours, the
 * orientation or the config only request a redraw; the cells are recomputed in the next Draw.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CColorScaleGraphics.h"

#include "Korva/DataModel/GUIWidgets/Graphs/CGraphGraphicsBase.h"
#include "Korva/DataModel/GUIWidgets/Graphs/ColorMapPainting.h"

#include <algorithm>
#include <cstdint>

namespace Korva::DataModel::GUIWidgets {
CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig& config) : m_config(config)
{
  m_config.GetConfigChangedEvent().AddListener(&m_configChanged);
}

// The event holds a pointer to a member of this object, so it must be taken out before the member
// goes.
CColorScaleGraphics::~CColorScaleGraphics() { m_config.GetConfigChangedEvent().RemoveListener(&m_configChanged); }

void CColorScaleGraphics::SetLowColor(const Core::CColor& colour)
{
  m_range.SetStartColor(colour.red, colour.green, colour.blue);
  RedrawAll();
}

void CColorScaleGraphics::SetHighColor(const Core::CColor& colour)
{
  m_range.SetEndColor(colour.red, colour.green, colour.blue);
  RedrawAll();
}

void CColorScaleGraphics::SetOrientation(int orientation)
{
  if (orientation == m_orientation)
    return;
  m_orientation = orientation;
  RedrawAll();
}

// Needs a count of at least 2, since the step divides by count - 1, and a parameter info that is
// not null; Draw checks both.
void CColorScaleGraphics::UpdateCells(int count)
{
  const Core::C2DSize size = GetSize();
  const bool vertical = m_orientation != 0;
  const int wanted = std::max(vertical ? size.height : size.width, count);
  const Core::C2DSize have = m_bitmap ? m_bitmap->GetSize() : Core::C2DSize();
  // The bitmap only ever grows, so a smaller area or count reuses it and fills just its first
  // cells.
  if (!m_bitmap || (vertical ? have.height < wanted || have.width < 1 : have.width < wanted || have.height < 1))
  {
    const Core::C2DSize grown = vertical ? Core::C2DSize(std::max(have.width, 1), std::max(have.height, wanted))
                                         : Core::C2DSize(std::max(have.width, wanted), std::max(have.height, 1));
    m_bitmap = std::make_unique<Graphics::CDIBBitmap>(grown, 32);
  }
  auto* pixels = static_cast<std::uint32_t*>(m_bitmap->GetPixels());
  if (pixels == nullptr)
    return;
  const int stride = m_bitmap->GetSize().width;
  const Objects::IConstParamInfo& info = *m_config.GetParamInfo();
  const int alpha = AlphaOfOpacity(m_opacity);
  const double step = 1.0 / (count - 1);
  double position = 0;
  for (int i = 0; i < count; ++i, position += step)
  {
    // The position goes through the parameter's value, so a non-linear axis shows its colours
    // where the values really lie.
    const double t = NormalizedOver(m_config.PositionToValue(position), info.GetMin(), info.GetMax());
    const std::uint32_t pixel = ColorMapPixel(m_range, t, alpha);
    // Vertical cells run upwards: with 4 cells, position 0 goes to row 3 and position 1 to row 0.
    if (vertical)
      pixels[(count - 1 - i) * stride] = pixel;
    else
      pixels[i] = pixel;
  }
  MarkPixelsWritten(*m_bitmap);
  m_cells = count;
  m_cellsVertical = vertical;
}

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface)
{
  if (m_config.GetParamInfo() == nullptr)
    return;
  const Core::C2DSize size = GetSize();
  int count = m_orientation != 0 ? size.height : size.width;
  const double steps = m_config.GetVisiblePositionsCount();
  // -1 means a continuous axis, which keeps one cell per pixel. Other counts are rounded, and
  // capped at 65536 to bound the bitmap.
  if (steps != -1)
    count = TruncatedWithin(steps + 0.5, 0, 1 << 16);
  if (count > 1)
    UpdateCells(count);
  if (!m_bitmap || m_cells < 1)
    return;
  const Core::C2DRectangle source = m_cellsVertical ? Core::C2DRectangle(0, 0, 1, m_cells)
                                                    : Core::C2DRectangle(0, 0, m_cells, 1);
  PaintCells(surface, *m_bitmap, source, Core::C2DRectangle(0, 0, size.width, size.height), 1);
}
} // namespace Korva::DataModel::GUIWidgets

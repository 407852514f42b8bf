/*
 * Colours a surface into a bitmap of cells and stretches those cells over the widget. Changes to
 * the surface, size, colours or orientation just set m_stale and ask for a redraw, so several
 * changes before a drawing cost one computation. Draw recomputes through UpdateCells when the
 * cells are stale or their number has changed. m_cells records which part of the bitmap is in use,
 * as the bitmap can be larger.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUISurfaceColorMapDrawer.h"

#include "Korva/DataModel/GUIWidgets/Graphs/ColorMapPainting.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Korva::DataModel::GUIWidgets {
CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer) : m_viewer(viewer)
{
  m_viewer.GetChangedEvent().AddListener(&m_surfaceChanged);
  m_viewer.GetZoomChangedEvent().AddListener(&ExtraPixelsCommand());
  GetSizeChangedEvent().AddListener(&m_surfaceChanged);
}

// Uses m_viewer, which must therefore outlive the drawer.
CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer()
{
  GetSizeChangedEvent().RemoveListener(&m_surfaceChanged);
  m_viewer.GetChangedEvent().RemoveListener(&m_surfaceChanged);
  m_viewer.GetZoomChangedEvent().RemoveListener(&ExtraPixelsCommand());
}

void CGUISurfaceColorMapDrawer::OnSurfaceChanged()
{
  m_stale = true;
  RedrawAll();
}

void CGUISurfaceColorMapDrawer::SettingsChanged()
{
  m_settingsChanged.Notify();
  OnSurfaceChanged();
}

void CGUISurfaceColorMapDrawer::SetOrientation(int orientation)
{
  if (orientation == m_orientation)
    return;
  m_orientation = orientation;
  OnSurfaceChanged();
}

// The opacity is the cells' alpha: they are computed again at the next
// drawing, which the caller's own redraw brings.
bool CGUISurfaceColorMapDrawer::SetOpacity(double opacity)
{
  if (opacity != GetOpacity())
    m_stale = true;
  return CGraphGraphicsBase::SetOpacity(opacity);
}

void CGUISurfaceColorMapDrawer::SetLowColor(const Core::CColor& colour)
{
  if (colour == m_low)
    return;
  m_low = colour;
  m_range.SetStartColor(colour.red, colour.green, colour.blue);
  SettingsChanged();
}

void CGUISurfaceColorMapDrawer::SetHighColor(const Core::CColor& colour)
{
  if (colour == m_high)
    return;
  m_high = colour;
  m_range.SetEndColor(colour.red, colour.green, colour.blue);
  SettingsChanged();
}

void CGUISurfaceColorMapDrawer::SetSampleRate(float rate)
{
  // NaN would pass through clamp and never equal the stored rate, so it is turned into 0 first.
  rate = std::isnan(rate) ? 0.0f : std::clamp(rate, 0.0f, kMaxSampleRate);
  if (rate == m_sampleRate)
    return;
  m_sampleRate = rate;
  SettingsChanged();
}

void CGUISurfaceColorMapDrawer::SetAntiAlias(bool on)
{
  if (on == m_antiAlias)
    return;
  m_antiAlias = on;
  SettingsChanged();
}

int CGUISurfaceColorMapDrawer::CellsAlong(Controls::CParamViewerConfig& config, int pixels) const
{
  const double steps = config.GetVisiblePositionsCount();
  // -1 stands for no position count: 200 pixels at rate 0.5 then give 100 cells. Otherwise the
  // added 0.5 rounds the count to the nearest.
  const double cells = steps == -1 ? pixels * double(m_sampleRate) : steps + 0.5;
  return TruncatedWithin(cells, 0, kMaxCells);
}

// The values of count positions spread evenly from 0 to 1, the positions
// summed step by step as the cells have always been placed.
void CGUISurfaceColorMapDrawer::MapPositions(Controls::CParamViewerConfig& axis, int count,
                                             std::vector<double>& values)
{
  if (values.size() < static_cast<size_t>(count))
    values.resize(static_cast<size_t>(count));
  // Needs a count of at least 2, which Draw checks for both axes; 5 positions lie 0.25 apart.
  const double step = 1.0 / (count - 1);
  double position = 0;
  for (int k = 0; k < count; ++k, position += step)
    values[static_cast<size_t>(k)] = axis.PositionToValue(position);
}

void CGUISurfaceColorMapDrawer::UpdateCells(int columns, int rows)
{
  const Core::C2DSize size = GetSize();
  const Core::C2DSize wanted(std::max(size.width, columns), std::max(size.height, rows));
  const Core::C2DSize have = m_bitmap ? m_bitmap->GetSize() : Core::C2DSize();
  // The bitmap grows but never shrinks. It starts at the widget's size or more: 50 x 40 cells in a
  // 300 x 200 widget get a 300 x 200 bitmap, which leaves room for more cells without a new
  // allocation.
  if (have.width < columns || have.height < rows)
    m_bitmap = std::make_unique<Graphics::CDIBBitmap>(
        Core::C2DSize(std::max(have.width, wanted.width), std::max(have.height, wanted.height)), 32);
  auto* pixels = static_cast<std::uint32_t*>(m_bitmap->GetPixels());
  if (pixels == nullptr)
    return;
  // Rows are as far apart as the bitmap is wide, which can be more than columns.
  const int stride = m_bitmap->GetSize().width;
  const int alpha = AlphaOfOpacity(GetOpacity());
  const bool swapped = m_orientation == 1;
  // Each column and each row is mapped to its axis value once; the cells
  // then only evaluate the surface.
  MapPositions(swapped ? m_viewer.GetYConfig() : m_viewer.GetXConfig(), columns, m_columnValues);
  MapPositions(swapped ? m_viewer.GetXConfig() : m_viewer.GetYConfig(), rows, m_rowValues);
  if (m_columnZ.size() < static_cast<size_t>(rows))
    m_columnZ.resize(static_cast<size_t>(rows));
  for (int column = 0; column < columns; ++column)
  {
    // The column from its bottom cell (row values from 0 upwards) to its top.
    m_viewer.GetSurfaceLinePositions(false, m_columnValues[static_cast<size_t>(column)], m_rowValues.data(), rows,
                                     swapped, m_columnZ.data());
    // Bitmap rows run downwards and the values upwards: with 3 rows, k = 0 goes to row 2 and k = 2
    // to row 0.
    for (int row = rows - 1, k = 0; row >= 0; --row, ++k)
      pixels[row * stride + column] = ColorMapPixel(m_range, m_columnZ[static_cast<size_t>(k)], alpha);
  }
  MarkPixelsWritten(*m_bitmap);
  m_cells = Core::C2DSize(columns, rows);
}

void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface)
{
  const Core::C2DSize size = GetSize();
  const int nx = CellsAlong(m_viewer.GetXConfig(), size.width);
  const int ny = CellsAlong(m_viewer.GetYConfig(), size.height);
  // In orientation 1 the y axis runs across, so the two counts change places, as the axes do in
  // UpdateCells.
  const int columns = m_orientation == 1 ? ny : nx, rows = m_orientation == 1 ? nx : ny;
  // With fewer than two cells along an axis nothing is computed; m_stale stays as it is and the
  // former cells, if there are any, are painted.
  if (columns > 1 && rows > 1 && (m_stale || m_cells != Core::C2DSize(columns, rows)))
  {
    UpdateCells(columns, rows);
    m_stale = false;
  }
  if (!m_bitmap || m_cells.width < 1)
    return;
  surface.GetSettings().SetAntialias(4);
  // Opacity 1, because the cells' alpha already carries it; passing it here would apply it twice.
  PaintCells(surface, *m_bitmap, Core::C2DRectangle(Core::C2DPoint(0, 0), m_cells),
             Core::C2DRectangle(0, 0, size.width, size.height), 1);
}
} // namespace Korva::DataModel::GUIWidgets

/*
 * Records a curve's past as coloured slices in a bitmap used as a ring, and paints that ring as up
 * to two pieces so that time reads in one direction. Tick fits the ring to the widget, works out
 * from the clock how many slices are due, samples the curve once for all of them and asks for a
 * redraw. Draw fits the ring as well but samples nothing. m_start and m_consumed form the time
 * base, m_writeIndex marks the newest slot, and ResetHistory puts them back together.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveOverTimeColorMapDrawer.h"

#include "Korva/DataModel/GUIWidgets/Graphs/ColorMapPainting.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Korva::DataModel::GUIWidgets {
namespace {
int Cells(double count) { return TruncatedWithin(count, 0, CGUICurveOverTimeColorMapDrawer::kMaxCells); }
} // namespace

CGUICurveOverTimeColorMapDrawer::CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer,
                                                                 const System::ITimeProvider& clock)
    : m_viewer(viewer), m_clock(clock)
{
  // The destructor removes this listener through m_viewer, so the viewer must outlive the drawer.
  m_viewer.GetZoomChangedEvent().AddListener(&ExtraPixelsCommand());
  m_start = m_clock.GetTime();
}

CGUICurveOverTimeColorMapDrawer::~CGUICurveOverTimeColorMapDrawer()
{
  m_viewer.GetZoomChangedEvent().RemoveListener(&ExtraPixelsCommand());
}

void CGUICurveOverTimeColorMapDrawer::SettingsChanged()
{
  m_settingsChanged.Notify();
  RedrawAll();
}

void CGUICurveOverTimeColorMapDrawer::SetLowColor(const Core::CColor& colour)
{
  if (colour == m_low)
    return;
  m_low = colour;
  // m_low serves the comparison above, m_range the colouring. Slices already written keep their
  // old colours, as the bitmap holds finished pixels.
  m_range.SetStartColor(colour.red, colour.green, colour.blue);
  SettingsChanged();
}

void CGUICurveOverTimeColorMapDrawer::SetHighColor(const Core::CColor& colour)
{
  if (colour == m_high)
    return;
  m_high = colour;
  m_range.SetEndColor(colour.red, colour.green, colour.blue);
  SettingsChanged();
}

void CGUICurveOverTimeColorMapDrawer::SetSampleRate(float rate)
{
  // NaN is caught first: clamp would let it through, and since NaN equals nothing, each later call
  // would count as a change.
  rate = std::isnan(rate) ? 0.0f : std::clamp(rate, 0.0f, kMaxSampleRate);
  if (rate == m_sampleRate)
    return;
  m_sampleRate = rate;
  SettingsChanged();
}

void CGUICurveOverTimeColorMapDrawer::SetAntiAlias(bool on)
{
  if (on == m_antiAlias)
    return;
  m_antiAlias = on;
  SettingsChanged();
}

void CGUICurveOverTimeColorMapDrawer::SetOrientation(int orientation)
{
  if (orientation == m_orientation)
    return;
  m_orientation = orientation;
  // The slices now lie along the bitmap's other axis, so the old pixels and write index no longer
  // fit.
  ResetHistory();
  RedrawAll();
}

void CGUICurveOverTimeColorMapDrawer::SetDuration(int milliseconds)
{
  if (milliseconds == m_duration)
    return;
  m_duration = milliseconds;
  ResetHistory();
  RedrawAll();
}

void CGUICurveOverTimeColorMapDrawer::SetPaused(bool paused)
{
  if (paused == !m_running)
    return;
  m_running = !paused;
  // Restarts the clock too, otherwise the paused time would come due as slices at the next tick.
  if (m_running)
    ResetHistory();
}

double CGUICurveOverTimeColorMapDrawer::ElapsedMilliseconds() const { return (m_clock.GetTime() - m_start) * 1000; }

void CGUICurveOverTimeColorMapDrawer::ResetHistory()
{
  m_start = m_clock.GetTime();
  if (m_bitmap && m_bitmap->GetPixels() != nullptr)
  {
    m_bitmap->Clear();
    MarkPixelsWritten(*m_bitmap);
  }
  std::fill(m_pairs.begin(), m_pairs.end(), CPair());
  m_current = 0;
  // Counted from m_start, so both must be reset together.
  m_consumed = 0;
  // -1 makes Draw paint nothing until the next tick that can record.
  m_writeIndex = -1;
}

void CGUICurveOverTimeColorMapDrawer::ResizeBitmap(const Core::C2DSize& wanted)
{
  auto resized = std::make_unique<Graphics::CDIBBitmap>(wanted, 32);
  const bool vertical = m_orientation == 1;
  if (m_bitmap && resized->GetPixels() != nullptr && m_bitmap->GetPixels() != nullptr)
  {
    resized->Clear();
    const Core::C2DSize old = m_bitmap->GetSize();
    if (const std::unique_ptr<Graphics::IDrawSurface> surface(resized->CreateDrawSurface(nullptr)); surface)
      PaintCells(*surface, *m_bitmap, Core::C2DRectangle(Core::C2DPoint(0, 0), old),
                 Core::C2DRectangle(Core::C2DPoint(0, 0), wanted), 1);
    // For example, slot 49 of 100 slices becomes 50 * 200 / 100 - 1 = 99 when the ring grows to
    // 200.
    const int oldSlices = vertical ? old.height : old.width, newSlices = vertical ? wanted.height : wanted.width;
    // The newest slot is the last one the newest slice stretched over, so
    // that the picture keeps its order and the newest stays at the end.
    if (oldSlices > 0 && m_writeIndex >= 0)
      m_writeIndex = std::clamp((m_writeIndex + 1) * newSlices / oldSlices - 1, 0, std::max(newSlices - 1, 0));
  }
  else if (resized->GetPixels() != nullptr)
    resized->Clear();
  m_bitmap = std::move(resized);
}

void CGUICurveOverTimeColorMapDrawer::ResampleSamples(int count)
{
  // The caller must still hold the old count in m_samples here and store the new one afterwards.
  const int old = m_samples;
  if (old == 0)
  {
    if (static_cast<int>(m_pairs.size()) < count)
      m_pairs.resize(static_cast<size_t>(count));
    // Recording starts once there is something to sample; time spent without samples is not made
    // up.
    ResetHistory();
    return;
  }
  // Both values of each pair follow, so the interpolation between the
  // previous and the current slice survives the resize.
  std::vector<CPair> resampled(static_cast<size_t>(std::max(count, static_cast<int>(m_pairs.size()))));
  for (int k = 0; k < count; ++k)
  {
    // Going from 4 samples to 8, k = 3 gives s = 1.5, halfway between old samples 1 and 2; k = 7
    // gives 3.5, where a and b both stop at the last sample.
    const double s = double(k) * old / count;
    const int a = std::min(static_cast<int>(s), old - 1), b = std::min(a + 1, old - 1);
    const double fraction = s - std::floor(s);
    for (int i = 0; i < 2; ++i)
      resampled[k].value[i] = m_pairs[a].value[i] + (m_pairs[b].value[i] - m_pairs[a].value[i]) * fraction;
  }
  m_pairs.swap(resampled);
}

void CGUICurveOverTimeColorMapDrawer::UpdateHistorySize()
{
  const Core::C2DSize size = GetSize();
  const bool vertical = m_orientation == 1;
  const int along = vertical ? size.height : size.width, across = vertical ? size.width : size.height;
  const int slices = Cells(along * double(m_sampleRate));
  int samples = Cells(across * double(m_sampleRate));
  int bitmapSamples = samples;
  Controls::CParamViewerConfig& x = m_viewer.GetXConfig();
  const double steps = x.GetVisiblePositionsCount();
  if (steps != -1)
  {
    samples = Cells(steps + 0.5);
    // The bitmap may hold more samples per slice than are in use; writing and painting keep to the
    // first m_samples.
    bitmapSamples = std::max(samples, Cells(x.GetZoomedPositionsCount() + 0.5));
  }
  const Core::C2DSize wanted = vertical ? Core::C2DSize(bitmapSamples, slices) : Core::C2DSize(slices, bitmapSamples);
  if (!m_bitmap || m_bitmap->GetSize() != wanted)
    ResizeBitmap(wanted);
  if (samples != m_samples)
    ResampleSamples(samples);
  m_slices = slices;
  m_samples = samples;
  // If no slices are left, this gives -1, the empty state.
  if (m_writeIndex >= m_slices)
    m_writeIndex = m_slices - 1;
}

// Needs a bitmap with pixels and at least m_samples cells across the slice.
template <typename ValueOf>
void CGUICurveOverTimeColorMapDrawer::WriteSlice(int slice, const ValueOf& valueOf)
{
  auto* pixels = static_cast<std::uint32_t*>(m_bitmap->GetPixels());
  const int stride = m_bitmap->GetSize().width;
  // Along a row of the bitmap in the vertical orientation, down a column
  // from the bottom otherwise.
  std::uint32_t* pixel = m_orientation == 1 ? pixels + slice * stride : pixels + (m_samples - 1) * stride + slice;
  // With 4 samples, a stride of 100 and slice 7, the pixels written are 307, 207, 107 and 7.
  const int step = m_orientation == 1 ? 1 : -stride;
  // Full alpha, because Draw applies the opacity when it paints.
  for (int r = 0; r < m_samples; ++r, pixel += step)
    *pixel = ColorMapPixel(m_range, valueOf(r), 255);
}

// Divides by m_duration, m_slices and m_samples - 1, so Tick's checks must come first.
void CGUICurveOverTimeColorMapDrawer::WriteNewSlices()
{
  if (!m_bitmap || m_bitmap->GetPixels() == nullptr)
    return;
  if (m_writeIndex == -1)
    m_writeIndex = 0;
  const double elapsed = ElapsedMilliseconds();
  // Rounds to the nearest whole slice. With 5000 ms over 500 slices, a slice is 10 ms: 16 ms
  // unconsumed gives floor(1.6 + 0.5) = 2, and m_consumed moves on by 20. The 4 ms taken early
  // count against the next tick, so rounding errors don't add up.
  const double due = std::floor((elapsed - m_consumed) * m_slices / m_duration + 0.5);
  if (!(due >= 1))
    return;
  // After a stall longer than the whole history, every slice is new: the
  // ring is rewritten once, and the time beyond it is skipped.
  const int count = static_cast<int>(std::min(due, double(m_slices)));
  m_consumed += m_duration * due / m_slices;
  const int target = (m_writeIndex + count) % m_slices;
  // Flipped only once a slice is due: the last samples become the previous ones, and the older set
  // is overwritten.
  m_current = 1 - m_current;
  const int previous = 1 - m_current;
  if (m_sampled.size() < static_cast<size_t>(m_samples))
    m_sampled.resize(static_cast<size_t>(m_samples));
  m_viewer.GetCurvePositions(false, 0, 1.0 / (m_samples - 1), m_samples, m_sampled.data());
  for (int r = 0; r < m_samples; ++r)
    m_pairs[r].value[m_current] = m_sampled[static_cast<size_t>(r)];
  WriteSlice(target, [this](int r) { return m_sampled[static_cast<size_t>(r)]; });
  // The slots skipped since the last write are blended: with count 4 they get fractions 0.25, 0.5
  // and 0.75. After a reset the previous values are 0, so the first blend starts from there.
  for (int j = 1; j < count; ++j)
  {
    const int slot = (m_writeIndex + j) % m_slices;
    const double fraction = double(j) / count;
    WriteSlice(slot, [this, previous, fraction](int r) {
      const CPair& pair = m_pairs[r];
      return pair.value[previous] + (pair.value[m_current] - pair.value[previous]) * fraction;
    });
  }
  // Moved last, since the loop above counts its slots from the old index.
  m_writeIndex = target;
  MarkPixelsWritten(*m_bitmap);
}

void CGUICurveOverTimeColorMapDrawer::Tick()
{
  if (!m_running)
    return;
  UpdateHistorySize();
  if (m_slices < 2 || m_samples < 2 || m_duration <= 0)
    return;
  WriteNewSlices();
  RedrawAll();
}

void CGUICurveOverTimeColorMapDrawer::Draw(Graphics::IDrawSurface& surface)
{
  // Repeated here because the size can change between ticks, and while paused Tick returns before
  // reaching it.
  UpdateHistorySize();
  if (m_writeIndex < 0 || !m_bitmap || m_slices < 1 || m_samples < 1)
    return;
  const Core::C2DSize size = GetSize();
  const bool vertical = m_orientation == 1;
  const int along = vertical ? size.height : size.width;
  // With slot 124 newest of 500 and 300 pixels, the slots up to it take 125 * 300 / 500 = 75
  // pixels. The older piece gets the remaining 225, so the two meet without gap or overlap.
  const int newest = static_cast<int>((m_writeIndex + 1) * double(along) / m_slices + 0.5);
  const int older = m_slices - m_writeIndex - 1;
  const double opacity = GetOpacity();
  if (vertical)
  {
    PaintCells(surface, *m_bitmap, Core::C2DRectangle(0, 0, m_samples, m_writeIndex + 1),
               Core::C2DRectangle(0, size.height - newest, size.width, newest), opacity);
    if (older > 0)
      PaintCells(surface, *m_bitmap, Core::C2DRectangle(0, m_writeIndex + 1, m_samples, older),
                 Core::C2DRectangle(0, 0, size.width, size.height - newest), opacity);
    return;
  }
  PaintCells(surface, *m_bitmap, Core::C2DRectangle(0, 0, m_writeIndex + 1, m_samples),
             Core::C2DRectangle(size.width - newest, 0, newest, size.height), opacity);
  if (older > 0)
    PaintCells(surface, *m_bitmap, Core::C2DRectangle(m_writeIndex + 1, 0, older, m_samples),
               Core::C2DRectangle(0, 0, size.width - newest, size.height), opacity);
}
} // namespace Korva::DataModel::GUIWidgets

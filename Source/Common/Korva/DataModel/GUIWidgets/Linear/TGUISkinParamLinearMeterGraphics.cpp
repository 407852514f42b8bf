/*
 * Lays out, draws and hit-tests a track with a thumb that may stick out past it. Each image has a
 * centre point: across the track the two centres are lined up, and along it the thumb's centre
 * travels between the margins. The track offset and thumb position computed from these serve
 * drawing, hit tests and redraws alike, so a change to the layout reaches all three. Viewer events
 * lead to UpdateValue and widget state events to UpdateState, and both redraw only the parts they
 * affect.
 */
#include "Korva/DataModel/GUIWidgets/Linear/TGUISkinParamLinearMeterGraphics.h"

#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/DataModel/GUIWidgets/States/PixelRounding.h"
#include "Korva/Graphics/Surfaces/IDrawSurface.h"

#include <algorithm>
#include <cmath>

namespace Korva::DataModel::GUIWidgets {
namespace {
Core::C2DPoint Rounded(const Core::C2DDoublePoint& point)
{
  return Core::C2DPoint(RoundHalfAway(point.x), RoundHalfAway(point.y));
}
} // namespace

template <typename State, int StatesCount>
TGUISkinParamLinearMeterGraphics<State, StatesCount>::TGUISkinParamLinearMeterGraphics(
    Controls::IParamViewer& viewer, GUI::ILightWidget& widget)
    : m_viewer(viewer), m_widget(widget)
{
  m_track.GetNormalImages().SetCount(StatesCount);
  m_track.GetSelectedImages().SetCount(StatesCount);
  m_thumb.GetCatalog().SetCount(StatesCount);
  // Position and reverse changes share one listener, because UpdateValue reads both afresh.
  m_viewer.GetPositionChangedEvent().AddListener(m_valueListener);
  m_viewer.GetReverseChangedEvent().AddListener(m_valueListener);
  GetWidgetStateChangedEvent(m_widget).AddListener(m_stateListener);
}

template <typename State, int StatesCount>
TGUISkinParamLinearMeterGraphics<State, StatesCount>::~TGUISkinParamLinearMeterGraphics()
{
  GetWidgetStateChangedEvent(m_widget).RemoveListener(&m_stateListener);
  m_viewer.GetReverseChangedEvent().RemoveListener(&m_valueListener);
  m_viewer.GetPositionChangedEvent().RemoveListener(&m_valueListener);
}

// A coordinate of -1 stands for the middle of the image, separately on each axis. The division is
// between integers, so a width of 10 gives 4, and an empty image gives 0.
template <typename State, int StatesCount>
Core::C2DDoublePoint TGUISkinParamLinearMeterGraphics<State, StatesCount>::TrackCenter() const
{
  const Core::C2DSize size = m_track.GetSize();
  return Core::C2DDoublePoint(m_trackCenter.x == -1 ? (size.width - 1) / 2 : m_trackCenter.x,
                              m_trackCenter.y == -1 ? (size.height - 1) / 2 : m_trackCenter.y);
}

// Follows the rule of TrackCenter, but measures the largest thumb image, so the thumb keeps its
// place when a state shows a smaller one.
template <typename State, int StatesCount>
Core::C2DDoublePoint TGUISkinParamLinearMeterGraphics<State, StatesCount>::ThumbCenter() const
{
  const Core::C2DSize size = m_thumb.GetMaxImageSize();
  return Core::C2DDoublePoint(m_thumbCenter.x == -1 ? (size.width - 1) / 2 : m_thumbCenter.x,
                              m_thumbCenter.y == -1 ? (size.height - 1) / 2 : m_thumbCenter.y);
}

// Horizontal: left of the start margin and right of the end margin;
// vertical: above the end margin (the top) and below the start margin.
template <typename State, int StatesCount>
int TGUISkinParamLinearMeterGraphics<State, StatesCount>::OverhangBefore() const
{
  const bool horizontal = m_track.IsHorizontal();
  const int a = RoundHalfAway(horizontal ? ThumbCenter().x : ThumbCenter().y);
  // With the thumb's centre at 10 and a margin of 4, 6 pixels stick out. A margin at least as
  // large as the centre leaves no overhang.
  return std::max(0, a - (horizontal ? m_track.GetMarginBefore() : m_track.GetMarginAfter()));
}

template <typename State, int StatesCount>
int TGUISkinParamLinearMeterGraphics<State, StatesCount>::OverhangAfter() const
{
  const bool horizontal = m_track.IsHorizontal();
  const Core::C2DSize thumb = m_thumb.GetMaxImageSize();
  const int length = horizontal ? thumb.width : thumb.height;
  if (length == 0)
    return 0;
  const int a = RoundHalfAway(horizontal ? ThumbCenter().x : ThumbCenter().y);
  // The centre pixel itself belongs to neither side: a thumb 21 long with its centre at 10 has 21
  // - 10 - 1 = 10 pixels after it, and a margin of 4 leaves an overhang of 6.
  return std::max(0, length - a - 1 - (horizontal ? m_track.GetMarginAfter() : m_track.GetMarginBefore()));
}

// Along the track, the offset makes room for the thumb's overhang at the start. Across it, the
// track moves only if the thumb's centre lies deeper: centres of 4 and 10 shift the track by 6,
// while 10 and 4 leave it at 0.
template <typename State, int StatesCount>
Core::C2DDoublePoint TGUISkinParamLinearMeterGraphics<State, StatesCount>::GetTrackOffset() const
{
  const Core::C2DDoublePoint track = TrackCenter();
  const Core::C2DDoublePoint thumb = ThumbCenter();
  if (m_track.IsHorizontal())
    return Core::C2DDoublePoint(std::max(0.0, thumb.x - m_track.GetMarginBefore()), std::max(track.y, thumb.y) - track.y);
  return Core::C2DDoublePoint(std::max(track.x, thumb.x) - track.x, std::max(0.0, thumb.y - m_track.GetMarginAfter()));
}

template <typename State, int StatesCount>
Core::C2DDoublePoint TGUISkinParamLinearMeterGraphics<State, StatesCount>::GetThumbPosition() const
{
  const Core::C2DSize size = m_track.GetSize();
  const Core::C2DDoublePoint offset = GetTrackOffset();
  const Core::C2DDoublePoint track = TrackCenter();
  const Core::C2DDoublePoint thumb = ThumbCenter();
  const int mb = m_track.GetMarginBefore();
  const int ma = m_track.GetMarginAfter();
  const double v = m_track.GetValue();
  // The travel is one less than the pixels between the margins, so both end pixels can be reached.
  // A track 109 wide with margins of 4 has a travel of 100; at 0.5, with an offset of 6 and a
  // thumb centre of 10, the thumb's left edge is at 50 + 6 + 4 - 10 = 50.
  if (m_track.IsHorizontal())
    return Core::C2DDoublePoint(std::trunc((size.width - mb - ma - 1) * v + 0.5) + offset.x + mb - thumb.x,
                                std::max(track.y, thumb.y) - thumb.y);
  // Uses 1 - v because y grows downwards: the value 1 puts the thumb at the top, next to the
  // margin after.
  return Core::C2DDoublePoint(std::max(track.x, thumb.x) - thumb.x,
                              std::trunc((size.height - mb - ma - 1) * (1 - v) + 0.5) + offset.y + ma - thumb.y);
}

template <typename State, int StatesCount>
Core::C2DSize TGUISkinParamLinearMeterGraphics<State, StatesCount>::ComputeSize() const
{
  const Core::C2DSize size = m_track.GetSize();
  const Core::C2DSize thumbSize = m_thumb.GetMaxImageSize();
  const Core::C2DDoublePoint track = TrackCenter();
  const Core::C2DDoublePoint thumb = ThumbCenter();
  // Along the track the overhangs are added to its length: 109 with 6 at each end gives 121.
  // Across it, the larger reach before the centres is added to the larger reach after them: a
  // track 9 high with its centre at 4 and a thumb 21 high with its centre at 10 give 10 + 11 = 21.
  const int along = OverhangBefore() + OverhangAfter();
  if (m_track.IsHorizontal())
    return Core::C2DSize(size.width + (thumbSize.width == 0 ? 0 : along),
                         RoundHalfAway(std::max(thumb.y, track.y) +
                                       std::max(thumbSize.height - thumb.y, size.height - track.y)));
  return Core::C2DSize(
      RoundHalfAway(std::max(thumb.x, track.x) + std::max(thumbSize.width - thumb.x, size.width - track.x)),
      size.height + (thumbSize.height == 0 ? 0 : along));
}

// The reverse of ComputeSize along the track: a width of 121 with overhangs of 6 and 6 leaves the
// track 109. The track's thickness is kept, and a size smaller than the overhangs gives a length
// of 0.
template <typename State, int StatesCount>
void TGUISkinParamLinearMeterGraphics<State, StatesCount>::SetSize(const Core::C2DSize& size)
{
  C2DGraphicsBase::SetSize(size);
  const Core::C2DSize own = GetSize();
  const Core::C2DSize thumb = m_thumb.GetMaxImageSize();
  const Core::C2DSize track = m_track.GetSize();
  if (m_track.IsHorizontal())
  {
    const int room = thumb.width == 0 ? 0 : OverhangBefore() + OverhangAfter();
    m_track.SetSize(Core::C2DSize(std::max(0, own.width - room), track.height));
  }
  else
  {
    const int room = thumb.height == 0 ? 0 : OverhangBefore() + OverhangAfter();
    m_track.SetSize(Core::C2DSize(track.width, std::max(0, own.height - room)));
  }
}

template <typename State, int StatesCount>
void TGUISkinParamLinearMeterGraphics<State, StatesCount>::Draw(Graphics::IDrawSurface& surface)
{
  const Core::C2DDoublePoint track = GetTrackOffset();
  surface.GetTransform().Translate(track.x, track.y);
  m_track.Draw(surface);
  // Each shift is undone after its part is drawn, so the thumb's position starts from the
  // graphics' own origin. The thumb comes second to lie on top of the track.
  surface.GetTransform().Translate(-track.x, -track.y);
  const Core::C2DDoublePoint thumb = GetThumbPosition();
  surface.GetTransform().Translate(thumb.x, thumb.y);
  m_thumb.Draw(surface);
  surface.GetTransform().Translate(-thumb.x, -thumb.y);
}

// The point is moved into each part's own coordinates, rounded to whole pixels because the hit
// tests take integer points.
template <typename State, int StatesCount>
bool TGUISkinParamLinearMeterGraphics<State, StatesCount>::IsOpaqueAt(const Core::C2DPoint& point)
{
  const Core::C2DPoint track = Rounded(GetTrackOffset());
  if (m_track.IsOpaqueAt(Core::C2DPoint(point.x - track.x, point.y - track.y)))
    return true;
  const Core::C2DPoint thumb = Rounded(GetThumbPosition());
  return m_thumb.IsOpaqueAt(Core::C2DPoint(point.x - thumb.x, point.y - thumb.y));
}

// Even an opaque track leaves uncovered pixels when the thumb makes the whole larger than the
// track, so the graphics then count as transparent.
template <typename State, int StatesCount>
bool TGUISkinParamLinearMeterGraphics<State, StatesCount>::IsTransparent()
{
  const Core::C2DSize whole = ComputeSize();
  const Core::C2DSize track = m_track.GetSize();
  return m_track.IsTransparent() || whole.width > track.width || whole.height > track.height;
}

template <typename State, int StatesCount>
void TGUISkinParamLinearMeterGraphics<State, StatesCount>::RedrawImageAt(const Core::C2DDoublePoint& at,
                                                                        const Core::C2DSize& size)
{
  // Widens the area to whole pixels: an image 10 wide at x = 2.5 touches pixels 2 to 12, so 11 are
  // redrawn from 2. A size of zero stays zero and is not widened.
  const double left = std::floor(at.x), top = std::floor(at.y);
  const int width = size.width == 0 ? 0 : size.width + static_cast<int>(std::ceil(at.x) - left);
  const int height = size.height == 0 ? 0 : size.height + static_cast<int>(std::ceil(at.y) - top);
  Redraw(Core::C2DRectangle(static_cast<int>(left), static_cast<int>(top), width, height));
}

template <typename State, int StatesCount>
void TGUISkinParamLinearMeterGraphics<State, StatesCount>::RedrawTrack()
{
  RedrawImageAt(GetTrackOffset(), m_track.GetSize());
}

template <typename State, int StatesCount>
void TGUISkinParamLinearMeterGraphics<State, StatesCount>::UpdateState()
{
  // The new state goes to both parts before anything is redrawn, so the areas are taken from the
  // new images.
  const State state = ConvertState(m_widget.GetState().GetValue());
  m_track.SetState(state);
  m_thumb.SetImageIndex(state);
  RedrawImageAt(GetThumbPosition(), m_thumb.GetSize());
  RedrawTrack();
}

template <typename State, int StatesCount>
void TGUISkinParamLinearMeterGraphics<State, StatesCount>::UpdateValue()
{
  // Marks the place the thumb is about to leave. This must come before SetValue, since the thumb's
  // position is computed from the track's current value; the second call below marks the new
  // place.
  RedrawImageAt(GetThumbPosition(), m_thumb.GetSize());
  const Core::C2DRectangle oldSelected = m_track.GetSelectedRect();
  const bool oldReverse = m_track.IsReverse();
  // A parameter that holds no number (NaN) shows an empty track.
  const double position = m_viewer.GetPosition();
  m_track.SetValue(static_cast<float>(std::isnan(position) ? 0.0 : position));
  m_track.SetReverse(m_viewer.IsReversed());
  RedrawImageAt(GetThumbPosition(), m_thumb.GetSize());
  // A reversal can move the filled part to other pixels without changing its size, so comparing
  // the two rectangles is not enough and the whole track is redrawn.
  if (m_track.IsReverse() != oldReverse)
  {
    RedrawTrack();
    return;
  }
  const Core::C2DRectangle newSelected = m_track.GetSelectedRect();
  // Only the strip between the old and new fill changes. Growing from 40 to 55 pixels redraws the
  // 15 that were added, and shrinking back redraws the same 15, as the smaller rectangle is taken
  // from the larger.
  const bool grew = newSelected.GetWidth() > oldSelected.GetWidth() || newSelected.GetHeight() > oldSelected.GetHeight();
  Core::C2DRectangle changed = grew ? newSelected : oldSelected;
  changed.Subtract(grew ? oldSelected : newSelected);
  changed.Normalize();
  const Core::C2DPoint offset = Rounded(GetTrackOffset());
  // The selected rectangles are in the track's coordinates and are moved into those of the whole
  // graphics before the redraw.
  changed.Offset(Core::C2DVector(offset.x, offset.y));
  Redraw(changed);
}

// The member bodies are defined in this source file, so other sources can link only against the
// instances named here; a new state type or count needs its own line.
template class TGUISkinParamLinearMeterGraphics<int32_t, 2>;
template class TGUISkinParamLinearMeterGraphics<int32_t, 4>;
} // namespace Korva::DataModel::GUIWidgets

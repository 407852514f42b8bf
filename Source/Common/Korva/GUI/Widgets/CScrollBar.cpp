/*
 * Turns presses, drags and wheel steps on a bar into scroll requests, and draws the thumb from the
 * range it was last given. The input handlers never write m_position: they hand a wanted position
 * to m_onScroll, and the thumb moves once SetRange comes back with the new values. A press either
 * grabs the thumb or starts paging with a main loop timer, and the release ends both. The thumb's
 * length must be known before its start, and drawing, hit testing and dragging share that
 * geometry.
 */
#include "Korva/GUI/Widgets/CScrollBar.h"

#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <algorithm>
#include <cmath>

namespace Korva::GUI::Widgets {
namespace CP = ControlPainter;
namespace {
// Wheel steps move this many lines, as they do over the pane.
constexpr int kLinesPerStep = 3;
// The thumb's gap to the bar's long edges.
constexpr int kThumbInset = 2;
} // namespace

namespace NG = Platform::NativeGUI;

CScrollBar::CScrollBar(EOrientation orientation, FScrollRequest onScroll)
  : m_orientation(orientation), m_onScroll(std::move(onScroll))
{
}

CScrollBar::~CScrollBar()
{
  // The timer's callback captures this, so it must be removed before the bar goes.
  StopRepeat();
}

void CScrollBar::OnNativeViewDetached()
{
  StopRepeat();
  CWidget::OnNativeViewDetached();
}

void CScrollBar::StopRepeat()
{
  // Zero means no timer, so this can be called at any time, also twice in a row.
  if (m_repeatTimer != 0)
    NG::CRunLoop::GetMain().RemoveTimer(m_repeatTimer);
  m_repeatTimer = 0;
  m_pageDirection = 0;
}

void CScrollBar::PageTowardsPointer()
{
  // Leaving the bar only pauses the paging: the timer goes on, and pages follow again once the
  // pointer is back.
  if (!m_pointerOver)
    return;
  const int thumbStart = GetThumbStart();
  // Paging back ends when the thumb's start is at or before the pointer, paging on when its end
  // has passed it. With the thumb at 40 to 60 and the pointer at 55, both tests hold.
  const bool reached = m_pageDirection < 0 ? m_pointerAlong >= thumbStart
                                           : m_pointerAlong < thumbStart + GetThumbLength();
  // At either end of the content the target equals the position, which stops the timer even if the
  // thumb cannot reach the pointer.
  const int target = std::clamp(m_position + m_pageDirection * std::max(1, m_visible), 0, ScrollableLength());
  if (reached || target == m_position)
  {
    StopRepeat();
    return;
  }
  if (m_onScroll)
    m_onScroll(target);
}

void CScrollBar::SetRange(int total, int visible, int position)
{
  if (total == m_total && visible == m_visible && position == m_position)
    return;
  m_total = std::max(0, total);
  m_visible = std::max(0, visible);
  // Clamped last, because ScrollableLength reads the two fields set just above.
  m_position = std::clamp(position, 0, ScrollableLength());
  Invalidate();
}

int CScrollBar::TrackLength() const
{
  const Core::C2DSize size = GetSize();
  return m_orientation == EOrientation::kVertical ? size.height : size.width;
}

int CScrollBar::Along(const Core::C2DPoint& point) const
{
  return m_orientation == EOrientation::kVertical ? point.y : point.x;
}

int CScrollBar::GetThumbLength() const
{
  const int track = TrackLength();
  if (m_total <= 0 || m_visible >= m_total)
    return track;
  // The product is taken in long long so that long contents do not overflow int. A track of 200
  // with 100 of 1000 in view gives 20; with 50 in view it gives 10, which the next line raises to
  // 16.
  const int length = static_cast<int>(static_cast<long long>(track) * m_visible / m_total);
  return std::min(track, std::max(kMinThumbLength, length));
}

int CScrollBar::GetThumbStart() const
{
  const int room = TrackLength() - GetThumbLength();
  const int scrollable = ScrollableLength();
  if (room <= 0 || scrollable <= 0)
    return 0;
  // Maps the scrollable range onto the room the thumb leaves: track 200 and thumb 20 leave 180, so
  // position 450 of 900 starts the thumb at 90.
  return static_cast<int>(std::lround(static_cast<double>(room) * m_position / scrollable));
}

int CScrollBar::PositionForThumbAt(int start) const
{
  const int room = TrackLength() - GetThumbLength();
  if (room <= 0)
    return 0;
  // The inverse of GetThumbStart. A drag past either end is held to the track, so it asks for the
  // first or the last position.
  const int clamped = std::clamp(start, 0, room);
  return static_cast<int>(std::lround(static_cast<double>(clamped) * ScrollableLength() / room));
}

void CScrollBar::OnLeftButtonDown(const IMouseEvent& event)
{
  if (!IsEnabled() || ScrollableLength() <= 0)
    return;
  const int at = Along(event.GetPosition());
  const int thumbStart = GetThumbStart();
  if (at >= thumbStart && at < thumbStart + GetThumbLength())
  {
    m_dragging = true;
    // Kept so that the thumb does not jump its start to the pointer on the first move.
    m_grabOffset = at - thumbStart;
    return;
  }
  // A press in the track moves a page towards the pointer at once, and
  // again while it is held.
  StopRepeat();
  m_pageDirection = at < thumbStart ? -1 : 1;
  m_pointerAlong = at;
  m_pointerOver = true;
  const int page = std::max(1, m_visible);
  // This request may lie outside the content; the timer's later ones are clamped here.
  if (m_onScroll)
    m_onScroll(m_position + m_pageDirection * page);
  m_repeatTimer = NG::CRunLoop::GetMain().AddTimer([this] { PageTowardsPointer(); },
                                                   NG::CRunLoop::NowMs() + kRepeatDelayMs, kRepeatIntervalMs,
                                                   NG::kRunLoopCommonModes);
}

void CScrollBar::OnMouseMove(const IMouseEvent& event)
{
  if (m_dragging && m_onScroll)
    m_onScroll(PositionForThumbAt(Along(event.GetPosition()) - m_grabOffset));
  if (m_pageDirection != 0)
  {
    const Core::C2DPoint point = event.GetPosition();
    const Core::C2DSize size = GetSize();
    m_pointerAlong = Along(point);
    m_pointerOver = point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
  }
}

void CScrollBar::OnLeftButtonUp(const IMouseEvent& event)
{
  StopRepeat();
  if (!m_dragging)
    return;
  // The release point counts as a last move, so it must be handled while m_dragging is still set.
  OnMouseMove(event);
  m_dragging = false;
}

void CScrollBar::OnMouseWheel(const IMouseWheelEvent& event)
{
  // A positive delta scrolls towards the start: with a line step of 10, a delta of 1 asks for 30
  // less.
  if (m_onScroll)
    m_onScroll(m_position - event.GetDelta() * kLinesPerStep * std::max(1, m_lineStep));
}

void CScrollBar::DrawNative(cairo_t* context, const Platform::NativeGUI::SRect&)
{
  Graphics::CairoDrawSurface surface(context);
  const Core::C2DSize size = GetSize();
  CP::FillRect(surface, Core::C2DRectangle(0, 0, size.width, size.height), Core::CColor(232, 232, 232));
  // With nothing to scroll only the track is painted.
  if (ScrollableLength() <= 0)
    return;
  const int start = GetThumbStart();
  const int length = GetThumbLength();
  const Core::CColor thumb = m_dragging ? Core::CColor(110, 110, 110) : Core::CColor(160, 160, 160);
  if (m_orientation == EOrientation::kVertical)
    CP::FillRect(surface, Core::C2DRectangle(kThumbInset, start, size.width - 2 * kThumbInset, length), thumb);
  else
    CP::FillRect(surface, Core::C2DRectangle(start, kThumbInset, length, size.height - 2 * kThumbInset), thumb);
}

} // namespace Korva::GUI::Widgets

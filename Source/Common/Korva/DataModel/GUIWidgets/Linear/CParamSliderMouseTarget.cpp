/*
 * Adds a jump to the knob's left press: the pressed point becomes a position, which is set before
 * the base handler runs. The base handler then reads that position as its drag origin, so the two
 * steps must keep this order. A negative position means no jump, and the press is then a plain
 * relative drag.
 */
#include "Korva/DataModel/GUIWidgets/Linear/CParamSliderMouseTarget.h"

#include "Korva/DataModel/GUIWidgets/States/PixelRounding.h"

namespace Korva::DataModel::GUIWidgets {
double CParamSliderMouseTarget::JumpPosition(const Core::C2DPoint& point)
{
  const bool horizontal = IsHorizontal();
  if (m_graphics == nullptr)
  {
    const Graphics::I2DGraphics* graphics = GetWidget().GetGraphics();
    const Core::C2DSize size = graphics != nullptr ? graphics->GetSize() : Core::C2DSize();
    const int extent = horizontal ? size.width : size.height;
    if (extent == 0)
      return 0.0;
    // Vertical positions count from the bottom: in a widget 100 pixels high, a press at y = 25
    // gives 0.75.
    return horizontal ? double(point.x) / extent : 1.0 - double(point.y) / extent;
  }
  const Core::C2DDoublePoint thumb = m_graphics->GetThumbPosition();
  const Core::C2DPoint inThumb(point.x - RoundHalfAway(thumb.x), point.y - RoundHalfAway(thumb.y));
  // The thumb is tested at its rounded place, by its opaque pixels, so a press on a see-through
  // corner still jumps.
  if (m_graphics->GetThumb().IsOpaqueAt(inThumb))
    return -1.0;
  CMultiBitmapLinearDrawer& track = m_graphics->GetTrack();
  const int length = track.GetValueLength();
  if (length <= 0)
    return 0.0;
  // With a margin of 5, an offset of 3 and a length of 100, a press at x = 58 gives 0.5. For a
  // vertical track the margin after is the one at the top.
  const Core::C2DDoublePoint offset = m_graphics->GetTrackOffset();
  if (track.IsHorizontal())
    return (point.x - track.GetMarginBefore() - offset.x) / length;
  return 1.0 - (point.y - track.GetMarginAfter() - offset.y) / length;
}

void CParamSliderMouseTarget::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
  if (!IsResetModifierDown(event))
  {
    const double position = JumpPosition(event.GetPosition());
    if (position >= 0.0)
    {
      CancelWheelTimer();
      GetControl().BeginCapture();
      GetControl().SetPosition(position);
    }
  }
  // The drag goes on relatively from the (possibly new) position, in the
  // capture begun here.
  CParamKnobMouseControl::OnLeftButtonDown(event);
}
} // namespace Korva::DataModel::GUIWidgets

/*
 * Turns mouse gestures on the pad into zoom and offset values. A left press stores the start point
 * and opens a capture, dragging updates the outline, and the release computes the new view from
 * the rectangle, writes it and closes the capture. The zooms are written before the offsets,
 * because each offset is worked out from the zoom its parameter accepted. The base class gets each
 * button event after the work done here.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIXYZoomSelectorMouseControl.h"

#include "Korva/DataModel/GUIWidgets/Graphs/CGraphGraphicsBase.h"

#include <algorithm>

namespace Korva::DataModel::GUIWidgets {
namespace {
Core::C2DRectangle Between(const Core::C2DPoint& a, const Core::C2DPoint& b)
{
  // Corners may come in either order, so a drag up or to the left also gives a size that is not
  // negative.
  return Core::C2DRectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// The bounds keep the cast within int when a large zoom puts the limits far outside the view.
int Truncated(double value) { return TruncatedWithin(value, -(1 << 30), 1 << 30); }
} // namespace

CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* delegate,
                                                               CGUIXYZoomSelectorGraphics& graphics,
                                                               Controls::CParamControl& x, Controls::CParamControl& y,
                                                               const CZoomControls& zoom)
    : CMouseCoordinatesMouseControl(delegate, graphics, x, y), m_graphics(graphics), m_xCoordinate(x),
      m_yCoordinate(y), m_zoom(zoom)
{
}

void CGUIXYZoomSelectorMouseControl::BeginCapture()
{
  for (Controls::CParamControl* control : {&m_zoom.xZoom, &m_zoom.yZoom, &m_zoom.xOffset, &m_zoom.yOffset})
    control->BeginCapture();
}

void CGUIXYZoomSelectorMouseControl::EndCapture()
{
  for (Controls::CParamControl* control : {&m_zoom.xZoom, &m_zoom.yZoom, &m_zoom.xOffset, &m_zoom.yOffset})
    control->EndCapture();
}

void CGUIXYZoomSelectorMouseControl::ResetToDefaults()
{
  for (Controls::CParamControl* control : {&m_zoom.xZoom, &m_zoom.yZoom, &m_zoom.xOffset, &m_zoom.yOffset})
    control->ResetToDefault();
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
  // A reset opens and closes its capture at once and leaves the selecting flag unset, so the
  // matching release neither applies a selection nor ends a second capture.
  if (event.IsModifierDown(m_resetModifier))
  {
    BeginCapture();
    ResetToDefaults();
    EndCapture();
  }
  else
  {
    m_selecting = true;
    m_press = event.GetPosition();
    m_graphics.SetSelection(Core::C2DRectangle(m_press, Core::C2DSize(0, 0)));
    BeginCapture();
  }
  CMouseCoordinatesMouseControl::OnLeftButtonDown(event);
}

bool CGUIXYZoomSelectorMouseControl::OnDragDetect(const GUI::IMouseEvent& event)
{
  if (m_selecting)
    m_graphics.SetSelection(Between(m_press, event.GetPosition()));
  return true;
}

double CGUIXYZoomSelectorMouseControl::WriteZoom(Controls::CParamControl& control, double zoom)
{
  ICaptureParam* param = control.GetControlledParam();
  if (param == nullptr)
    return zoom;
  param->SetValue(zoom);
  // A range may have limited the zoom, and an offset computed from the requested value would then
  // miss the centre.
  return param->GetValue();
}

void CGUIXYZoomSelectorMouseControl::ApplySelection(const Core::C2DPoint& release)
{
  const Core::C2DSize size = m_graphics.GetSize();
  const double right = size.width - 1, bottom = size.height - 1;
  // Read before the first write, since these configurations may follow the parameters written
  // below.
  const double zx = m_xCoordinate.GetZoom(), ox = m_xCoordinate.GetOffset();
  const double zy = m_yCoordinate.GetZoom(), oy = m_yCoordinate.GetOffset();
  // The release point stays within the whole parameter range in the view.
  const double cx = (zx - 1) * ox, cy = (zy - 1) * (1 - oy);
  // In view widths the content runs from -cx to zx - cx. With zoom 2, offset 0.5 and a width of
  // 101, cx is 0.5 and x is limited to -49..150.
  const Core::C2DPoint clamped(
      std::clamp(release.x, Truncated(-cx * right + 0.5), Truncated((zx - cx) * right + 0.5)),
      std::clamp(release.y, Truncated(-cy * bottom + 0.5), Truncated((zy - cy) * bottom + 0.5)));
  const Core::C2DRectangle selection = Between(m_press, clamped);
  m_graphics.SetSelection(selection);
  const double x0 = selection.GetX(), x1 = x0 + selection.GetWidth();
  const double y0 = selection.GetY(), y1 = y0 + selection.GetHeight();
  const double w = x1 - x0, h = y1 - y0;
  // A 50 pixel selection in a 200 pixel view multiplies the zoom by 4. A side of at most one pixel
  // keeps the zoom, so a plain click in a zoomed view only centres it on that point.
  const double newXZoom = WriteZoom(m_zoom.xZoom, zx * (w > 1 ? size.width / w : 1));
  const double newYZoom = WriteZoom(m_zoom.yZoom, zy * (h > 1 ? size.height / h : 1));
  // The offset that puts the selection's centre in the middle of the view.
  if (newXZoom != 1 && m_zoom.xOffset.GetControlledParam() != nullptr)
  {
    // The centre is measured from the content's start in view widths, then scaled to the new zoom.
    // Going from zoom 1 to 4 with the centre at 0.875 gives (3.5 - 0.5) / 3 = 1, the far right
    // end. A new zoom of 1 is left out above, as it would divide by 0.
    const double centre = ox * (zx - 1) + ((x0 + x1) / 2) / right;
    m_zoom.xOffset.GetControlledParam()->SetValue((centre * newXZoom / zx - 0.5) / (newXZoom - 1));
  }
  if (newYZoom != 1 && m_zoom.yOffset.GetControlledParam() != nullptr)
  {
    // Pixel rows grow downwards but the offset upwards, hence the 1 - here.
    const double centre = oy * (zy - 1) + (1 - ((y0 + y1) / 2) / bottom);
    m_zoom.yOffset.GetControlledParam()->SetValue((centre * newYZoom / zy - 0.5) / (newYZoom - 1));
  }
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
  if (m_selecting)
  {
    m_selecting = false;
    const Core::C2DSize size = m_graphics.GetSize();
    // A side of one pixel would make right or bottom 0, a divisor in the offsets. The capture is
    // ended in either case.
    if (size.width > 1 && size.height > 1)
      ApplySelection(event.GetPosition());
    EndCapture();
  }
  m_graphics.SetSelection(Core::C2DRectangle(event.GetPosition(), Core::C2DSize(0, 0)));
  CMouseCoordinatesMouseControl::OnLeftButtonUp(event);
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
  BeginCapture();
  CMouseCoordinatesMouseControl::OnRightButtonDown(event);
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
  ResetToDefaults();
  EndCapture();
  CMouseCoordinatesMouseControl::OnRightButtonUp(event);
}
} // namespace Korva::DataModel::GUIWidgets

/*
 * Places a thumb image from the X and Y positions and repaints it as they change.
 * ComputeThumbCorner does the placing for drawing, hit testing and partial redraws alike, so they
 * work from the same geometry. Position and size changes arrive at OnMoved, which redraws two
 * boxes; state, image and margin changes redraw everything, and a margin change is also announced
 * to listeners.
 */
#include "Korva/DataModel/GUIWidgets/Pads/CImageJoystickGraphics.h"

#include "Korva/Graphics/Drawing/DrawingFunctions.h"
#include "Korva/Graphics/Surfaces/CScopedDrawState.h"

namespace Korva::DataModel::GUIWidgets {
CImageJoystickGraphics::CImageJoystickGraphics(CPushableWidgetState& state, Controls::IParamViewer& x,
                                               Controls::IParamViewer& y)
    : m_state(state), m_x(x), m_y(y)
{
  // Set before the listeners are attached, so the first OnMoved already has an old corner to
  // redraw.
  m_thumbCorner = ComputeThumbCorner();
  m_x.GetPositionChangedEvent().AddListener(m_moveListener);
  m_y.GetPositionChangedEvent().AddListener(m_moveListener);
  GetSizeChangedEvent().AddListener(m_moveListener);
  m_state.GetValueChangedEvent().AddListener(m_stateListener);
}

CImageJoystickGraphics::~CImageJoystickGraphics()
{
  m_state.GetValueChangedEvent().RemoveListener(&m_stateListener);
  GetSizeChangedEvent().RemoveListener(&m_moveListener);
  m_y.GetPositionChangedEvent().RemoveListener(&m_moveListener);
  m_x.GetPositionChangedEvent().RemoveListener(&m_moveListener);
}

void CImageJoystickGraphics::SetThumbImage(int state, Graphics::ISharedImageResource* image, Graphics::I2DDrawer* mask)
{
  m_thumbs.SetImage(state, image, mask);
  RedrawAll();
}

void CImageJoystickGraphics::SetHMargin(int margin)
{
  if (margin == m_hMargin)
    return;
  m_hMargin = margin;
  // The margin is stored before this because a listener may read it back through GetHMargin, as
  // the joystick widget does.
  m_marginsChanged.Notify();
  RedrawAll();
}

void CImageJoystickGraphics::SetVMargin(int margin)
{
  if (margin == m_vMargin)
    return;
  m_vMargin = margin;
  m_marginsChanged.Notify();
  RedrawAll();
}

Core::C2DSize CImageJoystickGraphics::GetThumbBoxSize() const
{
  const Core::C2DSize normal = m_thumbs.GetImageSize(PushableWidget::kNormal);
  return Core::C2DSize(m_thumbSize.width == -1 ? normal.width : m_thumbSize.width,
                       m_thumbSize.height == -1 ? normal.height : m_thumbSize.height);
}

Core::C2DPoint CImageJoystickGraphics::ComputeThumbCorner() const
{
  const Core::C2DSize box = GetThumbBoxSize();
  const Core::C2DSize size = GetSize();
  const double px = m_x.GetPosition();
  const double py = m_y.GetPosition();
  // Adding 0.5 before the cast rounds to the nearest pixel. With width 200, margin 10, a box 20
  // wide and X at 0.5: 90 + 10 - 10 = 90, which puts the box's centre at 100.
  const int left = static_cast<int>(px * (size.width - 2 * m_hMargin) + 0.5) + m_hMargin - box.width / 2;
  const int top = static_cast<int>((size.height - 2 * m_vMargin) * (1 - py) + 0.5) + m_vMargin - box.height / 2;
  return Core::C2DPoint(left, top);
}

void CImageJoystickGraphics::OnMoved()
{
  const Core::C2DPoint corner = ComputeThumbCorner();
  const Core::C2DSize box = GetThumbBoxSize();
  // Both places are redrawn before the stored corner is replaced; storing the new one first would
  // lose the place to erase.
  Redraw(Core::C2DRectangle(m_thumbCorner, box));
  Redraw(Core::C2DRectangle(corner, box));
  m_thumbCorner = corner;
}

void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface)
{
  const Graphics::CScopedDrawState saved(surface);
  const Core::C2DSize box = GetThumbBoxSize();
  const Core::C2DSize normal = m_thumbs.GetImageSize(PushableWidget::kNormal);
  Core::C2DPoint corner = ComputeThumbCorner();
  if (box != normal)
    corner = Core::C2DPoint(corner.x + box.width - normal.width, corner.y + box.height - normal.height);
  // The clip has the normal image's size, so a larger image of another state is cut to it. The
  // saved draw state undoes the clip on return.
  Graphics::ClipToRectangle(surface, Core::C2DRectangle(corner, normal));
  if (Graphics::IsClipEmpty(surface))
    return;
  m_thumbs.DrawPart(m_state.GetValue(), surface, Core::C2DRectangle(Core::C2DPoint(0, 0), normal), corner);
}

bool CImageJoystickGraphics::IsOpaqueAt(const Core::C2DPoint& point)
{
  const Core::C2DPoint corner = ComputeThumbCorner();
  const Core::C2DPoint inBox(point.x - corner.x, point.y - corner.y);
  // Without a set box size the current state's image decides pixel by pixel; once either component
  // is set, the whole box counts as opaque.
  if (m_thumbSize == Core::C2DSize(-1, -1))
    return m_thumbs.IsOpaqueAt(m_state.GetValue(), inBox, Core::C2DPoint(0, 0));
  const Core::C2DSize box = GetThumbBoxSize();
  return inBox.x >= 0 && inBox.y >= 0 && inBox.x < box.width && inBox.y < box.height;
}

bool CImageJoystickGraphics::SetOpacity(double opacity)
{
  if (m_thumbs.GetResource(m_state.GetValue()) == nullptr)
    return true;
  return m_thumbs.SetOpacity(m_state.GetValue(), opacity);
}
} // namespace Korva::DataModel::GUIWidgets

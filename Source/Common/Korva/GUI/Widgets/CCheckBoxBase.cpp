/*
 * Draws a check box or a toggle button and flips its state on a click. Mouse, keyboard and code
 * all go through Click, which changes the state, asks for a repaint and then notifies, the
 * notification coming last because a handler may destroy the control.
 */
#include "Korva/GUI/Widgets/CCheckBoxBase.h"

#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

namespace Korva::GUI::Widgets {
namespace CP = ControlPainter;

CCheckBoxBase::CCheckBoxBase(bool pushButtonStyle) : m_pushButtonStyle(pushButtonStyle)
{
  SetSize(pushButtonStyle ? Core::C2DSize(80, 25) : Core::C2DSize(18, 18));
  SetTabStop(true);
}

void CCheckBoxBase::SetText(const char* text)
{
  m_text = text != nullptr ? text : "";
  Invalidate();
}

bool CCheckBoxBase::IsChecked() const
{
  return GetNativeView() != nullptr && m_checked;
}

// Sets the state silently: neither the handler nor the clicked event hears of it, unlike Click.
void CCheckBoxBase::SetChecked(bool checked)
{
  if (GetNativeView() == nullptr || checked == m_checked)
    return;
  m_checked = checked;
  Invalidate();
}

void CCheckBoxBase::Click()
{
  if (GetNativeView() == nullptr || !IsEnabled())
    return;
  m_checked = !m_checked;
  Invalidate();
  NotifyClicked();
}

void CCheckBoxBase::NotifyClicked()
{
  // The copied flag outlives the control, so it tells after the handler returns whether m_clicked
  // still exists.
  const std::shared_ptr<bool> alive = GetAliveFlag();
  GetEventsHandler().OnClicked();
  if (*alive)
    m_clicked.Notify();
}

bool CCheckBoxBase::CreateNative(IWidget& parent)
{
  // Each new native view starts unchecked, so an owner has to set the state again after the view
  // is made.
  m_checked = false;
  const bool created = CreateNativeView(parent);
  Invalidate();
  return created;
}

void CCheckBoxBase::DrawNative(cairo_t* context, const Platform::NativeGUI::SRect&)
{
  Graphics::CairoDrawSurface surface(context);
  const Core::C2DSize size = GetSize();
  CP::SState state;
  state.enabled = IsEnabled();
  state.focused = HasFocus();
  state.pressed = m_pressed;
  const Core::CColor text = state.enabled ? CP::SystemColor(0) : Core::CColor(150, 150, 150);
  if (m_pushButtonStyle)
  {
    // A checked toggle button is drawn held down, as it has no other mark for its state.
    state.pressed = m_pressed || m_checked;
    const Core::C2DRectangle area(0, 0, size.width, size.height);
    CP::DrawBezel(surface, area, state, true, false);
    CP::DrawText(surface, m_text.GetString(), area, CP::EAlign::kCenter, text);
    return;
  }
  // The box is at most 14 wide and leaves a pixel on either side in a small control. At 100x18 it
  // is 14, placed at (1, 2), with the text from x = 20 and 80 wide; at a height of 12 it shrinks
  // to 10.
  const int box = std::min(14, std::min(size.width, size.height) - 2);
  CP::DrawCheckBox(surface, Core::C2DRectangle(1, (size.height - box) / 2, box, box), m_checked, state);
  CP::DrawText(surface, m_text.GetString(), Core::C2DRectangle(box + 6, 0, size.width - box - 6, size.height),
               CP::EAlign::kLeft, text);
}

void CCheckBoxBase::CMouse::OnLeftButtonDown(const IMouseEvent&)
{
  if (!m_box.IsEnabled())
    return;
  m_tracking = true;
  // No move handler is overridden here, so the pressed look stays until the release even when the
  // pointer leaves the box.
  m_box.m_pressed = true;
  m_box.Invalidate();
}

void CCheckBoxBase::CMouse::OnLeftButtonUp(const IMouseEvent& event)
{
  if (!m_tracking)
    return;
  m_tracking = false;
  m_box.m_pressed = false;
  m_box.Invalidate();
  // Click checks the enabled state again, so a box disabled during the press does not toggle.
  if (CP::IsInside(m_box.GetSize(), event.GetPosition()))
    m_box.Click();
}

} // namespace Korva::GUI::Widgets

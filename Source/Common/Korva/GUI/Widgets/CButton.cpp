/*
 * Draws a push button and turns mouse, key and code input into one click notification. The mouse
 * and key targets are members that act on the button through a back reference; they change the
 * pressed state, which repaints, and end in the same notification. A click handler may destroy the
 * button, so the notification is the last step of each path.
 */
#include "Korva/GUI/Widgets/CButton.h"

#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Resources/CDefaultButtonManager.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/Graphics/Text/CFontManager.h"
#include "Korva/Graphics/Text/CSharedFont.h"

#include <cmath>

namespace Korva::GUI::Widgets {
namespace CP = ControlPainter;

CButton::CButton()
{
  SetSize(Core::C2DSize(80, 25));
  SetTabStop(true);
}

CButton::~CButton() = default;

void CButton::SetText(const char* text)
{
  m_text = text != nullptr ? text : "";
  Invalidate();
}

void CButton::SetFont(const Graphics::IFont& font)
{
  m_font.reset(font.Clone());
  UpdateBezel();
  Invalidate();
}

Graphics::IFont* CButton::GetFont()
{
  // The clone is made on first request and stays owned by the button; a later SetFont frees it, so
  // the pointer must not be kept across that call.
  if (!m_font)
    m_font.reset(Graphics::CFontManager::GetDefaultFont().Clone());
  return m_font.get();
}

// A font more than a point off the default size needs a face whose height
// follows it.
void CButton::UpdateBezel()
{
  const double defaultSize = Graphics::CFontManager::GetDefaultFont().GetNativeSize(nullptr);
  // With a default size of 12, a font of 13 still gets the rounded face and one of 14 the square
  // one.
  m_rounded = !m_font || std::fabs(m_font->GetNativeSize(nullptr) - defaultSize) <= 1.0;
}

void CButton::SetDefault(bool isDefault)
{
  m_isDefault = isDefault;
  Invalidate();
}

void CButton::Click()
{
  SetPressed(true);
  // The pressed face must be painted now: the release follows at once, and a deferred repaint
  // would show just the final state.
  if (GetNativeView() != nullptr)
    GetNativeView()->DisplayIfNeeded();
  SetPressed(false);
  NotifyClicked();
}

void CButton::NotifyClicked()
{
  // OnClicked may delete the button. The shared flag is copied to the stack first, so it can still
  // be read afterwards, before m_clicked is touched.
  const std::shared_ptr<bool> alive = GetAliveFlag();
  OnClicked();
  if (*alive)
    m_clicked.Notify();
}

void CButton::SetPressed(bool pressed)
{
  if (pressed == m_pressed)
    return;
  m_pressed = pressed;
  Invalidate();
}

bool CButton::CreateNative(IWidget& parent)
{
  const bool created = CreateNativeView(parent);
  UpdateBezel();
  return created;
}

void CButton::DrawNative(cairo_t* context, const Platform::NativeGUI::SRect&)
{
  Graphics::CairoDrawSurface surface(context);
  const Core::C2DSize size = GetSize();
  CP::SState state;
  state.enabled = IsEnabled();
  state.pressed = m_pressed;
  state.focused = HasFocus();
  state.highlighted = IsMouseOver();
  const Core::C2DRectangle area(0, 0, size.width, size.height);
  CP::DrawBezel(surface, area, state, m_rounded, m_isDefault);
  CP::DrawText(surface, m_text.GetString(), area, CP::EAlign::kCenter,
               state.enabled ? CP::SystemColor(0) : Core::CColor(150, 150, 150), m_font.get());
}

void CButton::CMouse::OnLeftButtonDown(const IMouseEvent&)
{
  if (!m_button.IsEnabled())
    return;
  m_tracking = true;
  m_button.SetPressed(true);
}

void CButton::CMouse::OnMouseMove(const IMouseEvent& event)
{
  // While the press is tracked the face follows the pointer, up when it leaves the button and down
  // again when it returns.
  if (m_tracking)
    m_button.SetPressed(CP::IsInside(m_button.GetSize(), event.GetPosition()));
}

// A release away from the button takes the press back.
void CButton::CMouse::OnLeftButtonUp(const IMouseEvent& event)
{
  if (!m_tracking)
    return;
  // Tracking ends before the notification, since a handler that deletes the button deletes this
  // target with it.
  m_tracking = false;
  m_button.SetPressed(false);
  if (CP::IsInside(m_button.GetSize(), event.GetPosition()))
    m_button.NotifyClicked();
}

// Return on the button with the focus presses that button, not the
// window's default one, as a desktop's dialogs do once Tab reached it.
bool CButton::CKeys::HandlesKey(const IKeyEvent& event)
{
  return event.GetKeyCode() == Keys::kKeySpace || event.GetKeyCode() == Keys::kKeyEnter;
}

void CButton::CKeys::OnKeyDown(const IKeyEvent&)
{
  // Click itself does not look at the enabled state, so the key path checks it here.
  if (m_button.IsEnabled())
    m_button.Click();
}

} // namespace Korva::GUI::Widgets

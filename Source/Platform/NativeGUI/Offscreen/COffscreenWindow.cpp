/*
 * Keeps an off-screen window's outer frame and its content view in step: after construction,
 * geometry changes go through SetFrame, which clamps the size, resizes the content to what the
 * title bar leaves and then tells the client. Key status is held by the COffscreenGUI, while focus
 * is tracked here and passed on to the views. The window registers itself on construction and
 * lives until Close, which deletes it.
 */
#include "Platform/NativeGUI/Offscreen/COffscreenWindow.h"

#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/Offscreen/COffscreenView.h"

#include <algorithm>

namespace Korva::Platform::NativeGUI {

COffscreenWindow::COffscreenWindow(COffscreenGUI& gui, const SRect& contentRect, uint32_t style)
    : m_gui(gui), m_style(style), m_content(new COffscreenView()), m_scale(gui.GetDefaultScale())
{
  m_content->SetOwningWindow(this);
  // The caller gives the content area, so the title bar is added above it: content at y 100 with
  // height 200 gives a frame at y 78 with height 222.
  m_frame = {contentRect.x, contentRect.y - ChromeHeight(), std::max(0, contentRect.width),
             std::max(0, contentRect.height) + ChromeHeight()};
  LayOutContent();
  m_gui.RegisterWindow(*this);
}

COffscreenWindow::~COffscreenWindow() = default;

int COffscreenWindow::ChromeHeight() const
{
  return (m_style & kWindowTitleBar) != 0 ? kTitleBarHeight : 0;
}

void COffscreenWindow::LayOutContent()
{
  m_content->SetFrame({0, 0, m_frame.width, std::max(0, m_frame.height - ChromeHeight())});
}

void COffscreenWindow::SetFrame(const SRect& frame)
{
  // The height never drops below the title bar, so GetContentRect cannot answer a negative height.
  m_frame = {frame.x, frame.y, std::max(0, frame.width), std::max(ChromeHeight(), frame.height)};
  LayOutContent();
  if (m_client != nullptr)
    m_client->OnNativeWindowFrameChanged(*this);
}

void COffscreenWindow::MoveByPlatform(const SRect& frame)
{
  SetFrame(frame);
  m_content->MoveByPlatform(m_content->GetFrame());
}

SRect COffscreenWindow::GetContentRect() const
{
  return {m_frame.x, m_frame.y + ChromeHeight(), m_frame.width, m_frame.height - ChromeHeight()};
}

void COffscreenWindow::SetContentSize(const SSize& size)
{
  SetFrame({m_frame.x, m_frame.y, size.width, size.height + ChromeHeight()});
}

INativeView& COffscreenWindow::GetContentView()
{
  return *m_content;
}

void COffscreenWindow::Show(bool show)
{
  if (show == m_visible)
    return;
  m_visible = show;
  if (!show && IsKey())
    ResignKey();
}

void COffscreenWindow::MakeKey()
{
  m_gui.MakeKeyWindow(this);
}

void COffscreenWindow::ResignKey()
{
  if (IsKey())
    m_gui.MakeKeyWindow(nullptr);
}

bool COffscreenWindow::IsKey() const
{
  return m_gui.GetKeyWindow() == this;
}

void COffscreenWindow::SetFocusedView(INativeView* view)
{
  if (view == m_focusedView)
    return;
  auto* old = static_cast<COffscreenView*>(m_focusedView);
  // Stored before either view is notified, so a callback that asks for the focused view already
  // gets the new one.
  m_focusedView = view;
  if (old != nullptr)
    old->NotifyFocusChanged(false);
  if (view != nullptr)
    static_cast<COffscreenView*>(view)->NotifyFocusChanged(true);
}

void COffscreenWindow::ForgetView(const COffscreenView& view)
{
  if (m_focusedView == &view)
    m_focusedView = nullptr;
}

void COffscreenWindow::DispatchKey(const SKeyEvent& event)
{
  if (m_focusedView != nullptr && m_focusedView->GetClient() != nullptr)
    static_cast<COffscreenView*>(m_focusedView)->DispatchKey(event);
  else if (m_client != nullptr)
    m_client->OnNativeWindowKey(*this, event);
}

bool COffscreenWindow::PressCloseBox()
{
  if (m_client != nullptr && !m_client->OnNativeWindowShouldClose(*this))
    return false;
  // Close deletes this window, so no member may be touched afterwards.
  Close();
  return true;
}

void COffscreenWindow::Close()
{
  Show(false);
  if (m_client != nullptr)
    m_client->OnNativeWindowClosed(*this);
  // Cleared only after the client has heard of the closing, but before the content view is
  // destroyed, so that teardown finds neither a client nor a focused view here.
  m_client = nullptr;
  m_focusedView = nullptr;
  m_content->Destroy();
  m_content = nullptr;
  m_gui.UnregisterWindow(*this);
  delete this;
}
} // namespace Korva::Platform::NativeGUI

/*
 * Keeps a window's state in fields and passes changes on to the native window. While that window
 * exists it is the authority: the getters for position, size, opacity and title copy its values
 * into the mutable fields, and some setters compare against such a fresh read. Content is watched
 * through one listener, which must be on the current content only, so SetContent and the
 * destructor detach it before letting the old content go.
 */
#include "Korva/GUI/Roots/CWindowRoot.h"

#include "Korva/GUI/System/NativeUtilities.h"

#include <algorithm>
#include "Platform/NativeGUI/GUIThread.h"

namespace Korva::GUI {
namespace NU = NativeUtilities;

CWindowRoot::CWindowRoot()
{
  KORVA_ASSERT_GUI_THREAD("CWindowRoot");
}

CWindowRoot::~CWindowRoot()
{
  m_defaultButtons.RemoveAllButtons();
  m_deleted.Notify();
  m_window = nullptr;
  // Must come before the content is released: borrowed content can outlive the window and would
  // then call a listener that no longer exists.
  ListenToContent(false);
  m_content.Set(nullptr, Core::TOwnership<IWidget>::Borrowed);
}

void CWindowRoot::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  m_enabledChanged.Notify();
}

Platform::NativeGUI::INativeWindow* CWindowRoot::GetParentWindow() const
{
  return NU::GetOwnerWindow(m_window);
}

void CWindowRoot::Show(bool show)
{
  if (show == m_visible)
    return;
  m_visible = show;
  NU::ShowWindow(m_window, show);
  m_visibilityChanged.Notify();
}

bool CWindowRoot::IsVisibleOnScreen() const
{
  return NU::IsWindowVisible(m_window);
}

void CWindowRoot::SetPosition(const Core::C2DPoint& position)
{
  m_position = position;
  // GetPosition overwrites the value just stored. With the window at (0, 0), setting (10, 10)
  // leaves (0, 0) in m_position, moves the window, and the next read brings in the new place.
  if (m_window != nullptr && GetPosition() != position)
    NU::SetWindowPosition(m_window, position);
}

void CWindowRoot::MoveBy(const Core::C2DVector& offset)
{
  if (m_window != nullptr)
    NU::MoveWindowBy(m_window, offset);
  else
    m_position += offset;
}

Core::C2DPoint CWindowRoot::GetPosition() const
{
  if (m_window != nullptr)
    m_position = NU::GetWindowScreenPosition(m_window);
  return m_position;
}

void CWindowRoot::BringToFront()
{
  NU::ActivateWindow(m_window);
}

bool CWindowRoot::IsTransparent()
{
  return !NU::IsWindowOpaque(m_window);
}

void CWindowRoot::SetFocus(bool focus)
{
  if (focus)
    NU::MakeKeyWindow(m_window);
  else
    NU::ResignKeyWindow(m_window);
}

bool CWindowRoot::HasFocus() const
{
  return NU::IsKeyWindow(m_window);
}

void CWindowRoot::SetOpacity(float opacity)
{
  const float clamped = std::clamp(opacity, 0.0f, 1.0f);
  // Compares with the native window's present alpha, so a change made there directly is taken into
  // account.
  if (clamped == GetOpacity())
    return;
  m_opacity = clamped;
  NU::SetWindowAlpha(m_window, clamped);
  m_opacityChanged.Notify();
}

float CWindowRoot::GetOpacity() const
{
  if (m_window != nullptr)
    m_opacity = NU::GetWindowAlpha(m_window);
  return m_opacity;
}

void CWindowRoot::ShowTopmost()
{
  NU::ShowWindowTopmost(m_window);
}

void CWindowRoot::SetTitle(const char* title)
{
  m_title.SetString(title);
  NU::SetWindowTitle(m_window, title);
}

const char* CWindowRoot::GetTitle() const
{
  if (m_window != nullptr)
    m_title.SetString(NU::GetWindowTitle(m_window).c_str());
  // The pointer leads into m_title, which later title calls rewrite, so a caller who keeps the
  // text needs a copy.
  return m_title.GetString();
}

void CWindowRoot::ListenToContent(bool listen)
{
  IWidget* content = m_content.Get();
  if (content == nullptr)
    return;
  if (listen)
    content->GetSizeChangedEvent().AddListener(m_contentListener);
  else
    content->GetSizeChangedEvent().RemoveListener(&m_contentListener);
}

void CWindowRoot::SetContent(IWidget* content, int ownership)
{
  // For the same widget only the ownership changes. The listener is already attached, and adding
  // it again could register it twice. An ownership of 1 means owned; any other value means
  // borrowed.
  if (content == m_content.Get())
  {
    m_content.Set(content, ownership == 1 ? Core::TOwnership<IWidget>::Owned : Core::TOwnership<IWidget>::Borrowed);
    return;
  }
  ListenToContent(false);
  m_content.Set(content, ownership == 1 ? Core::TOwnership<IWidget>::Owned : Core::TOwnership<IWidget>::Borrowed);
  ListenToContent(true);
  OnContentSizeChanged();
}

void CWindowRoot::OnContentSizeChanged()
{
  if (IWidget* content = GetContent(); content != nullptr)
    NU::SetWindowContentSize(m_window, content->GetSize());
}

void CWindowRoot::SetSize(const Core::C2DSize& size)
{
  m_size = size;
  if (m_window != nullptr && GetSize() != size)
    NU::SetWindowSize(m_window, size);
}

Core::C2DSize CWindowRoot::GetSize() const
{
  // After SetSize(300, 200) without a window this still gives (0, 0), while GetStoredSize gives
  // (300, 200) for the window's creation.
  if (m_window == nullptr)
    return Core::C2DSize(0, 0);
  m_size = NU::GetWindowSize(m_window);
  return m_size;
}

void CWindowRoot::Close()
{
  // Leaves m_window set; HasNativeWindow stays true until the native half stores null.
  NU::CloseWindow(m_window);
}

Core::C2DSize CWindowRoot::GetClientSize() const
{
  return NU::GetWindowClientSize(m_window);
}

Core::C2DRectangle CWindowRoot::GetClientRectOnScreen() const
{
  return NU::GetWindowClientRectOnScreen(m_window);
}

double CWindowRoot::GetBackingScaleFactor() const
{
  return NU::GetWindowBackingScaleFactor(m_window);
}

void CWindowRoot::CallWithNative(INativeHandleCallback& callback, void* argument)
{
  CallWithNativeWindow(callback, argument);
}

void CWindowRoot::CallWithNativeWindow(INativeHandleCallback& callback, void* argument)
{
  if (m_window != nullptr)
    callback.WithNativeHandle(m_window, argument);
}

IWindow* CWindowRoot::FromNativeWindow(const Platform::NativeGUI::INativeWindow* window)
{
  return NU::GetWindowObject(window);
}

} // namespace Korva::GUI

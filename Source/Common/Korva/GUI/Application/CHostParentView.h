#pragma once

#include "Platform/NativeGUI/INativeView.h"

#include <cstdint>

namespace Korva::GUI {

// The host's window a plug-in's editor opens into, adopted as a foreign view
// of our toolkit (over the display EnsurePluginHostGUI opened). Hosts close
// in any order: one destroys its window first, and the platform then
// destroys the view over it (with our views inside) before the host closes
// the editor, or without ever closing it before it frees the plug-in. As the
// view's client this object learns of that and forgets the view, so that
// nothing uses or destroys it again. GUI thread (the host's editor thread)
// only.
class CHostParentView final : private Platform::NativeGUI::INativeViewClient
{
public:
  CHostParentView() = default;
  CHostParentView(const CHostParentView&) = delete;
  CHostParentView& operator=(const CHostParentView&) = delete;
  ~CHostParentView() { Release(); }

  // Adopts the host's window (an X window id), after releasing the one
  // adopted before; false when it names no window, or no display can be
  // had.
  bool Adopt(uintptr_t handle);
  // The view over the host's window; null before Adopt, after Release, and
  // once the host destroyed its window.
  Platform::NativeGUI::INativeView* GetView() const { return m_view; }
  // Destroys our view over the host's window (the window stays the host's);
  // nothing when there is none.
  void Release();

private:
  // The view's client: input never reaches a host's window through us, and
  // it draws nothing of ours.
  void OnNativeMouse(Platform::NativeGUI::INativeView&, const Platform::NativeGUI::SMouseEvent&) override {}
  void OnNativeKey(Platform::NativeGUI::INativeView&, const Platform::NativeGUI::SKeyEvent&) override {}
  void OnNativeFocusChanged(Platform::NativeGUI::INativeView&, bool) override {}
  void OnNativeFrameChanged(Platform::NativeGUI::INativeView&) override {}
  void OnNativeDraw(Platform::NativeGUI::INativeView&, cairo_t*, const Platform::NativeGUI::SRect&) override {}
  void OnNativeWindowChanged(Platform::NativeGUI::INativeView&) override {}
  // The platform destroys the view (the host destroyed its window).
  void OnNativeViewDestroyed(Platform::NativeGUI::INativeView&) override { m_view = nullptr; }

  Platform::NativeGUI::INativeView* m_view = nullptr;
};

} // namespace Korva::GUI

#pragma once

#include "Platform/NativeGUI/INativeWindow.h"

#include <string>

namespace Korva::Platform::NativeGUI {
class COffscreenGUI;
class COffscreenView;

// An in-memory top-level window: a frame on the screen with a title bar of
// kTitleBarHeight units when its style has one, a content view, the key and
// modal flags, an owner and a focused view. The close box is pressed with
// PressCloseBox. GUI thread only.
class COffscreenWindow final : public INativeWindow
{
public:
  static constexpr int kTitleBarHeight = 22;

  COffscreenWindow(COffscreenGUI& gui, const SRect& contentRect, uint32_t style);
  COffscreenWindow(const COffscreenWindow&) = delete;
  COffscreenWindow& operator=(const COffscreenWindow&) = delete;

  void SetClient(INativeWindowClient* client) override { m_client = client; }
  INativeWindowClient* GetClient() const override { return m_client; }
  SRect GetFrame() const override { return m_frame; }
  void SetFrame(const SRect& frame) override;
  SRect GetContentRect() const override;
  SPoint GetOuterOrigin() const override { return m_frame.Origin(); }
  void SetContentSize(const SSize& size) override;
  INativeView& GetContentView() override;
  uint32_t GetStyle() const override { return m_style; }
  void SetTitle(const std::string& title) override { m_title = title; }
  std::string GetTitle() const override { return m_title; }
  void Show(bool show) override;
  bool IsVisible() const override { return m_visible; }
  void Minimize() override { ++m_minimizeCount; }
  int GetMinimizeCount() const { return m_minimizeCount; }
  void MakeKey() override;
  void ResignKey() override;
  bool IsKey() const override;
  void SetAlpha(float alpha) override { m_alpha = alpha; }
  float GetAlpha() const override { return m_alpha; }
  void SetLevel(int level) override { m_level = level; }
  int GetLevel() const override { return m_level; }
  void SetOwner(INativeWindow* owner) override { m_owner = owner; }
  INativeWindow* GetOwner() const override { return m_owner; }
  void SetForeignOwner(const INativeView& foreign) override { m_foreignOwner = &foreign; }
  const INativeView* GetForeignOwner() const { return m_foreignOwner; }
  void SetFocusedView(INativeView* view) override;
  INativeView* GetFocusedView() const override { return m_focusedView; }
  void SetModal(bool modal) override { m_modal = modal; }
  bool IsModal() const override { return m_modal; }
  void GrabInput(bool grab) override { m_grabbed = grab; }
  bool IsInputGrabbed() const override { return m_grabbed; }
  double GetBackingScaleFactor() const override { return m_scale; }
  uintptr_t GetNativeHandle() const override { return reinterpret_cast<uintptr_t>(this); }
  void Close() override;
  // A key as the platform delivers it: to the focused view's client, else
  // to the window's.
  void DispatchKey(const SKeyEvent& event);

  // The user's close: asks the client, closes when it agrees; true when the
  // window closed.
  bool PressCloseBox();
  // The platform moving or resizing the window (the user, the desktop).
  void MoveByPlatform(const SRect& frame);
  void SetBackingScaleFactor(double scale) { m_scale = scale; }
  // The focused view is being destroyed.
  void ForgetView(const COffscreenView& view);
  COffscreenView& GetOffscreenContentView() { return *m_content; }

private:
  ~COffscreenWindow() override;
  int ChromeHeight() const;
  void LayOutContent();

  COffscreenGUI& m_gui;
  INativeWindowClient* m_client = nullptr;
  uint32_t m_style;
  SRect m_frame;
  COffscreenView* m_content;
  std::string m_title;
  bool m_visible = false;
  bool m_modal = false;
  float m_alpha = 1.0f;
  int m_level = 0;
  int m_minimizeCount = 0;
  INativeWindow* m_owner = nullptr;
  const INativeView* m_foreignOwner = nullptr;
  INativeView* m_focusedView = nullptr;
  double m_scale;
  bool m_grabbed = false;
};
} // namespace Korva::Platform::NativeGUI

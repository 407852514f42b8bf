#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Native/CNativeThreadInvoker.h"
#include "Korva/GUI/Native/CNativeTimerProvider.h"
#include "Korva/GUI/Roots/CWidgetRoot.h"
#include "Platform/NativeGUI/INativeView.h"

namespace Korva::GUI {
class CWidgetBase;

// Draws a widget's view and its subviews into a draw surface: the light
// widgets of each view that hosts some, every visible subview clipped to
// its rectangle (each one, in z-order).
class CWidgetRecursiveDrawer : public virtual Graphics::I2DDrawer
{
public:
  explicit CWidgetRecursiveDrawer(CWidgetBase& widget) : m_widget(widget) {}
  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double) override { return false; }

private:
  CWidgetBase& m_widget;
};

// The native half every system widget shares: it is the client of the
// widget's view (Platform::NativeGUI::INativeView), keeps the root's size
// and position in step with the view's frame, follows the view's window
// and focus, turns invalidations into one prompt redraw per turn of the
// loop, and owns the widget's invoker and timer provider, bound to the loop
// of the thread that made the view. Views it did not make come in through
// CWidgetAdapter; CWidget makes its own view and dispatches its input.
// GUI thread only, except the invoker.
class CWidgetBase : public CWidgetRoot, public virtual Platform::NativeGUI::INativeViewClient
{
public:
  CWidgetBase();
  ~CWidgetBase() override;

  // IObject, IWidgetBase, IWidget, ISystemObject
  bool HasFocus() const override { return m_hasFocus; }
  void InvalidateRect(const Core::C2DRectangle& area) override;
  void Invalidate() override;
  void RedrawNow() override;
  System::ITimerProvider& GetTimerProvider() override { return m_timers; }
  System::IThreadInvoker& GetThreadInvoker() override { return m_invoker; }
  Graphics::I2DDrawer& GetRecursiveDrawer() override { return m_recursiveDrawer; }
  void DestroyNativeView() override;
  bool CanBecomeKeyView() const override { return m_canBecomeKeyView; }
  void SetTabStop(bool tabStop) override { m_canBecomeKeyView = tabStop; }

  // IWindowProc: what no target took. A key goes on to the widget's window
  // (the platform's chain of responders); anything else ends here.
  void HandleNativeEvent(INativeEvent* event) override;

  // INativeViewClient
  void OnNativeMouse(Platform::NativeGUI::INativeView& view, const Platform::NativeGUI::SMouseEvent& event) override;
  void OnNativeKey(Platform::NativeGUI::INativeView& view, const Platform::NativeGUI::SKeyEvent& event) override;
  void OnNativeFocusChanged(Platform::NativeGUI::INativeView& view, bool focused) override;
  void OnNativeFrameChanged(Platform::NativeGUI::INativeView& view) override;
  void OnNativeDraw(Platform::NativeGUI::INativeView& view, cairo_t* context,
                    const Platform::NativeGUI::SRect& dirty) override;
  void OnNativeWindowChanged(Platform::NativeGUI::INativeView& view) override;
  void OnNativeViewDestroyed(Platform::NativeGUI::INativeView& view) override;

  // The widget whose view this one's view is a sibling of (Create in a widget).
  IWidget* GetParentWidgetReference() const { return m_parentWidget; }
  bool IsRefreshScheduled() const { return m_refreshScheduled; }
  // Whether the invoker is bound to the calling thread.
  bool IsWidgetThread() { return m_invoker.IsCurrentThread(); }
  // Whether the point (local) counts as on the widget for the mouse.
  virtual bool IsPointInside(const Core::C2DPoint& point);
  // The light-widget tree drawn in the view, null for none.
  virtual Graphics::I2DDrawer* GetLightWidgetRoot() { return nullptr; }

protected:
  // Hooks of the native half, GUI thread.
  virtual void HandleNativeInput(const Platform::NativeGUI::SMouseEvent* mouse,
                                 const Platform::NativeGUI::SKeyEvent* key);
  virtual void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty);
  virtual void OnNativeResize() {}
  virtual void OnNativeWindowChangedHook() {}
  virtual void OnFocusChange(bool focused);
  // The view went: pending commands are dropped and the timers detached.
  virtual void OnNativeViewDetached();
  // Binds to a view that exists: the view's client, the thread, the frame.
  void AttachView(Platform::NativeGUI::INativeView& view);
  void BindToCurrentThread();
  void OnFrameChanged();
  void SetParentWidgetReference(IWidget* parent) { m_parentWidget = parent; }

  CNativeTimerProvider m_timers;
  CNativeThreadInvoker m_invoker;

private:
  void Refresh();

  IWidget* m_parentWidget = nullptr;
  bool m_hasFocus = false;
  bool m_canBecomeKeyView = false;
  bool m_refreshScheduled = false;
  Core::C2DSize m_lastSize;
  Core::C2DPoint m_lastPosition;
  Platform::NativeGUI::INativeWindow* m_cachedWindow = nullptr;
  Core::TCommand<CWidgetBase> m_refreshCommand{this, &CWidgetBase::Refresh};
  CWidgetRecursiveDrawer m_recursiveDrawer{*this};
};

// A point of the widget on the screen and back.
void ClientToScreen(IWidget& widget, Core::C2DPoint& point);
void ScreenToClient(IWidget& widget, Core::C2DPoint& point);
// Whether the widget's window is the key window.
bool IsInKeyWindow(const IWidget& widget);

} // namespace Korva::GUI

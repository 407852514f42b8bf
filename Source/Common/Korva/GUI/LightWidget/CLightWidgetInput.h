#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Interfaces/IInputManager.h"
#include "Korva/GUI/InputTargets.h"

#include <map>
#include <memory>

namespace Korva::GUI {
class CLightWidgetDragSourceAdapter;
class CLightWidgetDropTargetAdapter;
class ILightWidget;
class IWidget;
class CLightWidgetMouseRouter;

// The input half of the system widget that hosts a light-widget tree (the
// light widget adapter), independent of the platform: the tree's input
// manager and the mouse and keyboard targets that route the host's input to
// the right light widget (the one under the mouse, the one holding the
// capture, the one with the focus) in that widget's own coordinates. The
// host's native half delivers its input to GetMouseTarget and
// GetKeyboardTarget, in the host's coordinates. GUI thread only.
//
// A handler may delete its widget or rebuild the tree in the middle of a
// gesture: a widget leaving the tree is forgotten by the manager (focus,
// capture, hover, touches, the current drag and drop), and the routers check
// a widget is still alive before each further step that touches it.

// Keyboard focus, mouse capture, auto focus, drag-and-drop registration and
// the widget of each touch.
class CLightWidgetInputManager : public virtual IInputManager
{
public:
  CLightWidgetInputManager(IWidget& host, ILightWidget& root, CLightWidgetMouseRouter& mouse);
  CLightWidgetInputManager(const CLightWidgetInputManager&) = delete;
  CLightWidgetInputManager& operator=(const CLightWidgetInputManager&) = delete;
  ~CLightWidgetInputManager() override;

  ILightWidget* SetFocus(ILightWidget* widget) override;
  ILightWidget* GetFocus() const override { return m_focus; }
  void UpdateAutoFocus() override;
  ILightWidget* SetCapture(ILightWidget* widget) override;
  ILightWidget* GetCapture() const override { return m_capture; }
  bool HasCapture(const ILightWidget* widget) const override { return widget == m_capture; }
  void RegisterDragSource(bool add) override;
  void RegisterDropType(const char* type, bool add) override;
  void ForgetWidget(ILightWidget* widget) override;
  ILightWidget* SetTouchWidget(ILightWidget* widget, int64_t touchId) override;
  ILightWidget* GetTouchWidget(int64_t touchId) const override;

  // The focus goes (the old one is told), the host gives up the native focus
  // and the hover and the capture are cleared.
  void DropInput();
  // A point of the host (the adapter) in the root's coordinates.
  Core::C2DPoint ToRoot(const Core::C2DPoint& hostPoint) const;
  IWidget& GetHost() const { return m_host; }
  ILightWidget& GetRoot() const { return m_root; }
  // True when the host lies in the key window.
  bool HostIsInKeyWindow() const;

private:
  void DropFocus();

  ILightWidget* m_focus = nullptr;
  ILightWidget* m_capture = nullptr;
  IWidget& m_host;
  ILightWidget& m_root;
  CLightWidgetMouseRouter& m_mouse;
  int32_t m_dragSourceCount = 0;
  int32_t m_dropTypeCount = 0;
  std::unique_ptr<CLightWidgetDragSourceAdapter> m_dragSource;
  std::unique_ptr<CLightWidgetDropTargetAdapter> m_dropTarget;
  std::map<int64_t, ILightWidget*> m_touches;
};

// Routes the host's mouse and touch input to the light widgets.
class CLightWidgetMouseRouter : public virtual IMouseTarget, public virtual IMultiTouchTarget, public IWheelPassing
{
public:
  explicit CLightWidgetMouseRouter(ILightWidget& root) : m_root(root) {}
  void SetInputManager(CLightWidgetInputManager* manager) { m_manager = manager; }

  void OnLeftButtonDown(const IMouseEvent& event) override;
  void OnLeftButtonUp(const IMouseEvent& event) override;
  void OnLeftClick(const IMouseEvent&) override {}
  void OnLeftDoubleClick(const IMouseEvent& event) override;
  void OnRightButtonDown(const IMouseEvent& event) override;
  void OnRightButtonUp(const IMouseEvent& event) override;
  void OnRightClick(const IMouseEvent&) override {}
  void OnRightDoubleClick(const IMouseEvent& event) override;
  void OnMouseEnter(const IMouseEvent& event) override;
  void OnMouseMove(const IMouseEvent& event) override;
  void OnMouseDrag(const IMouseEvent& event) override;
  void OnMouseLeave(const IEvent& event) override;
  bool OnDragDetect(const IMouseEvent& event) override;
  void OnMouseWheel(const IMouseWheelEvent& event) override;
  IMultiTouchTarget* GetMultiTouchTarget() override { return this; }
  // The last wheel found no focused light widget to take it.
  bool TakeUnhandledWheel() override
  {
    const bool unhandled = m_unhandledWheel;
    m_unhandledWheel = false;
    return unhandled;
  }

  void OnTouchBegan(const IMultiTouchEvent& event) override;
  bool OnTouchMoved(const IMultiTouchEvent& event) override;
  void OnTouchEnded(const IMultiTouchEvent& event) override;
  void OnTouchCancelled(const IMultiTouchBaseEvent& event) override;

  ILightWidget* GetHovered() const { return m_hovered; }
  void ClearHovered() { m_hovered = nullptr; }
  // The light widget at a point of the host, or null.
  ILightWidget* FindTargetAt(const Core::C2DPoint& hostPoint) const;

private:
  void ButtonDown(const IMouseEvent& event, bool left);
  void ButtonUp(const IMouseEvent& event, bool left);
  void GiveFocusUnder(ILightWidget& pressed, const Core::C2DPoint& hostPoint);
  void EndTouch(const IMultiTouchEvent& event, bool cancelled);

  ILightWidget& m_root;
  ILightWidget* m_hovered = nullptr;
  CLightWidgetInputManager* m_manager = nullptr;
  bool m_unhandledWheel = false;
};

// Routes the host's keys and its native focus changes to the focused light widget.
class CLightWidgetKeyboardRouter : public virtual IKeyboardTarget
{
public:
  explicit CLightWidgetKeyboardRouter(CLightWidgetInputManager& manager) : m_manager(manager) {}

  void OnKeyDown(const IKeyEvent& event) override;
  void OnKeyUp(const IKeyEvent& event) override;
  void OnCharacters(const IKeyEvent& event) override;
  bool HandlesKey(const IKeyEvent& event) override;
  void OnFocusGained(const IEvent& event) override;
  // The host lost the native focus: the light focus goes and the capture is
  // released.
  void OnFocusLost(const IEvent& event) override;

private:
  CLightWidgetInputManager& m_manager;
};

// The three together, as a host holds them.
class CLightWidgetInput
{
public:
  CLightWidgetInput(IWidget& host, ILightWidget& root);

  CLightWidgetInputManager& GetInputManager() { return m_manager; }
  const CLightWidgetInputManager& GetInputManager() const { return m_manager; }
  IMouseTarget& GetMouseTarget() { return m_mouse; }
  IKeyboardTarget& GetKeyboardTarget() { return m_keyboard; }
  CLightWidgetMouseRouter& GetMouseRouter() { return m_mouse; }

  // Before content is rebuilt (dialogs): the input is dropped (focus,
  // native focus, hover and capture), then the root's children are removed.
  void ReleaseInput();
  // The host's view goes.
  void OnDestroy() { m_manager.DropInput(); }
  // A native drag begins: the capture goes, without any event.
  void ResetMouseState() { (void)m_manager.SetCapture(nullptr); }

private:
  ILightWidget& m_root;
  CLightWidgetMouseRouter m_mouse;
  CLightWidgetInputManager m_manager;
  CLightWidgetKeyboardRouter m_keyboard;
};

} // namespace Korva::GUI

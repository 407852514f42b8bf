#pragma once

#include "Korva/GUI/Native/CDragDropManager.h"
#include "Korva/GUI/Native/CWidgetBase.h"
#include "Korva/GUI/NativeTargets.h"

#include <memory>

namespace Korva::GUI {
class IWindow;

// The creation side of a system object: in a parent widget (a sibling of
// its view), in a window (the window's content), or inside a parent widget.
class IChildCreate
{
public:
  virtual bool Create(IWidget& sibling) = 0;
  virtual bool Create(IWindow& window) = 0;
  virtual bool CreateIn(IWidget& parent) = 0;
  virtual ~IChildCreate() = default;
};

class ICreatableWidget : public virtual IWidget, public virtual IChildCreate
{
};

// A system widget that makes its own view and dispatches the view's input
// to its targets (mouse, keyboard, events handler): button state and click
// counts (odd counts press, even ones double-click), modifier keys as key
// events of their own, Enter, Tab, Escape and Backspace a second time as
// characters, mouse-over tracking with automatic focus, and the listener
// lists of the root. The default targets hand everything back to the
// platform through the widget's IWindowProc. Drawing gives the light-widget
// host (a derived class's) the view's cairo context: an opaque widget starts
// from black in the dirty area. Abstract: CreateNative makes the view.
// GUI thread only.
class CWidget : public CWidgetBase, public virtual ICreatableWidget
{
public:
  CWidget();
  ~CWidget() override;

  bool Create(IWidget& sibling) override;
  bool Create(IWindow& window) override;
  bool CreateIn(IWidget& parent) override;

  bool IsTransparent() override;
  bool IsMouseDown() const override;
  void SetSize(const Core::C2DSize& size) override;
  bool IsPointInside(const Core::C2DPoint& point) override;
  Graphics::I2DDrawer* GetLightWidgetRoot() override;

  // The targets input goes to; derived classes give their own.
  virtual IWidgetEventsTarget& GetNativeEventsHandler() { return m_eventsHandler; }
  virtual IMouseTarget& GetMouseTarget() { return m_mouseTarget; }
  virtual IKeyboardTarget& GetKeyboardTarget() { return m_keyboardTarget; }
  // What the view shows: a drawn object of the derived class, null for none.
  virtual Graphics::I2DGraphics* GetLightWidgetHost() { return nullptr; }
  // A native drag took the mouse: the buttons read as up.
  virtual void ResetMouseState();
  // The focus came with Tab (or Shift+Tab): a text field selects its text
  // then, so that what is typed replaces it, as the desktop's fields do.
  virtual void OnFocusedByTab() {}

  // The drop targets' formats follow the list onto the view.
  bool AddDropTarget(IDragDropTarget* target) override;
  bool RemoveDropTarget(IDragDropTarget* target) override;
  Platform::NativeGUI::INativeDropClient* GetNativeDropClient() override { return &m_dragDrop; }
  CDragDropManager& GetDragDropManager() { return m_dragDrop; }

protected:
  // Cleared when the widget is destroyed: for handlers that may delete it.
  std::shared_ptr<bool> GetAliveFlag() const { return m_alive; }
  // Makes the view inside the parent's view (or the native parent view).
  virtual bool CreateNative(IWidget& parent) = 0;
  bool CreateNativeView(IWidget& parent);
  bool CreateNativeView(Platform::NativeGUI::INativeView* parentView);
  // Whether the events handler agreed to the creation.
  virtual bool OnNativeCreated(const IWindowCreateEvent& event);

  void HandleNativeInput(const Platform::NativeGUI::SMouseEvent* mouse,
                         const Platform::NativeGUI::SKeyEvent* key) override;
  void DrawNative(cairo_t* context, const Platform::NativeGUI::SRect& dirty) override;
  void OnNativeResize() override;
  void OnNativeWindowChangedHook() override;
  void OnFocusChange(bool focused) override;
  void OnNativeViewDetached() override;

private:
  void DispatchMouse(const Platform::NativeGUI::SMouseEvent& event);
  void DispatchButton(const Platform::NativeGUI::SMouseEvent& event, const IMouseEvent& mouse);
  void DispatchWheel(const Platform::NativeGUI::SMouseEvent& event);
  void DispatchKey(const Platform::NativeGUI::SKeyEvent& event);
  void DispatchModifiers(const Platform::NativeGUI::SKeyEvent& event);
  void TrackMouse(const Platform::NativeGUI::SMouseEvent& event);
  void SetMouseOver(bool over, const IEvent& event);
  void NotifyInputObservers(const Platform::NativeGUI::SMouseEvent* mouse, const Platform::NativeGUI::SKeyEvent* key);
  void UpdateCursor();
  // The event with the buttons this widget recorded.
  Platform::NativeGUI::SMouseEvent WithRecordedButtons(const Platform::NativeGUI::SMouseEvent& event) const;

  CDragDropManager m_dragDrop{GetDragSources(), GetDropTargets()};
  CNativeWidgetEventsHandler m_eventsHandler{this};
  CNativeMouseTarget m_mouseTarget{this};
  CNativeKeyboardTarget m_keyboardTarget{this};
  bool m_left = false;
  bool m_right = false;
  bool m_middle = false;
  bool m_anyButton = false;
  uint32_t m_lastModifiers = 0;
  // Cleared by the destructor, for a dispatch whose handler deleted us.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Korva::GUI

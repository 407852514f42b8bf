/*
 * Each target keeps a plain pointer to a window procedure and, for the input it forwards, hands
 * the event's native event to HandleNativeEvent. What follows is up to that procedure: CWindowBase
 * leaves the method empty, so keys forwarded by CWindow's default keyboard target end there unless
 * a derived window overrides it. The pointer is neither owned nor checked for null, so the
 * procedure must outlive the last event its target receives. CWindow meets this by holding its
 * targets as members built with its own this.
 */
#pragma once

#include "Korva/GUI/InputTargets.h"

namespace Korva::GUI {

// The default targets of a system widget or window: they hand unhandled input
// back to the platform's own processing through the window procedure.
class CNativeMouseTarget : public virtual IMouseTarget
{
public:
  explicit CNativeMouseTarget(IWindowProc* windowProc) : m_windowProc(windowProc) {}

  void OnLeftButtonDown(const IMouseEvent& event) override { PassOn(event); }
  void OnLeftButtonUp(const IMouseEvent& event) override { PassOn(event); }
  void OnLeftClick(const IMouseEvent& event) override { PassOn(event); }
  void OnLeftDoubleClick(const IMouseEvent& event) override { PassOn(event); }
  void OnRightButtonDown(const IMouseEvent& event) override { PassOn(event); }
  void OnRightButtonUp(const IMouseEvent& event) override { PassOn(event); }
  void OnRightClick(const IMouseEvent&) override {}
  void OnRightDoubleClick(const IMouseEvent& event) override { PassOn(event); }
  void OnMouseEnter(const IMouseEvent&) override {}
  void OnMouseMove(const IMouseEvent&) override {}
  void OnMouseDrag(const IMouseEvent& event) override { PassOn(event); }
  void OnMouseLeave(const IEvent&) override {}
  bool OnDragDetect(const IMouseEvent& event) override
  {
    PassOn(event);
    return false;
  }
  void OnMouseWheel(const IMouseWheelEvent& event) override { PassOn(event); }
  IMultiTouchTarget* GetMultiTouchTarget() override { return nullptr; }

private:
  void PassOn(const IEvent& event) { m_windowProc->HandleNativeEvent(event.GetNativeEvent()); }

  IWindowProc* m_windowProc;
};

class CNativeKeyboardTarget : public virtual IKeyboardTarget
{
public:
  explicit CNativeKeyboardTarget(IWindowProc* windowProc) : m_windowProc(windowProc) {}

  void OnKeyDown(const IKeyEvent& event) override { PassOn(event); }
  void OnKeyUp(const IKeyEvent& event) override { PassOn(event); }
  void OnCharacters(const IKeyEvent& event) override { PassOn(event); }
  // Claims each key, so one that reaches this target from CWindow::OnNativeKeyEvent is not offered
  // to the parent window. A target that wants keys to go on to the parent must return false for
  // them.
  bool HandlesKey(const IKeyEvent&) override { return true; }
  void OnFocusGained(const IEvent& event) override { PassOn(event); }
  void OnFocusLost(const IEvent& event) override { PassOn(event); }

private:
  void PassOn(const IEvent& event) { m_windowProc->HandleNativeEvent(event.GetNativeEvent()); }

  IWindowProc* m_windowProc;
};

class CNativeWidgetEventsHandler : public virtual IWidgetEventsTarget
{
public:
  explicit CNativeWidgetEventsHandler(IWindowProc* windowProc) : m_windowProc(windowProc) {}

  void OnResized(const ISizeEvent&) override {}
  void OnMoved(const IPositionEvent&) override {}
  void OnEnable(const IEnableEvent&) override {}
  void OnOtherEvent(const IEvent&) override {}
  // The answer decides whether the window survives: on false CWindow::CreateNativeWindow closes
  // the new window and reports failure, before the created event and the first Show.
  bool OnCreate(const IWindowCreateEvent&) override { return true; }
  void OnDestroy(const IEvent&) override {}
  void OnNativeEvent(const IEvent&) override {}
  void PassToNative(const IEvent& event) { m_windowProc->HandleNativeEvent(event.GetNativeEvent()); }

private:
  IWindowProc* m_windowProc;
};

} // namespace Korva::GUI

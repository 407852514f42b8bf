#pragma once

#include "Korva/GUI/InputEvents.h"

#include <cstdint>

namespace Korva::GUI {

class IMultiTouchBaseEvent : public virtual IEvent
{
public:
  // Identifies one touch from its beginning to its end.
  virtual int64_t GetTouchId() const = 0;
};

class IMultiTouchEvent : public virtual IPositionEvent, public virtual IMultiTouchBaseEvent
{
public:
  virtual bool IsModifierDown(int modifier) const = 0;
  // The pressure of the touch from 0 to 1, 1 where the platform cannot tell.
  virtual double GetPressure() const = 0;
};

class IMultiTouchTarget
{
public:
  virtual void OnTouchBegan(const IMultiTouchEvent& event) = 0;
  virtual bool OnTouchMoved(const IMultiTouchEvent& event) = 0;
  virtual void OnTouchEnded(const IMultiTouchEvent& event) = 0;
  // No position: the touch was lost.
  virtual void OnTouchCancelled(const IMultiTouchBaseEvent& event) = 0;
  virtual ~IMultiTouchTarget() = default;
};

class IMouseTarget
{
public:
  virtual void OnLeftButtonDown(const IMouseEvent& event) = 0;
  virtual void OnLeftButtonUp(const IMouseEvent& event) = 0;
  virtual void OnLeftClick(const IMouseEvent& event) = 0;
  virtual void OnLeftDoubleClick(const IMouseEvent& event) = 0;
  virtual void OnRightButtonDown(const IMouseEvent& event) = 0;
  virtual void OnRightButtonUp(const IMouseEvent& event) = 0;
  virtual void OnRightClick(const IMouseEvent& event) = 0;
  virtual void OnRightDoubleClick(const IMouseEvent& event) = 0;
  virtual void OnMouseEnter(const IMouseEvent& event) = 0;
  virtual void OnMouseMove(const IMouseEvent& event) = 0;
  virtual void OnMouseDrag(const IMouseEvent& event) = 0;
  virtual void OnMouseLeave(const IEvent& event) = 0;
  // True: the target handles the movement itself; false lets the widget start
  // a drag and drop once the movement passes the drag threshold.
  virtual bool OnDragDetect(const IMouseEvent& event) = 0;
  virtual void OnMouseWheel(const IMouseWheelEvent& event) = 0;
  virtual IMultiTouchTarget* GetMultiTouchTarget() = 0;
  virtual ~IMouseTarget() = default;
};

class IKeyboardTarget
{
public:
  virtual void OnKeyDown(const IKeyEvent& event) = 0;
  virtual void OnKeyUp(const IKeyEvent& event) = 0;
  virtual void OnCharacters(const IKeyEvent& event) = 0;
  // Asked before OnKeyDown and OnKeyUp, which are sent only when it answers true.
  virtual bool HandlesKey(const IKeyEvent& event) = 0;
  virtual void OnFocusGained(const IEvent& event) = 0;
  virtual void OnFocusLost(const IEvent& event) = 0;
  virtual ~IKeyboardTarget() = default;
};

class IWidgetBaseEventsTarget
{
public:
  virtual void OnResized(const ISizeEvent& event) = 0;
  virtual void OnMoved(const IPositionEvent& event) = 0;
  virtual void OnEnable(const IEnableEvent& event) = 0;
  virtual void OnOtherEvent(const IEvent& event) = 0;
  virtual ~IWidgetBaseEventsTarget() = default;
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget
{
public:
  // False makes the creator destroy the native view or window again.
  virtual bool OnCreate(const IWindowCreateEvent& event) = 0;
  virtual void OnDestroy(const IEvent& event) = 0;
  virtual void OnNativeEvent(const IEvent& event) = 0;
};

// The platform's default processing of a native event.
class IWindowProc
{
public:
  virtual void HandleNativeEvent(INativeEvent* event) = 0;
  virtual ~IWindowProc() = default;
};

} // namespace Korva::GUI

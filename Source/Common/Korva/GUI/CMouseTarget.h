#pragma once

#include "Korva/GUI/InputTargets.h"

namespace Korva::GUI {

class CTouchToMouseTranslator;

// A mouse target that can say it let the last wheel go by: the widget then
// hands the wheel to the view that holds it (a table's label or an empty
// cell scrolls the table, as the table's background does).
class IWheelPassing
{
public:
  // Whether the last wheel was taken by nothing; asking clears it.
  virtual bool TakeUnhandledWheel() = 0;

protected:
  ~IWheelPassing() = default;
};

// Forwards every call to a delegate (not owned); without one, notifications
// are dropped and the questions answer false or null. Subclasses override
// what they handle.
class CMouseTarget : public virtual IMouseTarget, public IWheelPassing
{
public:
  explicit CMouseTarget(IMouseTarget* delegate = nullptr) : m_delegate(delegate) {}
  CMouseTarget(const CMouseTarget&) = delete;
  CMouseTarget& operator=(const CMouseTarget&) = delete;
  ~CMouseTarget() override;

  void OnLeftButtonDown(const IMouseEvent& event) override;
  void OnLeftButtonUp(const IMouseEvent& event) override;
  void OnLeftClick(const IMouseEvent& event) override;
  void OnLeftDoubleClick(const IMouseEvent& event) override;
  void OnRightButtonDown(const IMouseEvent& event) override;
  void OnRightButtonUp(const IMouseEvent& event) override;
  void OnRightClick(const IMouseEvent& event) override;
  void OnRightDoubleClick(const IMouseEvent& event) override;
  void OnMouseEnter(const IMouseEvent& event) override;
  void OnMouseMove(const IMouseEvent& event) override;
  void OnMouseDrag(const IMouseEvent& event) override;
  void OnMouseLeave(const IEvent& event) override;
  bool OnDragDetect(const IMouseEvent& event) override;
  void OnMouseWheel(const IMouseWheelEvent& event) override;
  IMultiTouchTarget* GetMultiTouchTarget() override;
  // The last wheel reached no delegate and no override.
  bool TakeUnhandledWheel() override
  {
    const bool unhandled = m_unhandledWheel;
    m_unhandledWheel = false;
    return unhandled;
  }

  // Created on first use and owned: it turns one touch into mouse calls on
  // this target.
  IMultiTouchTarget* GetTouchToMouseTranslator();
  void SetTouchOption(bool option);

private:
  CTouchToMouseTranslator& Translator();

  IMouseTarget* m_delegate;
  CTouchToMouseTranslator* m_translator = nullptr;
  bool m_unhandledWheel = false;
};

// Forwards every call to a delegate (not owned); HandlesKey answers false without one.
class CKeyboardTarget : public virtual IKeyboardTarget
{
public:
  explicit CKeyboardTarget(IKeyboardTarget* delegate = nullptr) : m_delegate(delegate) {}

  void OnKeyDown(const IKeyEvent& event) override;
  void OnKeyUp(const IKeyEvent& event) override;
  void OnCharacters(const IKeyEvent& event) override;
  bool HandlesKey(const IKeyEvent& event) override;
  void OnFocusGained(const IEvent& event) override;
  void OnFocusLost(const IEvent& event) override;

private:
  IKeyboardTarget* m_delegate;
};

// Forwards every notification to a target that must always exist.
class CWidgetEventsTarget : public virtual IWidgetEventsTarget
{
public:
  explicit CWidgetEventsTarget(IWidgetEventsTarget& target) : m_target(target) {}

  void OnResized(const ISizeEvent& event) override { m_target.OnResized(event); }
  void OnMoved(const IPositionEvent& event) override { m_target.OnMoved(event); }
  void OnEnable(const IEnableEvent& event) override { m_target.OnEnable(event); }
  void OnOtherEvent(const IEvent& event) override { m_target.OnOtherEvent(event); }
  bool OnCreate(const IWindowCreateEvent& event) override { return m_target.OnCreate(event); }
  void OnDestroy(const IEvent& event) override { m_target.OnDestroy(event); }
  void OnNativeEvent(const IEvent& event) override { m_target.OnNativeEvent(event); }

private:
  IWidgetEventsTarget& m_target;
};

} // namespace Korva::GUI

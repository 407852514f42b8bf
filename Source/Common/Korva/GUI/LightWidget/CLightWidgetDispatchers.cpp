/*
 * Turns the input that reaches a light widget into calls on its own mouse and keyboard targets,
 * notifications of its m_input listeners and its specific events. Dispatch gives the usual order:
 * target, listeners, event. Button presses, mouse enter and the start of a touch depart from it,
 * because hover and focus have to change before the target runs. The dispatchers belong to the
 * widget and die with it, so after outside code has run even their own members are out of reach
 * until a CAlive on the stack has been checked.
 */
#include "Korva/GUI/LightWidget/CLightWidgetParts.h"

#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/System/GUISystemFunctions.h"

namespace Korva::GUI {
namespace {
// A handler the dispatcher calls may delete the widget (a button that closes
// its dialog, a list that rebuilds its parent): every step after one that
// runs outside code first checks that the widget still lives.
class CAlive
{
public:
  // Holds a share of the flag, not of the widget, so it can still be read after the widget is
  // gone.
  explicit CAlive(const CLightWidget& widget) : m_alive(widget.GetAliveFlag()) {}
  explicit operator bool() const { return *m_alive; }

private:
  std::shared_ptr<const bool> m_alive;
};
} // namespace

// If forward deletes the widget, the copy on the stack reads false and neither m_input nor fire is
// reached; if an m_input listener deletes it, fire is skipped. Nothing is checked inside fire, so
// one with several steps needs its own CAlive.
template <class TEvent, class TForward, class TFire>
void CLightWidget::Dispatch(const TEvent& event, TForward&& forward, TFire&& fire)
{
  if (m_destroying)
    return;
  const CAlive alive(*this);
  forward();
  if (!alive)
    return;
  m_input.Notify(event);
  if (alive)
    fire();
}

using CMouse = CLightWidget::CLightMouseTarget;

void CMouse::SetMouseOver(bool over)
{
  m_mouseOver = over;
  m_owner.UpdateState();
}

// Unlike Dispatch, a press tells the input listeners first and asks for the focus before the
// target runs. Callers test m_destroying beforehand and check a CAlive of their own afterwards,
// because the return does not tell whether the widget survived.
void CMouse::PressedWith(const IMouseEvent& event)
{
  const CAlive alive(m_owner);
  SetMouseOver(true);
  m_owner.m_input.Notify(event);
  if (!alive)
    return;
  m_owner.SetFocus(true);
  if (!alive)
    return;
  m_owner.GetMouseTarget()->OnLeftButtonDown(event);
}

void CMouse::OnLeftButtonDown(const IMouseEvent& event)
{
  if (m_owner.m_destroying)
    return;
  const CAlive alive(m_owner);
  PressedWith(event);
  if (alive)
    m_owner.m_mouseButton.Notify(event);
}

void CMouse::OnRightButtonDown(const IMouseEvent& event)
{
  if (m_owner.m_destroying)
    return;
  const CAlive alive(m_owner);
  SetMouseOver(true);
  m_owner.m_input.Notify(event);
  if (!alive)
    return;
  m_owner.SetFocus(true);
  if (!alive)
    return;
  m_owner.GetMouseTarget()->OnRightButtonDown(event);
  if (alive)
    m_owner.m_mouseButton.Notify(event);
}

// The widget's own target, the input listeners, then the widget's event.
#define KORVA_FORWARD_THEN_FIRE(Operation, Fire)                                                                      \
  void CMouse::Operation(const IMouseEvent& event)                                                                     \
  {                                                                                                                    \
    m_owner.Dispatch(                                                                                                  \
        event, [&] { m_owner.GetMouseTarget()->Operation(event); }, [&] { Fire; });                                    \
  }

// Left up, left click and right up are announced through m_mouseButton, and a move passes on its
// position alone. A left double click fires m_mouseButton and then m_doubleClick, with a check
// between them since the first may delete the widget. Right click and right double click have no
// event of their own and end with the input listeners.
KORVA_FORWARD_THEN_FIRE(OnLeftButtonUp, m_owner.m_mouseButton.Notify(event))
KORVA_FORWARD_THEN_FIRE(OnLeftClick, m_owner.m_mouseButton.Notify(event))
KORVA_FORWARD_THEN_FIRE(OnLeftDoubleClick, {
  const CAlive alive(m_owner);
  m_owner.m_mouseButton.Notify(event);
  if (alive)
    m_owner.m_doubleClick.Notify(event);
})
KORVA_FORWARD_THEN_FIRE(OnRightButtonUp, m_owner.m_mouseButton.Notify(event))
KORVA_FORWARD_THEN_FIRE(OnRightClick, (void)0)
KORVA_FORWARD_THEN_FIRE(OnRightDoubleClick, (void)0)
KORVA_FORWARD_THEN_FIRE(OnMouseMove, m_owner.m_mousePosition.Notify(event.GetPosition()))
#undef KORVA_FORWARD_THEN_FIRE

void CMouse::OnMouseEnter(const IMouseEvent& event)
{
  if (m_owner.m_destroying)
    return;
  const CAlive alive(m_owner);
  SetMouseOver(true);
  m_owner.m_input.Notify(event);
  if (!alive)
    return;
  // Here the event precedes the target, in OnMouseLeave it follows; in both the hover flag already
  // has its new value.
  m_owner.m_mouseOverChanged.Notify();
  if (!alive)
    return;
  // The host is read only now because the handlers above may have re-parented the widget. Without
  // a host, or while the host has a mouse button held, hovering does not take the focus.
  const IWidget* host = m_owner.GetParentWidget();
  if (m_autoFocus && FocusedWidgetAcceptsKeyboard() && host != nullptr && !host->IsMouseDown() &&
      m_owner.HostLiesInKeyWindow())
  {
    m_owner.SetFocus(true);
    if (!alive)
      return;
  }
  m_owner.GetMouseTarget()->OnMouseEnter(event);
}

void CMouse::OnMouseDrag(const IMouseEvent& event)
{
  m_owner.Dispatch(
      event,
      [&] {
        // A drag counts as hovering, so the flag is set again even if a leave came earlier.
        SetMouseOver(true);
        m_owner.GetMouseTarget()->OnMouseDrag(event);
      },
      [&] { m_owner.m_mouseDrag.Notify(event.GetPosition()); });
}

void CMouse::OnMouseLeave(const IEvent& event)
{
  m_owner.Dispatch(
      event,
      [&] {
        SetMouseOver(false);
        m_owner.GetMouseTarget()->OnMouseLeave(event);
      },
      [&] { m_owner.m_mouseOverChanged.Notify(); });
}

bool CMouse::OnDragDetect(const IMouseEvent& event)
{
  if (m_owner.m_destroying)
    return false;
  const CAlive alive(m_owner);
  // Kept in a local so that the target's answer is still returned when its handler deleted the
  // widget.
  const bool handled = m_owner.GetMouseTarget()->OnDragDetect(event);
  if (alive)
    m_owner.m_input.Notify(event);
  return handled;
}

void CMouse::OnMouseWheel(const IMouseWheelEvent& event)
{
  m_owner.Dispatch(
      event, [&] { m_owner.GetMouseTarget()->OnMouseWheel(event); }, [&] { m_owner.m_mouseWheel.Notify(event); });
}

// Touches pass through this dispatcher when the widget's own mouse target
// takes touches; otherwise they become mouse calls on the dispatcher.
IMultiTouchTarget* CMouse::GetMultiTouchTarget()
{
  if (m_owner.GetMouseTarget()->GetMultiTouchTarget() != nullptr)
    return this;
  return GetTouchToMouseTranslator();
}

// Asked anew for each touch call, so the answer can become null in mid-gesture; callers test it
// each time.
IMultiTouchTarget* CMouse::ForwardedTouchTarget()
{
  return m_owner.GetMouseTarget()->GetMultiTouchTarget();
}

void CMouse::OnTouchBegan(const IMultiTouchEvent& event)
{
  if (m_owner.m_destroying)
    return;
  const CAlive alive(m_owner);
  SetMouseOver(true);
  m_owner.SetFocus(true);
  if (!alive)
    return;
  if (IMultiTouchTarget* target = ForwardedTouchTarget(); target != nullptr)
  {
    target->OnTouchBegan(event);
    if (!alive)
      return;
  }
  m_owner.m_input.Notify(event);
}

bool CMouse::OnTouchMoved(const IMultiTouchEvent& event)
{
  if (m_owner.m_destroying)
    return false;
  const CAlive alive(m_owner);
  IMultiTouchTarget* target = ForwardedTouchTarget();
  const bool handled = target != nullptr && target->OnTouchMoved(event);
  if (alive)
    m_owner.m_input.Notify(event);
  return handled;
}

void CMouse::OnTouchEnded(const IMultiTouchEvent& event)
{
  if (m_owner.m_destroying)
    return;
  const CAlive alive(m_owner);
  if (IMultiTouchTarget* target = ForwardedTouchTarget(); target != nullptr)
  {
    target->OnTouchEnded(event);
    if (!alive)
      return;
  }
  m_owner.m_input.Notify(event);
  // Hover ends last, so the target and the listeners still find the widget hovered while they
  // handle the end of the touch.
  if (alive)
    SetMouseOver(false);
}

void CMouse::OnTouchCancelled(const IMultiTouchBaseEvent& event)
{
  if (m_owner.m_destroying)
    return;
  const CAlive alive(m_owner);
  if (IMultiTouchTarget* target = ForwardedTouchTarget(); target != nullptr)
  {
    target->OnTouchCancelled(event);
    if (!alive)
      return;
  }
  m_owner.m_input.Notify(event);
  if (alive)
    SetMouseOver(false);
}

using CKeyboard = CLightWidget::CLightKeyboardTarget;

void CKeyboard::OnKeyDown(const IKeyEvent& event)
{
  m_owner.Dispatch(
      event, [&] { m_owner.GetKeyboardTarget()->OnKeyDown(event); }, [&] { m_owner.m_keyDownFilter.Notify(event); });
}

void CKeyboard::OnKeyUp(const IKeyEvent& event)
{
  m_owner.Dispatch(
      event, [&] { m_owner.GetKeyboardTarget()->OnKeyUp(event); }, [&] { m_owner.m_keyUpFilter.Notify(event); });
}

// Characters have no filter event, so the empty last step leaves the input listeners as the final
// stop.
void CKeyboard::OnCharacters(const IKeyEvent& event)
{
  m_owner.Dispatch(
      event, [&] { m_owner.GetKeyboardTarget()->OnCharacters(event); }, [] {});
}

bool CKeyboard::HandlesKey(const IKeyEvent& event)
{
  if (m_owner.m_destroying)
    return false;
  const CAlive alive(m_owner);
  // The tests stop at the first yes: the filters are asked only if the target declines. The query
  // itself also notifies the input listeners, so one key can reach them here and again in
  // OnKeyDown.
  const bool handles = m_owner.GetKeyboardTarget()->HandlesKey(event) || m_owner.m_keyDownFilter.Accepts(event) ||
                       m_owner.m_keyUpFilter.Accepts(event);
  if (alive)
    m_owner.m_input.Notify(event);
  return handles;
}

void CKeyboard::FocusChanged(const IEvent& event, bool gained)
{
  m_owner.Dispatch(
      event,
      [&] {
        // The state is updated first so that the target and the m_focusChanged listeners run after
        // it.
        m_owner.UpdateState();
        if (gained)
          m_owner.GetKeyboardTarget()->OnFocusGained(event);
        else
          m_owner.GetKeyboardTarget()->OnFocusLost(event);
      },
      [&] { m_owner.m_focusChanged.Notify(); });
}

void CKeyboard::OnFocusGained(const IEvent& event)
{
  FocusChanged(event, true);
}

void CKeyboard::OnFocusLost(const IEvent& event)
{
  FocusChanged(event, false);
}

} // namespace Korva::GUI

/*
 * Delivers a host's mouse, touch, wheel and keyboard input to the light widgets inside it. The
 * manager holds the shared state (focus, capture, touch owners, drag registrations). The mouse
 * router reads it to choose between the capture holder and the widget under the point, then passes
 * on the event shifted into that widget's coordinates; the keyboard router passes events to the
 * focus as they are. Focus changes run both ways: the manager asks the host for native focus, and
 * the host's answer returns through the keyboard router. Handlers can change this state or delete
 * widgets, so state is mostly stored before a call and checked again after it.
 */
#include "Korva/GUI/LightWidget/CLightWidgetInput.h"

#include "Korva/GUI/INativeEvent.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/GUI/LightWidget/CLightWidgetDragAdapters.h"
#include "Korva/GUI/LightWidget/LightWidgetSearches.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/GUI/TranslatedEvents.h"

#include <memory>

namespace Korva::GUI {
namespace {
using LightWidgetSearches::FindFocusable;
using LightWidgetSearches::FindMouseTarget;

// Whether a widget that a handler may have deleted still lives. Light
// widgets of the framework say so themselves; any other implementation is
// taken as alive (it must tell the input manager when it goes).
class CAlive
{
public:
  // Must be built before the handler runs, since the widget cannot be asked afterwards; the shared
  // flag outlives it. A null widget leaves the flag empty and counts as alive, which lets
  // OnMouseMove build one without a target.
  explicit CAlive(const ILightWidget* widget)
  {
    if (const auto* light = dynamic_cast<const CLightWidget*>(widget); light != nullptr)
      m_alive = light->GetAliveFlag();
  }
  explicit operator bool() const { return m_alive == nullptr || *m_alive; }

private:
  std::shared_ptr<const bool> m_alive;
};

Core::C2DVector OffsetFor(const ILightWidget& widget)
{
  const Core::C2DPoint position = widget.GetPositionInWindow();
  return Core::C2DVector(-position.x, -position.y);
}

// The event as the widget receives it, in its own coordinates.
class CMouseEventFor : public Private::CTranslatedMouseEvent
{
public:
  CMouseEventFor(const ILightWidget& widget, const IMouseEvent& event) : CTranslatedMouseEvent(event)
  {
    // The offset is taken once, here, so a handler that moves its widget does not shift the later
    // steps that reuse the same event.
    SetOffset(OffsetFor(widget));
  }
};

class CTouchEventFor : public Private::CTranslatedMultiTouchEvent
{
public:
  CTouchEventFor(const ILightWidget& widget, const IMultiTouchEvent& event) : CTranslatedMultiTouchEvent(event)
  {
    SetOffset(OffsetFor(widget));
  }
};

bool HitTestAt(ILightWidget& widget, const IMouseEvent& event)
{
  return widget.HitTest(CMouseEventFor(widget, event).GetPosition());
}
} // namespace

// ---- input manager ---------------------------------------------------------

CLightWidgetInputManager::CLightWidgetInputManager(IWidget& host, ILightWidget& root, CLightWidgetMouseRouter& mouse)
    : m_host(host), m_root(root), m_mouse(mouse)
{
}

CLightWidgetInputManager::~CLightWidgetInputManager()
{
  // The host was given plain pointers to the adapters, so they are taken out before the unique_ptr
  // members delete them.
  if (m_dragSource != nullptr)
    (void)m_host.RemoveDragSource(m_dragSource.get());
  if (m_dropTarget != nullptr)
    (void)m_host.RemoveDropTarget(m_dropTarget.get());
}

Core::C2DPoint CLightWidgetInputManager::ToRoot(const Core::C2DPoint& hostPoint) const
{
  return hostPoint - m_root.GetPosition();
}

bool CLightWidgetInputManager::HostIsInKeyWindow() const
{
  Platform::NativeGUI::INativeWindow* window = m_host.GetParentWindow();
  // Without the null test, a host in no window would match when there is no key window either.
  return window != nullptr && window == GetKeyNativeWindow();
}

// The focus is stored before anybody is told, so that the widget losing it
// already answers HasFocus false; a handler that moves the focus again
// meanwhile wins.
ILightWidget* CLightWidgetInputManager::SetFocus(ILightWidget* widget)
{
  ILightWidget* old = m_focus;
  m_focus = widget;
  if (old != widget && old != nullptr)
    old->GetKeyboardDispatcher()->OnFocusLost(Private::CDummyEvent());
  // The loss handler may have called SetFocus itself; that inner call has done its own notifying,
  // so this one stops.
  if (m_focus != widget)
    return old;
  // When the host's native focus has to change, the widget is not told here: the host's gain comes
  // back through CLightWidgetKeyboardRouter::OnFocusGained, which tells m_focus. With the host
  // already focused, moving from A to B changes nothing natively, so B is told directly below.
  if ((widget != nullptr) != m_host.HasFocus())
    m_host.SetFocus(widget != nullptr);
  else if (widget != nullptr)
    widget->GetKeyboardDispatcher()->OnFocusGained(Private::CDummyEvent());
  return old;
}

void CLightWidgetInputManager::UpdateAutoFocus()
{
  // Auto focus must not steal the keyboard during a press or in a window that is not the key
  // window.
  if (!m_host.IsMouseOver() || m_host.IsMouseDown() || !HostIsInKeyWindow())
    return;
  Core::C2DPoint point = GetMouseScreenPosition(&m_host);
  const Core::C2DPoint origin = m_host.GetScreenPosition();
  // From screen to host, then to root: a mouse at (500, 300), a host at (400, 250) and a root at
  // (10, 0) give (100, 50), then (90, 50).
  point = Core::C2DPoint(point.x - origin.x, point.y - origin.y);
  ILightWidget* focusable = FindFocusable(m_root, ToRoot(point));
  if (focusable != nullptr && focusable->IsAutoFocus() && FocusedWidgetAcceptsKeyboard())
    focusable->SetFocus(true);
}

ILightWidget* CLightWidgetInputManager::SetCapture(ILightWidget* widget)
{
  ILightWidget* old = m_capture;
  m_capture = widget;
  return old;
}

void CLightWidgetInputManager::RegisterDragSource(bool add)
{
  if (add)
  {
    // The adapter exists while the count is above zero: two registrations create it once, and the
    // second removal takes it away.
    if (++m_dragSourceCount == 1)
    {
      m_dragSource = std::make_unique<CLightWidgetDragSourceAdapter>(m_root);
      (void)m_host.AddDragSource(m_dragSource.get());
    }
    return;
  }
  // Keeps an unmatched removal from driving the count below zero, after which the next add would
  // not reach 1.
  if (m_dragSourceCount == 0)
    return;
  if (--m_dragSourceCount == 0 && m_dragSource != nullptr)
  {
    (void)m_host.RemoveDragSource(m_dragSource.get());
    m_dragSource.reset();
  }
}

// The host reads the type list when the target is added, so every change
// takes the target out and gives it back.
void CLightWidgetInputManager::RegisterDropType(const char* type, bool add)
{
  if (type == nullptr)
    return;
  if (add)
  {
    if (m_dropTarget == nullptr)
      m_dropTarget = std::make_unique<CLightWidgetDropTargetAdapter>(m_root);
    // Counts registrations over all types, not distinct types: one type added twice and another
    // once make 3. The adapter keeps the count for each type.
    ++m_dropTypeCount;
    (void)m_host.RemoveDropTarget(m_dropTarget.get());
    m_dropTarget->AddType(type);
    (void)m_host.AddDropTarget(m_dropTarget.get());
    return;
  }
  if (m_dropTarget == nullptr || m_dropTypeCount == 0)
    return;
  --m_dropTypeCount;
  (void)m_host.RemoveDropTarget(m_dropTarget.get());
  if (m_dropTypeCount == 0)
  {
    // The host has already let go of the target above, so it can be deleted; it is not added back
    // with an empty list.
    m_dropTarget.reset();
    return;
  }
  (void)m_dropTarget->RemoveType(type);
  (void)m_host.AddDropTarget(m_dropTarget.get());
}

// The widget must still be alive here, because a focused one is called at the end. Capture, hover
// and touches go without an event.
void CLightWidgetInputManager::ForgetWidget(ILightWidget* widget)
{
  if (widget == nullptr)
    return;
  if (widget == m_capture)
    m_capture = nullptr;
  if (widget == m_mouse.GetHovered())
    m_mouse.ClearHovered();
  // One widget may own several touches, so the whole map is walked; erase returns the next valid
  // iterator.
  for (auto touch = m_touches.begin(); touch != m_touches.end();)
    touch = touch->second == widget ? m_touches.erase(touch) : std::next(touch);
  if (m_dragSource != nullptr)
    m_dragSource->Forget(widget);
  if (m_dropTarget != nullptr)
    m_dropTarget->Forget(widget);
  // Done last since it runs a handler, which then finds no reference to the widget left in the
  // manager. The host keeps its native focus.
  if (widget == m_focus)
  {
    m_focus = nullptr;
    widget->GetKeyboardDispatcher()->OnFocusLost(Private::CDummyEvent());
  }
}

ILightWidget* CLightWidgetInputManager::SetTouchWidget(ILightWidget* widget, int64_t touchId)
{
  // Null removes the entry instead of storing it, so the map holds no null widgets. The previous
  // owner is read before the map changes.
  const auto found = m_touches.find(touchId);
  ILightWidget* old = found != m_touches.end() ? found->second : nullptr;
  if (widget == nullptr)
  {
    if (found != m_touches.end())
      m_touches.erase(found);
  }
  else
  {
    m_touches[touchId] = widget;
  }
  return old;
}

ILightWidget* CLightWidgetInputManager::GetTouchWidget(int64_t touchId) const
{
  const auto found = m_touches.find(touchId);
  return found != m_touches.end() ? found->second : nullptr;
}

void CLightWidgetInputManager::DropFocus()
{
  if (ILightWidget* old = m_focus; old != nullptr)
  {
    m_focus = nullptr;
    old->GetKeyboardDispatcher()->OnFocusLost(Private::CDummyEvent());
  }
}

void CLightWidgetInputManager::DropInput()
{
  // The light focus goes before the native one: when the host's loss comes back through the
  // keyboard router, m_focus is already null and the widget is not told twice.
  DropFocus();
  if (m_host.HasFocus())
    m_host.SetFocus(false);
  m_mouse.ClearHovered();
  m_capture = nullptr;
}

// ---- mouse ----------------------------------------------------------------

ILightWidget* CLightWidgetMouseRouter::FindTargetAt(const Core::C2DPoint& hostPoint) const
{
  return FindMouseTarget(m_root, hostPoint - m_root.GetPosition());
}

void CLightWidgetMouseRouter::GiveFocusUnder(ILightWidget& pressed, const Core::C2DPoint& hostPoint)
{
  // A pressed widget that accepts focus is left alone. Otherwise the focusable widget found at the
  // same point gets it, for example a field around a plain label.
  if (pressed.AcceptsFocus())
    return;
  if (ILightWidget* focusable = FindFocusable(m_root, hostPoint - m_root.GetPosition()); focusable != nullptr)
    focusable->SetFocus(true);
}

void CLightWidgetMouseRouter::ButtonDown(const IMouseEvent& event, bool left)
{
  // The search ignores an earlier capture, and a press on no widget clears it. The capture is set
  // before the handler runs, so the handler can change it.
  ILightWidget* target = FindTargetAt(event.GetPosition());
  (void)m_manager->SetCapture(target);
  if (target == nullptr)
    return;
  const CAlive alive(target);
  const CMouseEventFor translated(*target, event);
  if (left)
    target->GetMouseDispatcher()->OnLeftButtonDown(translated);
  else
    target->GetMouseDispatcher()->OnRightButtonDown(translated);
  // Focus moves after the press handler, and only if the widget survived it, since its
  // AcceptsFocus is asked next.
  if (alive)
    GiveFocusUnder(*target, event.GetPosition());
}

void CLightWidgetMouseRouter::ButtonUp(const IMouseEvent& event, bool left)
{
  ILightWidget* capture = m_manager->GetCapture();
  // The capture holder gets the release wherever it happens: press on A, release over B, and A
  // gets the button up while B gets nothing.
  ILightWidget* target = capture != nullptr ? capture : FindTargetAt(event.GetPosition());
  if (target != nullptr)
  {
    const CAlive alive(target);
    const CMouseEventFor translated(*target, event);
    IMouseTarget* dispatcher = target->GetMouseDispatcher();
    if (left)
      dispatcher->OnLeftButtonUp(translated);
    else
      dispatcher->OnRightButtonUp(translated);
    // A release outside the pressed widget cancels the click.
    if (alive && target == capture && m_manager->GetCapture() == capture && target->HitTest(translated.GetPosition()))
    {
      // The widget has survived its own button up and still holds the capture it had before, so a
      // handler that gives up the capture there also cancels the click.
      if (left)
        dispatcher->OnLeftClick(translated);
      else
        dispatcher->OnRightClick(translated);
    }
  }
  // With both buttons down, releasing the first keeps the capture, so the second release still
  // reaches the same widget.
  if (!event.IsAnyButtonDown())
    (void)m_manager->SetCapture(nullptr);
}

void CLightWidgetMouseRouter::OnLeftButtonDown(const IMouseEvent& event)
{
  ButtonDown(event, true);
}

void CLightWidgetMouseRouter::OnRightButtonDown(const IMouseEvent& event)
{
  ButtonDown(event, false);
}

void CLightWidgetMouseRouter::OnLeftButtonUp(const IMouseEvent& event)
{
  ButtonUp(event, true);
}

void CLightWidgetMouseRouter::OnRightButtonUp(const IMouseEvent& event)
{
  ButtonUp(event, false);
}

void CLightWidgetMouseRouter::OnLeftDoubleClick(const IMouseEvent& event)
{
  if (ILightWidget* target = FindTargetAt(event.GetPosition()); target != nullptr)
    target->GetMouseDispatcher()->OnLeftDoubleClick(CMouseEventFor(*target, event));
}

void CLightWidgetMouseRouter::OnRightDoubleClick(const IMouseEvent& event)
{
  // Unlike the left double click, the capture holder is preferred to the widget under the point.
  ILightWidget* target = m_manager->GetCapture();
  if (target == nullptr)
    target = FindTargetAt(event.GetPosition());
  if (target != nullptr)
    target->GetMouseDispatcher()->OnRightDoubleClick(CMouseEventFor(*target, event));
}

void CLightWidgetMouseRouter::OnMouseEnter(const IMouseEvent& event)
{
  m_hovered = nullptr;
  ILightWidget* target = FindTargetAt(event.GetPosition());
  if (target == nullptr)
    return;
  const CAlive alive(target);
  target->GetMouseDispatcher()->OnMouseEnter(CMouseEventFor(*target, event));
  if (!alive)
    return;
  // Stored only after the enter handler, once the widget is known to be alive; during the handler
  // nothing is hovered.
  m_hovered = target;
  if (target->AcceptsFocus() || m_manager->GetHost().IsMouseDown() || !m_manager->HostIsInKeyWindow())
    return;
  // May be another widget than the target, which was found not to accept focus.
  ILightWidget* focusable = FindFocusable(m_root, event.GetPosition() - m_root.GetPosition());
  if (focusable != nullptr && focusable->IsAutoFocus() && FocusedWidgetAcceptsKeyboard())
    focusable->SetFocus(true);
}

// A target holding the capture that the pointer leaves gets a leave and then
// moves (a drag outside it) without becoming hovered; coming back it gets an
// enter. Moving from one widget onto another gives a leave and an enter and
// no move.
void CLightWidgetMouseRouter::OnMouseMove(const IMouseEvent& event)
{
  ILightWidget* capture = m_manager->GetCapture();
  ILightWidget* target = capture != nullptr ? capture : FindTargetAt(event.GetPosition());
  const CAlive alive(target);
  // IsMouseOver limits this to the first event outside; later ones go straight to the captured
  // move below.
  if (target != nullptr && target == capture && target->IsMouseOver() && !HitTestAt(*target, event))
  {
    target->GetMouseDispatcher()->OnMouseLeave(CMouseEventFor(*target, event));
    m_hovered = nullptr;
    if (!alive)
      return;
  }
  if (m_hovered != nullptr && m_hovered != target)
  {
    ILightWidget* left = m_hovered;
    m_hovered = nullptr;
    // The left widget gets an event without a position. The alive flag checked next belongs to the
    // target about to be entered, not to this one.
    left->GetMouseDispatcher()->OnMouseLeave(Private::CDummyEvent());
    if (!alive)
      return;
  }
  else if (m_hovered != nullptr)
  {
    // Here the hovered widget equals the target, so the target cannot be null.
    target->GetMouseDispatcher()->OnMouseMove(CMouseEventFor(*target, event));
    return;
  }
  if (target == nullptr)
  {
    m_hovered = nullptr;
    return;
  }
  // The capture is read again because a leave handler may have changed it. The first event outside
  // also ends up here, so it gives the captured widget a leave and then a move in one call.
  if (target == m_manager->GetCapture() && !HitTestAt(*target, event))
  {
    target->GetMouseDispatcher()->OnMouseMove(CMouseEventFor(*target, event));
    return;
  }
  m_hovered = target;
  target->GetMouseDispatcher()->OnMouseEnter(CMouseEventFor(*target, event));
}

void CLightWidgetMouseRouter::OnMouseDrag(const IMouseEvent& event)
{
  if (ILightWidget* target = FindTargetAt(event.GetPosition()); target != nullptr)
    target->GetMouseDispatcher()->OnMouseDrag(CMouseEventFor(*target, event));
}

void CLightWidgetMouseRouter::OnMouseLeave(const IEvent& event)
{
  // While a button is down the capture stays, so a press that is dragged out of the host keeps its
  // widget.
  if (!m_manager->GetHost().IsMouseDown())
    (void)m_manager->SetCapture(nullptr);
  if (ILightWidget* hovered = m_hovered; hovered != nullptr)
  {
    // Cleared before the call, so a handler that deletes the widget leaves no stale hover behind.
    m_hovered = nullptr;
    hovered->GetMouseDispatcher()->OnMouseLeave(event);
  }
}

bool CLightWidgetMouseRouter::OnDragDetect(const IMouseEvent& event)
{
  // Only the pressed widget can start a drag; without a capture there is nothing to ask.
  ILightWidget* capture = m_manager->GetCapture();
  if (capture == nullptr)
    return false;
  const CAlive alive(capture);
  const CMouseEventFor translated(*capture, event);
  // The widget is asked about a drag only after it has been entered, so it gets the missing enter
  // first if the pointer is inside it and nothing is hovered.
  if (m_hovered == nullptr && capture->HitTest(translated.GetPosition()))
  {
    m_hovered = capture;
    capture->GetMouseDispatcher()->OnMouseEnter(translated);
    if (!alive)
      return false;
  }
  const bool handled = capture->GetMouseDispatcher()->OnDragDetect(translated);
  // The mirror case: the answer is kept, and a widget still marked as under the mouse gets its
  // leave if the point lies outside it.
  if (alive && m_hovered != nullptr && capture->IsMouseOver() && !capture->HitTest(translated.GetPosition()))
  {
    m_hovered = nullptr;
    capture->GetMouseDispatcher()->OnMouseLeave(translated);
  }
  return handled;
}

// The wheel goes to the focused widget, as the keys do; without one it
// goes on to the view that holds the host.
void CLightWidgetMouseRouter::OnMouseWheel(const IMouseWheelEvent& event)
{
  ILightWidget* focus = m_manager->GetFocus();
  // Set on each wheel event and read back through TakeUnhandledWheel, which also resets it. A
  // focused widget counts as handling the wheel whatever it does with it.
  m_unhandledWheel = focus == nullptr;
  if (focus != nullptr)
    focus->GetMouseDispatcher()->OnMouseWheel(event);
}

void CLightWidgetMouseRouter::OnTouchBegan(const IMultiTouchEvent& event)
{
  // The owner is recorded before any handler runs, and later events of this touch follow the id,
  // not the position. A touch that begins on no widget removes any entry under its id.
  ILightWidget* target = FindTargetAt(event.GetPosition());
  (void)m_manager->SetTouchWidget(target, event.GetTouchId());
  if (target == nullptr)
    return;
  const CAlive alive(target);
  if (IMultiTouchTarget* touches = target->GetMouseDispatcher()->GetMultiTouchTarget(); touches != nullptr)
    touches->OnTouchBegan(CTouchEventFor(*target, event));
  if (!alive || target->AcceptsFocus())
    return;
  if (ILightWidget* focusable = FindFocusable(m_root, event.GetPosition() - m_root.GetPosition());
      focusable != nullptr)
    focusable->SetFocus(true);
}

bool CLightWidgetMouseRouter::OnTouchMoved(const IMultiTouchEvent& event)
{
  ILightWidget* target = m_manager->GetTouchWidget(event.GetTouchId());
  // An unknown id means that the touch began on no widget or that its widget has been forgotten.
  if (target == nullptr)
    return false;
  IMultiTouchTarget* touches = target->GetMouseDispatcher()->GetMultiTouchTarget();
  return touches != nullptr && touches->OnTouchMoved(CTouchEventFor(*target, event));
}

void CLightWidgetMouseRouter::OnTouchEnded(const IMultiTouchEvent& event)
{
  // The entry is removed after the handler, and even when the widget takes no touches, so a reused
  // id starts without an owner.
  if (ILightWidget* target = m_manager->GetTouchWidget(event.GetTouchId()); target != nullptr)
    if (IMultiTouchTarget* touches = target->GetMouseDispatcher()->GetMultiTouchTarget(); touches != nullptr)
      touches->OnTouchEnded(CTouchEventFor(*target, event));
  (void)m_manager->SetTouchWidget(nullptr, event.GetTouchId());
}

// A cancelled touch has no position: the widget gets the event as it came.
void CLightWidgetMouseRouter::OnTouchCancelled(const IMultiTouchBaseEvent& event)
{
  if (ILightWidget* target = m_manager->GetTouchWidget(event.GetTouchId()); target != nullptr)
    if (IMultiTouchTarget* touches = target->GetMouseDispatcher()->GetMultiTouchTarget(); touches != nullptr)
      touches->OnTouchCancelled(event);
  (void)m_manager->SetTouchWidget(nullptr, event.GetTouchId());
}

// ---- keyboard ---------------------------------------------------------------

void CLightWidgetKeyboardRouter::OnKeyDown(const IKeyEvent& event)
{
  if (ILightWidget* focus = m_manager.GetFocus(); focus != nullptr)
    focus->GetKeyboardDispatcher()->OnKeyDown(event);
}

void CLightWidgetKeyboardRouter::OnKeyUp(const IKeyEvent& event)
{
  if (ILightWidget* focus = m_manager.GetFocus(); focus != nullptr)
    focus->GetKeyboardDispatcher()->OnKeyUp(event);
}

void CLightWidgetKeyboardRouter::OnCharacters(const IKeyEvent& event)
{
  if (ILightWidget* focus = m_manager.GetFocus(); focus != nullptr)
    focus->GetKeyboardDispatcher()->OnCharacters(event);
}

bool CLightWidgetKeyboardRouter::HandlesKey(const IKeyEvent& event)
{
  ILightWidget* focus = m_manager.GetFocus();
  return focus != nullptr && focus->GetKeyboardDispatcher()->HandlesKey(event);
}

void CLightWidgetKeyboardRouter::OnFocusGained(const IEvent& event)
{
  // Second half of SetFocus when the host had to take native focus: m_focus was stored before the
  // host was asked. If the host gains focus by itself with no light focus, nobody is told.
  if (ILightWidget* focus = m_manager.GetFocus(); focus != nullptr)
    focus->GetKeyboardDispatcher()->OnFocusGained(event);
}

// SetFocus tells the old widget. The light focus is not remembered, so regaining native focus does
// not restore it. When the loss was started by SetFocus(nullptr), m_focus is already null and no
// second notice is sent.
void CLightWidgetKeyboardRouter::OnFocusLost(const IEvent&)
{
  (void)m_manager.SetFocus(nullptr);
  (void)m_manager.SetCapture(nullptr);
}

// ---- together -----------------------------------------------------------------

CLightWidgetInput::CLightWidgetInput(IWidget& host, ILightWidget& root)
    : m_root(root), m_mouse(root), m_manager(host, root, m_mouse), m_keyboard(m_manager)
{
  // The manager needs the router in its constructor and the router needs the manager, so this
  // closes the circle. The router must get no input before it, as its handlers use m_manager
  // unchecked. Member order matters as well: the router is declared first and so outlives the
  // manager.
  m_mouse.SetInputManager(&m_manager);
}

void CLightWidgetInput::ReleaseInput()
{
  // Must come before the children are removed, while the focused widget is still in the tree to
  // hear of its loss.
  m_manager.DropInput();
  m_root.RemoveAllChildren();
}

} // namespace Korva::GUI

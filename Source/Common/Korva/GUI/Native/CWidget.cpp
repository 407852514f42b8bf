#include "Korva/GUI/Native/CWidget.h"

#include "Korva/GUI/CMouseTarget.h"
#include "Korva/GUI/Interfaces/ICursor.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Korva/GUI/System/PlatformEvents.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/INativeWindow.h"

#include <cairo.h>

namespace Korva::GUI {
namespace NG = Platform::NativeGUI;
namespace NU = NativeUtilities;
using NG::EMouseEventKind;
using NG::SKeyEvent;
using NG::SMouseEvent;

CWidget::CWidget() = default;

CWidget::~CWidget()
{
  *m_alive = false;
}

bool CWidget::Create(IWidget& sibling)
{
  IWidget* parent = sibling.GetParentWidget();
  if (parent == nullptr)
    return false;
  SetParentWidgetReference(&sibling);
  SetReferenceWidget(&sibling);
  return CreateIn(*parent);
}

// The widget becomes the window's content (not owned), made inside the
// content it replaces or, without one, in the window's content area.
bool CWidget::Create(IWindow& window)
{
  bool created = false;
  if (IWidget* content = window.GetContent(); content != nullptr && content != this)
  {
    SetPosition(Core::C2DPoint(0, 0));
    created = CreateIn(*content);
  }
  else if (NG::INativeWindow* native = window.GetNativeWindow(); native != nullptr)
  {
    SetPosition(Core::C2DPoint(0, 0));
    created = CreateNativeView(&native->GetContentView());
  }
  window.SetContent(this, 0);
  return created;
}

bool CWidget::CreateIn(IWidget& parent)
{
  return CreateNative(parent);
}

bool CWidget::CreateNativeView(IWidget& parent)
{
  return CreateNativeView(parent.GetNativeView());
}

bool CWidget::CreateNativeView(NG::INativeView* parentView)
{
  if (GetNativeView() != nullptr)
    DestroyNativeView();
  if (parentView == nullptr)
    return false;
  const Core::C2DPoint position = GetPositionInWindow();
  const Core::C2DSize size = GetRequestedSize();
  NG::INativeView* view = NG::GetNativeGUI().CreateView();
  view->SetFrame({position.x, position.y, size.width, size.height});
  view->SetHidden(!IsVisible());
  view->SetEnabled(IsEnabled());
  parentView->AddSubview(*view, NG::EViewOrder::kAbove, nullptr);
  AttachView(*view);
  m_dragDrop.SetNativeView(view);
  view->SetOpaque(!IsTransparent());
  const Private::COpenEvent open(Core::C2DRectangle(position, size));
  const bool agreed = OnNativeCreated(open);
  m_created.Notify();
  if (!agreed)
  {
    DestroyNativeView();
    return false;
  }
  view->InvalidateAll();
  return GetNativeView() != nullptr;
}

bool CWidget::OnNativeCreated(const IWindowCreateEvent& event)
{
  return GetNativeEventsHandler().OnCreate(event);
}

bool CWidget::IsTransparent()
{
  if (GetOpacity() < 1.0f)
    return true;
  if (Graphics::I2DGraphics* host = GetLightWidgetHost(); host != nullptr)
    return host->IsTransparent();
  NG::INativeView* view = GetNativeView();
  return view == nullptr ? false : !view->IsOpaque();
}

bool CWidget::IsMouseDown() const
{
  return m_anyButton && (m_left || m_middle || m_right);
}

void CWidget::SetSize(const Core::C2DSize& size)
{
  if (Graphics::I2DGraphics* host = GetLightWidgetHost(); host != nullptr && GetNativeView() == nullptr)
    host->SetSize(size);
  CWidgetRoot::SetSize(size);
  // A view resized by the program tells its listeners as one the platform
  // resized.
  OnFrameChanged();
}

bool CWidget::IsPointInside(const Core::C2DPoint& point)
{
  if (!IsMouseSensitive())
    return false;
  Graphics::I2DDrawer* root = GetLightWidgetRoot();
  if (!IsTransparent() || root == nullptr)
    return true;
  return root->IsOpaqueAt(point);
}

Graphics::I2DDrawer* CWidget::GetLightWidgetRoot()
{
  return GetLightWidgetHost();
}

void CWidget::ResetMouseState()
{
  m_left = m_right = m_middle = false;
}

bool CWidget::AddDropTarget(IDragDropTarget* target)
{
  const bool added = CWidgetBase::AddDropTarget(target);
  m_dragDrop.UpdateDropTypes();
  return added;
}

bool CWidget::RemoveDropTarget(IDragDropTarget* target)
{
  const bool removed = CWidgetBase::RemoveDropTarget(target);
  m_dragDrop.UpdateDropTypes();
  return removed;
}

SMouseEvent CWidget::WithRecordedButtons(const SMouseEvent& event) const
{
  SMouseEvent recorded = event;
  recorded.buttonsDown = (m_left ? NG::ButtonBit(0) : 0u) | (m_right ? NG::ButtonBit(1) : 0u) |
                         (m_middle ? NG::ButtonBit(2) : 0u);
  return recorded;
}

// A handler may delete the widget: after the dispatch nothing of it is
// touched unless it still lives.
void CWidget::HandleNativeInput(const SMouseEvent* mouse, const SKeyEvent* key)
{
  const std::shared_ptr<bool> alive = m_alive;
  if (mouse != nullptr)
    DispatchMouse(*mouse);
  else if (key != nullptr)
    DispatchKey(*key);
  if (*alive && GetNativeView() != nullptr)
    NotifyInputObservers(mouse, key);
}

void CWidget::DispatchMouse(const SMouseEvent& event)
{
  switch (event.kind)
  {
  case EMouseEventKind::kButtonDown:
  case EMouseEventKind::kButtonUp:
  {
    if (event.kind == EMouseEventKind::kButtonDown)
    {
      m_anyButton = true;
      if (event.button == kMouseButtonLeft)
        m_left = true;
      else if (event.button == kMouseButtonRight)
        m_right = true;
    }
    const SMouseEvent recorded = WithRecordedButtons(event);
    const Private::CPlatformMouseEvent mouse(recorded);
    if (event.button == kMouseButtonLeft)
      event.kind == EMouseEventKind::kButtonDown ? (void)m_dragDrop.OnMouseDown(mouse) : m_dragDrop.OnMouseUp();
    DispatchButton(event, mouse);
    break;
  }
  case EMouseEventKind::kMove:
    if ((event.buttonsDown & (NG::ButtonBit(0) | NG::ButtonBit(1) | NG::ButtonBit(2))) != 0)
    {
      // A drag: the widget sees the buttons that went down on it.
      const SMouseEvent recorded = WithRecordedButtons(event);
      const Private::CPlatformMouseEvent mouse(recorded);
      if (m_dragDrop.OnMouseDragged(mouse))
      {
        // The platform's drag has the pointer now.
        ResetMouseState();
        break;
      }
      GetMouseTarget().OnMouseMove(mouse);
      (void)GetMouseTarget().OnDragDetect(mouse);
    }
    else
      TrackMouse(event);
    break;
  case EMouseEventKind::kEnter:
  case EMouseEventKind::kLeave:
    TrackMouse(event);
    break;
  case EMouseEventKind::kWheel:
    DispatchWheel(event);
    break;
  }
}

// Odd click counts press, even ones double-click; a release clicks when
// its press came on this widget and the count is odd.
void CWidget::DispatchButton(const SMouseEvent& event, const IMouseEvent& mouse)
{
  IMouseTarget& target = GetMouseTarget();
  const bool odd = event.clickCount % 2 == 1;
  const bool even = event.clickCount != 0 && !odd;
  if (event.button != kMouseButtonLeft && event.button != kMouseButtonRight)
  {
    HandleNativeEvent(mouse.GetNativeEvent());
    m_mouseButton.Notify(mouse);
    return;
  }
  const bool left = event.button == kMouseButtonLeft;
  if (event.kind == EMouseEventKind::kButtonDown)
  {
    if (odd)
      left ? target.OnLeftButtonDown(mouse) : target.OnRightButtonDown(mouse);
    else if (even)
      left ? target.OnLeftDoubleClick(mouse) : target.OnRightDoubleClick(mouse);
    else
      return;
    m_mouseButton.Notify(mouse);
    if (even && left)
      m_doubleClick.Notify(mouse);
    return;
  }
  bool& flag = left ? m_left : m_right;
  const bool wasDown = flag;
  flag = false;
  const SMouseEvent released = WithRecordedButtons(event);
  const Private::CPlatformMouseEvent up(released);
  left ? target.OnLeftButtonUp(up) : target.OnRightButtonUp(up);
  if (wasDown && odd)
    left ? target.OnLeftClick(up) : target.OnRightClick(up);
  m_mouseButton.Notify(up);
}

// The server gives the wheel to the view under the pointer: one whose
// target does not take it (a field, a label, a row's background) hands it
// to the view that holds it, as far as one that scrolls.
void CWidget::DispatchWheel(const SMouseEvent& event)
{
  IMouseTarget& target = GetMouseTarget();
  const std::shared_ptr<bool> alive = m_alive;
  target.OnMouseWheel(Private::CPlatformWheelEvent(event));
  if (!*alive)
    return;
  auto* passing = dynamic_cast<IWheelPassing*>(&target);
  const bool unhandled = &target == &m_mouseTarget || (passing != nullptr && passing->TakeUnhandledWheel());
  NG::INativeView* view = GetNativeView();
  NG::INativeView* superview = view != nullptr ? view->GetSuperview() : nullptr;
  if (!unhandled || superview == nullptr || superview->GetClient() == nullptr)
    return;
  SMouseEvent passed = event;
  const NG::SRect frame = view->GetFrame();
  passed.position = {event.position.x + frame.x, event.position.y + frame.y};
  superview->GetClient()->OnNativeMouse(*superview, passed);
}

void CWidget::SetMouseOver(bool over, const IEvent& event)
{
  if (over == IsMouseOver())
    return;
  StoreMouseOver(over);
  if (!over)
    GetMouseTarget().OnMouseLeave(event);
  m_mouseOverChanged.Notify();
}

// Enter, move and leave without buttons: mouse-over, automatic focus and
// the cursor.
void CWidget::TrackMouse(const SMouseEvent& event)
{
  const Private::CPlatformNativeEvent native(event);
  if (event.kind == EMouseEventKind::kLeave)
  {
    m_left = (event.buttonsDown & NG::ButtonBit(0)) != 0;
    m_right = (event.buttonsDown & NG::ButtonBit(1)) != 0;
    m_middle = (event.buttonsDown & NG::ButtonBit(2)) != 0;
    m_anyButton = m_left || m_middle || m_right;
    SetMouseOver(false, Private::CWrappedEvent(*native.GetNativeEvent()));
    return;
  }
  if (event.kind == EMouseEventKind::kEnter)
  {
    m_anyButton = true;
    m_left = (event.buttonsDown & NG::ButtonBit(0)) != 0;
    m_right = (event.buttonsDown & NG::ButtonBit(1)) != 0;
    m_middle = (event.buttonsDown & NG::ButtonBit(2)) != 0;
  }
  UpdateCursor();
  const SMouseEvent recorded = WithRecordedButtons(event);
  const Private::CPlatformMouseEvent mouse(recorded);
  if (!IsPointInside(mouse.GetPosition()))
  {
    SetMouseOver(false, Private::CWrappedEvent(*native.GetNativeEvent()));
    return;
  }
  if (!IsMouseOver())
  {
    StoreMouseOver(true);
    GetMouseTarget().OnMouseEnter(mouse);
    m_mouseOverChanged.Notify();
    if (IsAutoFocus() && AcceptsFocus() && !HasFocus())
      SetFocus(true);
  }
  GetMouseTarget().OnMouseMove(mouse);
}

void CWidget::UpdateCursor()
{
  if (ICursor* cursor = GetCursor(); cursor != nullptr && cursor->GetNativeCursor() != nullptr)
  {
    NG::GetNativeGUI().SetCurrentCursor(cursor->GetNativeCursor());
    return;
  }
  NG::INativeCursor* arrow = NG::GetNativeGUI().GetSystemCursor(0);
  NG::GetNativeGUI().SetCurrentCursor(arrow);
  if (arrow != nullptr)
    arrow->Release();
}

void CWidget::DispatchKey(const SKeyEvent& event)
{
  IKeyboardTarget& target = GetKeyboardTarget();
  const Private::CPlatformKeyEvent key(event);
  switch (event.kind)
  {
  case NG::EKeyEventKind::kKeyDown:
  {
    const std::shared_ptr<bool> alive = m_alive;
    if (target.HandlesKey(key))
      target.OnKeyDown(key);
    else if (!m_keyDownFilter.Accepts(key))
      HandleNativeEvent(key.GetNativeEvent());
    // The key may have closed the window and deleted this widget with it
    // (Escape in a dialog's field): its character then goes nowhere.
    if (!*alive)
      return;
    Private::CCharacterKeyEvent character(event);
    if (character.Make() && target.HandlesKey(character))
      target.OnKeyDown(character);
    break;
  }
  case NG::EKeyEventKind::kKeyUp:
    if (target.HandlesKey(key))
      target.OnKeyUp(key);
    else if (!m_keyUpFilter.Accepts(key))
      HandleNativeEvent(key.GetNativeEvent());
    break;
  case NG::EKeyEventKind::kModifiersChanged:
  {
    const std::shared_ptr<bool> alive = m_alive;
    DispatchModifiers(event);
    // Our window hears of them too, whichever view has the focus: a lone
    // Alt is its menu bar's. A host's window is not told.
    if (auto* window = dynamic_cast<CWindowBase*>(NU::GetWindowObject(GetParentWindow()));
        *alive && window != nullptr)
      window->OnNativeKeyEvent(event);
    break;
  }
  }
}

// Each modifier that changed becomes a key event of its own, in the order
// Alt, Shift, Ctrl, Cmd.
void CWidget::DispatchModifiers(const SKeyEvent& event)
{
  struct SModifier
  {
    int index;
    Keys::EVirtualKey code;
  };
  static constexpr SModifier kOrder[] = {
      {0, Keys::kKeyAlt}, {1, Keys::kKeyShift}, {3, Keys::kKeyCtrl}, {2, Keys::kKeyCmd}};
  IKeyboardTarget& target = GetKeyboardTarget();
  for (const SModifier& modifier : kOrder)
  {
    const uint32_t bit = NG::ModifierBit(modifier.index);
    if (((event.modifiers ^ m_lastModifiers) & bit) == 0)
      continue;
    const Private::CModifierKeyEvent key(event, modifier.code);
    if ((event.modifiers & bit) != 0)
    {
      if (target.HandlesKey(key))
        target.OnKeyDown(key);
      m_keyDownFilter.Notify(key);
    }
    else
    {
      if (target.HandlesKey(key))
        target.OnKeyUp(key);
      m_keyUpFilter.Notify(key);
    }
  }
  m_lastModifiers = event.modifiers;
}

void CWidget::NotifyInputObservers(const SMouseEvent* mouse, const SKeyEvent* key)
{
  if (mouse != nullptr)
  {
    const Private::CPlatformNativeEvent native(*mouse);
    if (mouse->kind == EMouseEventKind::kMove)
    {
      const Core::C2DPoint position(mouse->position.x, mouse->position.y);
      if (IsPointInside(position))
        m_mousePosition.Notify(position);
    }
    else if (mouse->kind == EMouseEventKind::kWheel)
      m_mouseWheel.Notify(Private::CPlatformWheelEvent(*mouse));
    m_input.Notify(Private::CWrappedEvent(*native.GetNativeEvent()));
    return;
  }
  if (key == nullptr)
    return;
  const Private::CPlatformKeyEvent event(*key);
  if (key->kind == NG::EKeyEventKind::kKeyDown)
  {
    m_keyDownFilter.Notify(event);
    Private::CCharacterKeyEvent character(*key);
    if (character.Make())
      m_keyDownFilter.Notify(character);
  }
  else if (key->kind == NG::EKeyEventKind::kKeyUp)
    m_keyUpFilter.Notify(event);
  m_input.Notify(event);
}

void CWidget::OnFocusChange(bool focused)
{
  const bool defaults = &GetKeyboardTarget() == &m_keyboardTarget && &GetMouseTarget() == &m_mouseTarget;
  if (!defaults)
  {
    if (focused)
      GetKeyboardTarget().OnFocusGained(Private::CDummyEvent());
    else
      GetKeyboardTarget().OnFocusLost(Private::CDummyEvent());
  }
  CWidgetBase::OnFocusChange(focused);
  // The toolkit's tab stops draw whether they have the focus.
  if (CanBecomeKeyView())
    Invalidate();
}

// An opaque widget starts from black in its dirty area; its host draws on top.
void CWidget::DrawNative(cairo_t* context, const NG::SRect& dirty)
{
  Graphics::I2DGraphics* host = GetLightWidgetHost();
  if (host == nullptr)
    return;
  Graphics::CairoDrawSurface surface(context);
  Graphics::IDrawPath& path = surface.GetPath();
  path.Clear();
  path.Rectangle(dirty.x, dirty.y, dirty.width, dirty.height);
  surface.ClipWithPath();
  if (!IsTransparent())
  {
    surface.GetSource().SetRGBA(0, 0, 0, 1);
    surface.FillPath();
  }
  path.Clear();
  host->Draw(surface);
}

void CWidget::OnNativeResize()
{
  GetNativeEventsHandler().OnResized(Private::CSizeEvent(GetSize()));
  GetNativeEventsHandler().OnMoved(Private::CPositionEvent(GetPosition()));
}

void CWidget::OnNativeWindowChangedHook()
{
  GetNativeEventsHandler().OnNativeEvent(Private::CDummyEvent());
}

void CWidget::OnNativeViewDetached()
{
  m_dragDrop.SetNativeView(nullptr);
  GetNativeEventsHandler().OnDestroy(Private::CDummyEvent());
  CWidgetBase::OnNativeViewDetached();
}

} // namespace Korva::GUI

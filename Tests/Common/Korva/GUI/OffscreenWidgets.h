/*
 * Lets tests run toolkit widgets and windows with no screen, by making them clients of off-screen
 * views and windows. Creation copies the stored geometry and state to a new native object,
 * registers the toolkit object as its client and only then announces itself. From there control
 * comes back through the OnNative callbacks, which update the stored state, raise the toolkit's
 * events and pass widget input and drawing to virtual hooks; the light-widget host overrides these
 * to feed its tree. Timers never fire and invoked commands run inline, so nothing happens later on
 * its own. The native pointer is cleared when the native object reports its end.
 */
#pragma once

// The native halves the GUI tests put under the toolkit's widget and window
// roots: system widgets, a light-widget host and windows over the
// off-screen back end, with the little of the native layer the tests need
// (creation, the view's frame and focus, input from injected events, drawing
// into image surfaces). Input arrives as the native layer hands it on:
// enter, move, leave, button down and up, a second press as a double click,
// wheel and keys, in the view's coordinates.

#include "Korva/GUI/Interfaces/IButton.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/GUI/LightWidget/CLightWidgetInput.h"
#include "Korva/GUI/Roots/CWidgetRoot.h"
#include "Korva/GUI/Roots/CWindowRoot.h"
#include "Korva/GUI/System/PlatformEvents.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Invokers/ITimerProvider.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/Offscreen/COffscreenView.h"
#include "Platform/NativeGUI/Offscreen/COffscreenWindow.h"

#include <cairo.h>

#include <string>

namespace Korva::GUI::Testing {
namespace NG = Platform::NativeGUI;

inline NG::COffscreenGUI& Offscreen()
{
  return NG::COffscreenGUI::GetInstance();
}

// Runs everything at once on the calling thread.
class CImmediateInvoker : public virtual System::IThreadInvoker
{
public:
  // The command is deleted only after it has run, and only on request; otherwise it still belongs
  // to the caller.
  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override
  {
    command.Execute();
    if (deleteAfter)
      delete &command;
    return true;
  }
  // The command has already finished when this returns, so a test need not wait for it. The
  // pointer is dereferenced at once and must not be null.
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override { return InvokeAndWait(*command, deleteAfter); }
  bool IsCurrentThread() override { return true; }
};

// Accepts timers without keeping or firing them. RemoveTimer still honours the request to delete
// the command, whether or not it was ever added, so ownership works out as with a real provider.
class CNoTimers : public virtual System::ITimerProvider
{
public:
  void AddTimer(int, Core::ICommand*) override {}
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    if (deleteIt)
      delete command;
  }
};

class CNoDrawer : public virtual Graphics::I2DDrawer
{
public:
  void Draw(Graphics::IDrawSurface&) override {}
  bool IsOpaqueAt(const Core::C2DPoint&) override { return false; }
  bool SetOpacity(double) override { return false; }
};

// A system widget over an off-screen view.
class CTestWidget : public CWidgetRoot, public virtual NG::INativeViewClient
{
public:
  CTestWidget() = default;
  // The view is destroyed here, while this object is still a view client, so that callbacks during
  // the destruction find this class's handlers. Overrides in derived classes are already out of
  // reach at this point.
  ~CTestWidget() override
  {
    if (HasNativeView())
      DestroyNativeView();
  }

  // Creates the view inside the parent's view (or as a detached view).
  bool Create(NG::INativeView* parent)
  {
    NG::INativeView* view = NG::GetNativeGUI().CreateView();
    const Core::C2DPoint position = GetPosition();
    const Core::C2DSize size = GetRequestedSize();
    view->SetFrame({position.x, position.y, size.width, size.height});
    view->SetHidden(!IsVisible());
    view->SetEnabled(IsEnabled());
    // The client is set after the frame, hidden and enabled state, so that setup does not call
    // back into this object, but before the view joins its parent. Callbacks from joining arrive
    // before SetNativeView has stored the view.
    view->SetClient(this);
    if (parent != nullptr)
      parent->AddSubview(*view, NG::EViewOrder::kAbove, nullptr);
    SetNativeView(view);
    // The events come last, so that their listeners already find the view through GetNativeView.
    m_sizeChanged.Notify();
    m_resized.Notify();
    m_created.Notify();
    return true;
  }
  // A parent whose view is null leads to a detached view, not to a failure.
  bool Create(CTestWidget& parent) { return Create(parent.GetNativeView()); }

  NG::COffscreenView* View() const { return static_cast<NG::COffscreenView*>(GetNativeView()); }

  void SetSize(const Core::C2DSize& size) override
  {
    const Core::C2DSize old = GetSize();
    CWidgetRoot::SetSize(size);
    // Compares the size before and after instead of testing the argument, so the events follow
    // what the root really reports. Setting the same size twice raises them once.
    if (GetSize() != old)
    {
      m_sizeChanged.Notify();
      m_resized.Notify();
    }
  }
  bool IsMouseDown() const override { return m_buttons != 0; }
  void RedrawNow() override {}
  System::ITimerProvider& GetTimerProvider() override { return m_timers; }
  System::IThreadInvoker& GetThreadInvoker() override { return m_invoker; }
  Graphics::I2DDrawer& GetRecursiveDrawer() override { return m_drawer; }
  void HandleNativeEvent(INativeEvent*) override {}

  // INativeViewClient
  void OnNativeMouse(NG::INativeView&, const NG::SMouseEvent& event) override
  {
    // Only presses and releases update the held buttons; a move leaves them alone. With two
    // buttons down, releasing one leaves the mask non-zero and IsMouseDown stays true.
    if (event.kind == NG::EMouseEventKind::kButtonDown || event.kind == NG::EMouseEventKind::kButtonUp)
      m_buttons = event.buttonsDown;
    if (event.kind == NG::EMouseEventKind::kEnter || event.kind == NG::EMouseEventKind::kLeave)
    {
      // Stored before the event and the routing, so that listeners and targets already see the new
      // mouse-over state.
      StoreMouseOver(event.kind == NG::EMouseEventKind::kEnter);
      m_mouseOverChanged.Notify();
    }
    RouteMouse(event);
  }
  void OnNativeKey(NG::INativeView&, const NG::SKeyEvent& event) override { RouteKey(event); }
  void OnNativeFocusChanged(NG::INativeView&, bool focused) override
  {
    m_focusChanged.Notify();
    RouteFocus(focused);
  }
  void OnNativeFrameChanged(NG::INativeView& view) override
  {
    const NG::SRect frame = view.GetFrame();
    // The Store calls only record what the view already has; the Set calls would be requests for a
    // change. Both size events are raised even when only the position moved.
    StoreSize(Core::C2DSize(frame.width, frame.height));
    StorePosition(FromNativePosition(Core::C2DPoint(frame.x, frame.y)));
    m_sizeChanged.Notify();
    m_resized.Notify();
  }
  void OnNativeDraw(NG::INativeView&, cairo_t* context, const NG::SRect&) override
  {
    // Wraps the context for this one call; an override of Draw must not keep the surface.
    Graphics::CairoDrawSurface surface(context);
    Draw(surface);
  }
  void OnNativeWindowChanged(NG::INativeView&) override { m_windowChanged.Notify(); }
  void OnNativeViewDestroyed(NG::INativeView&) override
  {
    // The pointer is cleared before the event, so that listeners see a widget without a view and
    // the destructor does not destroy the view a second time.
    SetNativeView(nullptr);
    m_destroyed.Notify();
  }

protected:
  virtual void RouteMouse(const NG::SMouseEvent&) {}
  virtual void RouteKey(const NG::SKeyEvent&) {}
  virtual void RouteFocus(bool) {}
  virtual void Draw(Graphics::IDrawSurface&) {}

private:
  uint32_t m_buttons = 0;
  CNoTimers m_timers;
  CImmediateInvoker m_invoker;
  CNoDrawer m_drawer;
};

// A push button as the default-button manager sees it.
class CTestButton : public CTestWidget, public virtual IButton
{
public:
  void SetDefault(bool isDefault) override
  {
    m_default = isDefault;
    // Counts each call, even one that repeats the current state, so a test can tell how often the
    // button was marked and not just how it ended up.
    ++marks;
  }
  void Click() override { ++clicks; }
  bool IsDefault() const { return m_default; }
  int marks = 0;
  int clicks = 0;

private:
  bool m_default = false;
};

// The system widget that hosts a light-widget tree, with the toolkit's input
// routing: what the light widget adapter does with the native widget's input.
class CTestLightHost : public CTestWidget
{
public:
  // The root is owned and attached at once; the host takes its size.
  explicit CTestLightHost(CLightWidget* root) : m_root(root), m_input(*this, *root)
  {
    // The root must not be null. It is attached with this host's own input manager, which
    // therefore has to exist before this body runs.
    m_root->Attach(this, &m_input.GetInputManager());
    CTestWidget::SetSize(m_root->GetSize());
  }
  ~CTestLightHost() override
  {
    // The root is detached and deleted while the input object, a member, is still alive. The view
    // goes later, in the base destructor, where drawing and routing resolve to the empty base
    // hooks and cannot reach the deleted root.
    m_root->SetParent(nullptr, true, nullptr);
    delete m_root;
  }

  CLightWidget& Root() { return *m_root; }
  // As the light widget adapter answers: its own flag, then the focused
  // light widget's.
  bool AllowsFocusSteal() const override
  {
    if (!CTestWidget::AllowsFocusSteal())
      return false;
    // With no light widget focused, the host's own flag, true at this point, decides.
    const ILightWidget* focus = m_input.GetInputManager().GetFocus();
    return focus == nullptr || focus->AllowsFocusSteal();
  }
  CLightWidgetInput& Input() { return m_input; }
  CLightWidgetInputManager& Manager() { return m_input.GetInputManager(); }

protected:
  void RouteMouse(const NG::SMouseEvent& event) override
  {
    IMouseTarget& target = m_input.GetMouseTarget();
    // The wrapper lives only for this dispatch, so a target must not keep a reference to it.
    const Private::CPlatformMouseEvent mouse(event);
    const bool left = event.button == kMouseButtonLeft;
    switch (event.kind)
    {
    case NG::EMouseEventKind::kButtonDown:
      // Every button other than the left one is routed as the right one.
      if (left)
        target.OnLeftButtonDown(mouse);
      else
        target.OnRightButtonDown(mouse);
      // The double click comes in addition to the button-down, after it. Only a count of exactly 2
      // triggers it: a third press in a row is a plain button-down again.
      if (event.clickCount == 2)
      {
        if (left)
          target.OnLeftDoubleClick(mouse);
        else
          target.OnRightDoubleClick(mouse);
      }
      break;
    case NG::EMouseEventKind::kButtonUp:
      if (left)
        target.OnLeftButtonUp(mouse);
      else
        target.OnRightButtonUp(mouse);
      break;
    case NG::EMouseEventKind::kMove:
      target.OnMouseMove(mouse);
      break;
    case NG::EMouseEventKind::kEnter:
      target.OnMouseEnter(mouse);
      break;
    case NG::EMouseEventKind::kLeave:
      target.OnMouseLeave(Private::CPlatformNativeEvent(event));
      break;
    case NG::EMouseEventKind::kWheel:
      target.OnMouseWheel(Private::CPlatformWheelEvent(event));
      break;
    }
  }
  // HandlesKey guards key-down and key-up, but not the text: characters are delivered even when
  // the target declines the key. With a declined key and the text "4", only OnCharacters is
  // called; with empty text, nothing is.
  void RouteKey(const NG::SKeyEvent& event) override
  {
    IKeyboardTarget& target = m_input.GetKeyboardTarget();
    const Private::CPlatformKeyEvent key(event);
    if (event.kind == NG::EKeyEventKind::kKeyUp)
    {
      if (target.HandlesKey(key))
        target.OnKeyUp(key);
      return;
    }
    if (target.HandlesKey(key))
      target.OnKeyDown(key);
    if (!event.characters.empty())
      target.OnCharacters(key);
  }
  void RouteFocus(bool focused) override
  {
    // A focus change has no native event behind it, so the target gets a dummy in its place.
    if (focused)
      m_input.GetKeyboardTarget().OnFocusGained(Private::CDummyEvent());
    else
      m_input.GetKeyboardTarget().OnFocusLost(Private::CDummyEvent());
  }
  // As the native widget draws its light-widget host: the root's tree
  // graphics at the view's origin (roots sit at (0, 0)).
  void Draw(Graphics::IDrawSurface& surface) override { m_root->GetTreeGraphics()->Draw(surface); }

private:
  CLightWidget* m_root;
  CLightWidgetInput m_input;
};

// A toolkit window over an off-screen window.
class CTestWindow : public CWindowRoot, public virtual NG::INativeWindowClient
{
public:
  CTestWindow() = default;
  // Closes while this object is still the window's client, so the closing callbacks still run in
  // this class.
  ~CTestWindow() override
  {
    if (HasNativeWindow())
      Close();
  }

  bool Create(uint32_t style = NG::kWindowTitleBar | NG::kWindowCloseBox)
  {
    const Core::C2DPoint position = GetStoredPosition();
    const Core::C2DSize size = GetStoredSize();
    // The stored rectangle includes the title bar, the native one does not. Stored as (10, 20) and
    // 200 by 100, with a title bar of height h, the window is created at (10, 20 + h) with 200 by
    // 100 - h.
    NG::INativeWindow* window = NG::GetNativeGUI().CreateWindow(
        {position.x, position.y + NG::COffscreenWindow::kTitleBarHeight, size.width,
         size.height - NG::COffscreenWindow::kTitleBarHeight},
        style);
    window->SetClient(this);
    window->SetTitle(GetTitle());
    // Must come before the content is adopted below, because AdoptContent does nothing without a
    // native window.
    SetNativeWindow(window);
    if (IsVisible())
      window->Show(true);
    // Applies an owner that was set before the window existed and could only be remembered then.
    if (m_parent != nullptr)
      window->SetOwner(m_parent);
    AdoptContent();
    // Passes the current default button through the setter once more, now that the window and its
    // content are in place.
    GetDefaultButtonManager().SetDefaultButton(GetDefaultButtonManager().GetDefaultButton());
    m_created.Notify();
    return true;
  }
  NG::COffscreenWindow* Window() const { return static_cast<NG::COffscreenWindow*>(GetNativeWindow()); }

  void SetContent(IWidget* content, int ownership) override
  {
    CWindowRoot::SetContent(content, ownership);
    // Content may be set before or after Create: without a window this does nothing, and Create
    // adopts the content itself.
    AdoptContent();
  }
  void SetParentWindow(NG::INativeWindow* parent) override
  {
    m_parent = parent;
    if (HasNativeWindow())
      GetNativeWindow()->SetOwner(parent);
  }
  void RunModal() override
  {
    if (!HasNativeWindow())
      return;
    // The flag is true only while the modal run is on the stack; EndModal relies on it to know
    // whether there is a run to stop.
    m_inModal = true;
    NG::GetNativeGUI().RunModal(*GetNativeWindow());
    m_inModal = false;
  }
  // Does nothing outside a modal run, so the closing handlers can call it without checking first.
  void EndModal() override
  {
    if (m_inModal && HasNativeWindow())
      NG::GetNativeGUI().StopModal(*GetNativeWindow());
  }
  void SetModalFromAnyThread(bool modal) override
  {
    // Only a change of value goes on to the native window; repeated calls with the same value are
    // dropped.
    if (modal == m_modalFromAnyThread)
      return;
    m_modalFromAnyThread = modal;
    if (HasNativeWindow())
      GetNativeWindow()->SetModal(modal);
  }
  void RedrawNow() override {}
  System::ITimerProvider& GetTimerProvider() override { return m_timers; }
  System::IThreadInvoker& GetThreadInvoker() override { return m_invoker; }
  void HandleNativeEvent(INativeEvent*) override {}

  // INativeWindowClient
  bool OnNativeWindowShouldClose(NG::INativeWindow&) override
  {
    // Hiding replaces closing: the window disappears, a modal run ends, modality is lifted, and
    // false keeps the native window alive. The closed-by-user mark is not set on this path, so
    // that event stays silent.
    if (IsHideOnClose())
    {
      Show(false);
      EndModal();
      SetModalFromAnyThread(false);
      return false;
    }
    // Only marks the close; the event follows in OnNativeWindowClosed. A close that does not pass
    // through here leaves the mark alone.
    SetClosedByUser(true);
    return true;
  }
  void OnNativeWindowClosed(NG::INativeWindow&) override
  {
    if (WasClosedByUser())
    {
      // Raised before the mark is cleared, so that listeners can still ask WasClosedByUser.
      m_closedByUser.Notify();
      SetClosedByUser(false);
    }
    m_closed.Notify();
    // Has to run before the native window is cleared, since EndModal does nothing without one and
    // a modal run would not be stopped. Listeners of the closed event still find the window too.
    EndModal();
    // The content's view goes with the window's content view.
    SetNativeWindow(nullptr);
  }
  void OnNativeWindowFrameChanged(NG::INativeWindow&) override
  {
    m_sizeChanged.Notify();
    m_rectChanged.Notify();
  }
  void OnNativeWindowKeyChanged(NG::INativeWindow&, bool) override { m_focusChanged.Notify(); }
  void OnNativeWindowKey(NG::INativeWindow&, const NG::SKeyEvent&) override {}

private:
  void AdoptContent()
  {
    IWidget* content = GetContent();
    if (content == nullptr || !HasNativeWindow())
      return;
    // Content that has no view yet is skipped here, but the window is still told about the
    // content's size below.
    if (NG::INativeView* view = content->GetNativeView(); view != nullptr)
      GetNativeWindow()->GetContentView().AddSubview(*view, NG::EViewOrder::kAbove, nullptr);
    OnContentSizeChanged();
  }

  NG::INativeWindow* m_parent = nullptr;
  bool m_inModal = false;
  bool m_modalFromAnyThread = false;
  CNoTimers m_timers;
  CImmediateInvoker m_invoker;
};

// Injected input in the view's coordinates.
inline NG::SMouseEvent MouseAt(NG::EMouseEventKind kind, int x, int y, uint32_t buttonsDown = 0, int button = 0)
{
  NG::SMouseEvent event;
  event.kind = kind;
  event.position = {x, y};
  event.buttonsDown = buttonsDown;
  event.button = button;
  return event;
}

// Empty characters stand for a key that types nothing. For a release, change the kind of the
// returned event.
inline NG::SKeyEvent KeyDown(int keyCode, const char* characters = "", uint32_t modifiers = 0)
{
  NG::SKeyEvent event;
  event.kind = NG::EKeyEventKind::kKeyDown;
  event.keyCode = keyCode;
  event.characters = characters;
  event.modifiers = modifiers;
  return event;
}

} // namespace Korva::GUI::Testing

#include "Korva/GUI/Native/CWindowBase.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/GUI/Interfaces/IButton.h"
#include "Korva/GUI/Native/CTabFocusCycle.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Resources/CDefaultButtonManager.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Korva/GUI/System/PlatformEvents.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <algorithm>

namespace Korva::GUI {
namespace NG = Platform::NativeGUI;
namespace NU = NativeUtilities;

CWindowBase::CWindowBase() = default;

CWindowBase::~CWindowBase()
{
  *m_alive = false;
  WatchContent(false);
  if (NG::INativeWindow* window = GetNativeWindow(); window != nullptr)
  {
    EndModal();
    window->SetClient(nullptr);
    FollowParent(nullptr);
    SetNativeWindow(nullptr);
    window->Close();
  }
  m_invoker.CancelPending();
}

void CWindowBase::BindToCurrentThread()
{
  // Native objects live on the GUI thread: making one claims it (also in
  // release builds, where the thread assertions are left out).
  (void)Platform::NativeGUI::IsGUIThread();
  NG::CRunLoop& loop = NG::CRunLoop::GetCurrent();
  m_invoker.SetThread(&loop);
  m_timers.SetRunLoop(&loop);
}

void CWindowBase::AttachWindow(NG::INativeWindow& window)
{
  window.SetClient(this);
  SetNativeWindow(&window);
  BindToCurrentThread();
  AdoptContentView();
}

// The content's view lies in the window's content area at its origin, and
// the window takes the content's size.
void CWindowBase::AdoptContentView()
{
  NG::INativeWindow* window = GetNativeWindow();
  IWidget* content = GetContent();
  if (window == nullptr || content == nullptr)
    return;
  if (NG::INativeView* view = content->GetNativeView(); view != nullptr)
  {
    NG::INativeView& area = window->GetContentView();
    if (view->GetSuperview() != &area)
      area.AddSubview(*view, NG::EViewOrder::kAbove, nullptr);
    const NG::SRect frame = view->GetFrame();
    view->SetFrame({0, 0, frame.width, frame.height});
  }
  OnContentSizeChanged();
}

void CWindowBase::SetContent(IWidget* content, int ownership)
{
  WatchContent(false);
  CWindowRoot::SetContent(content, ownership);
  WatchContent(true);
  AdoptContentView();
}

void CWindowBase::WatchContent(bool watch)
{
  if (!watch)
  {
    if (m_watchedContent != nullptr)
      m_watchedContent->GetDeletedEvent().RemoveListener(&m_contentDeleted);
    m_watchedContent = nullptr;
    return;
  }
  m_watchedContent = dynamic_cast<CWidgetRoot*>(GetContent());
  if (m_watchedContent != nullptr)
    m_watchedContent->GetDeletedEvent().AddListener(m_contentDeleted);
}

// Fired first in the content's destructor, while it is still whole.
void CWindowBase::OnContentDeleted()
{
  WatchContent(false);
  CWindowRoot::SetContent(nullptr, 0);
}

NG::INativeWindow* CWindowBase::GetParentWindow() const
{
  if (m_parent != nullptr)
    return m_parent;
  return CWindowRoot::GetParentWindow();
}

void CWindowBase::FollowParent(NG::INativeWindow* parent)
{
  if (m_observedParent != nullptr)
    m_observedParent->GetClosedEvent().RemoveListener(&m_parentClosed);
  m_observedParent = nullptr;
  m_parent = parent;
  if (auto* root = dynamic_cast<CWindowRoot*>(NU::GetWindowObject(parent)); root != nullptr)
  {
    m_observedParent = root;
    root->GetClosedEvent().AddListener(m_parentClosed);
  }
}

void CWindowBase::CloseWithParent()
{
  FollowParent(nullptr);
  Close();
}

// The window stays above its parent and closes with it.
void CWindowBase::SetParentWindow(NG::INativeWindow* parent)
{
  FollowParent(parent);
  NG::INativeWindow* window = GetNativeWindow();
  if (window == nullptr)
    return;
  window->SetOwner(parent);
  if (parent != nullptr && window->GetLevel() < parent->GetLevel())
    window->SetLevel(parent->GetLevel());
}

void CWindowBase::RunModal()
{
  NG::INativeWindow* window = GetNativeWindow();
  if (window == nullptr || m_inModalLoop)
    return;
  const std::shared_ptr<bool> alive = m_alive;
  m_inModalLoop = true;
  NG::GetNativeGUI().RunModal(*window);
  if (*alive)
    m_inModalLoop = false;
}

void CWindowBase::EndModal()
{
  if (!m_inModalLoop)
    return;
  m_inModalLoop = false;
  if (NG::INativeWindow* window = GetNativeWindow(); window != nullptr)
    NG::GetNativeGUI().StopModal(*window);
}

// Any thread: the state is kept under the lock, and the GUI thread starts
// or ends the session (starting one blocks that thread in the modal loop).
void CWindowBase::SetModalFromAnyThread(bool modal)
{
  {
    Core::CScopedLock lock(m_modalLock);
    if (modal == m_modalFromAnyThread)
      return;
    m_modalFromAnyThread = modal;
  }
  if (m_invoker.IsCurrentThread() && !modal)
    ApplyModalFromAnyThread();
  else
    (void)m_invoker.InvokeAsync(&m_applyModal, false);
}

bool CWindowBase::IsModalFromAnyThread()
{
  Core::CScopedLock lock(m_modalLock);
  return m_modalFromAnyThread;
}

void CWindowBase::ApplyModalFromAnyThread()
{
  const bool wanted = IsModalFromAnyThread();
  if (wanted == m_modalApplied)
    return;
  m_modalApplied = wanted;
  if (wanted)
    RunModal();
  else
    EndModal();
}

void CWindowBase::RedrawNow()
{
  if (NG::INativeWindow* window = GetNativeWindow(); window != nullptr)
    window->GetContentView().DisplayIfNeeded();
}

void CWindowBase::Close()
{
  if (NG::INativeWindow* window = GetNativeWindow(); window != nullptr)
  {
    window->SetOwner(nullptr);
    window->Close();
  }
}

bool CWindowBase::OnNativeWindowShouldClose(NG::INativeWindow&)
{
  if (IsHideOnClose())
  {
    Show(false);
    EndModal();
    SetModalFromAnyThread(false);
    return false;
  }
  SetClosedByUser(true);
  return true;
}

void CWindowBase::OnNativeDestroy()
{
  m_invoker.CancelPending();
  m_timers.SetRunLoop(nullptr);
}

void CWindowBase::OnNativeWindowClosed(NG::INativeWindow&)
{
  if (WasClosedByUser())
  {
    m_closedByUser.Notify();
    SetClosedByUser(false);
  }
  m_invoker.FlushPending();
  m_closed.Notify();
  EndModal();
  {
    Core::CScopedLock lock(m_modalLock);
    m_modalFromAnyThread = false;
  }
  m_modalApplied = false;
  OnNativeDestroy();
  FollowParent(nullptr);
  SetNativeWindow(nullptr);
}

void CWindowBase::OnNativeWindowFrameChanged(NG::INativeWindow&)
{
  FitContentToWindow();
  m_sizeChanged.Notify();
  m_rectChanged.Notify();
}

// A window's content view follows the window's size; a content of another
// size (its own size change reaches the window through the content
// listener first) is given the content area's.
void CWindowBase::FitContentToWindow()
{
  NG::INativeWindow* window = GetNativeWindow();
  IWidget* content = GetContent();
  if (window == nullptr || content == nullptr || content->GetNativeView() == nullptr)
    return;
  const NG::SRect area = window->GetContentView().GetFrame();
  const Core::C2DSize size(area.width, area.height);
  if (content->GetSize() != size)
    content->SetSize(size);
}

void CWindowBase::OnNativeWindowKeyChanged(NG::INativeWindow&, bool)
{
  m_focusChanged.Notify();
}

void CWindowBase::OnNativeWindowKey(NG::INativeWindow&, const NG::SKeyEvent& event)
{
  OnNativeKeyEvent(event);
}

void CWindowBase::OnNativeKeyEvent(const NG::SKeyEvent&) {}

CWindow::CWindow() = default;

bool CWindow::Create(IWidget& widget)
{
  IWidget* parent = widget.GetParentWidget();
  return parent != nullptr && Create(static_cast<ISystemObject&>(*parent));
}

bool CWindow::Create(IWindow& window)
{
  NG::INativeWindow* native = window.GetNativeWindow();
  return native != nullptr && CreateNative(native);
}

bool CWindow::Create(ISystemObject& object)
{
  auto* asObject = dynamic_cast<IObject*>(&object);
  NG::INativeWindow* parent = asObject != nullptr ? asObject->GetParentWindow() : nullptr;
  if (auto* window = dynamic_cast<IWindow*>(&object); window != nullptr && window->GetNativeWindow() != nullptr)
    parent = window->GetNativeWindow();
  return parent != nullptr && CreateNative(parent);
}

bool CWindow::Create(NG::INativeWindow* parent)
{
  return CreateNative(parent);
}

bool CWindow::CreateNativeWindow(NG::INativeWindow* parent, uint32_t flags)
{
  if (HasNativeWindow())
    Close();
  const Core::C2DPoint position = GetStoredPosition();
  const Core::C2DSize size = GetStoredSize();
  // Read before the window exists: afterwards they come from the window.
  const std::string title = CWindowRoot::GetTitle();
  const float opacity = GetOpacity();
  NG::INativeWindow* window = NG::GetNativeGUI().CreateWindow({position.x, position.y, size.width, size.height}, flags);
  if (window == nullptr)
    return false;
  AttachWindow(*window);
  CDefaultButtonManager& buttons = GetDefaultButtonManager();
  buttons.SetDefaultButton(buttons.GetDefaultButton());
  SetParentWindow(parent);
  window->SetTitle(title);
  window->SetAlpha(opacity);
  const Private::COpenEvent open(Core::C2DRectangle(position, size));
  if (!GetEventsTarget().OnCreate(open))
  {
    Close();
    return false;
  }
  m_created.Notify();
  if (!HasNativeWindow())
    return false;
  window->Show(IsVisible());
  return true;
}

bool CWindow::CreateToolPanel(NG::INativeWindow* parent)
{
  return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowToolPanel);
}

bool CWindow::CreateUtilityPanel(NG::INativeWindow* parent)
{
  return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowToolPanel);
}

void CWindow::SetBackgroundColor(uint8_t, uint8_t, uint8_t) {}

void CWindow::OnNativeDestroy()
{
  GetEventsTarget().OnDestroy(Private::CDummyEvent());
  CWindowBase::OnNativeDestroy();
}

// Escape closes when asked to; Tab moves the focus through the window's tab
// stops, as the desktop's own dialogs do; what the keyboard target does not
// take goes to the parent window once.
void CWindow::OnNativeKeyEvent(const NG::SKeyEvent& event)
{
  if (event.kind == NG::EKeyEventKind::kModifiersChanged)
    return;
  const bool down = event.kind == NG::EKeyEventKind::kKeyDown;
  const Private::CPlatformKeyEvent key(event);
  if (down && key.GetKeyCode() == Keys::kKeyEsc && IsCloseOnEscape())
  {
    Close();
    return;
  }
  // Return no view took clicks the default button.
  if (IButton* button = GetDefaultButtonManager().GetDefaultButton();
      down && key.GetKeyCode() == Keys::kKeyEnter && button != nullptr)
  {
    button->Click();
    return;
  }
  // The default keyboard target hands every key to the native window, and
  // an X11 window has no loop of its fields to walk on Tab: it is walked
  // here. A window's own target that takes Tab keeps its own order.
  if (&GetKeyboardTarget() == &m_keyboardTarget && key.GetKeyCode() == Keys::kKeyTab && MoveFocusOnTab(key, down))
    return;
  if (GetKeyboardTarget().HandlesKey(key))
  {
    down ? GetKeyboardTarget().OnKeyDown(key) : GetKeyboardTarget().OnKeyUp(key);
    return;
  }
  // A modal window's keys stay its own: the parent waits behind it (a
  // key equivalent there must not act while the dialog is up).
  if (IsInModalLoop())
    return;
  bool& guard = down ? m_forwardingKeyDown : m_forwardingKeyUp;
  auto* parent = dynamic_cast<CWindowBase*>(NU::GetWindowObject(GetParentWindow()));
  if (parent == nullptr || guard)
    return;
  const std::shared_ptr<bool> alive = GetAliveFlag();
  guard = true;
  parent->OnNativeKeyEvent(event);
  if (*alive)
    guard = false;
}

void CenterWindow(IWindow& window)
{
  NG::INativeWindow* native = window.GetNativeWindow();
  if (native == nullptr)
    return;
  const NG::SRect screen = NG::GetNativeGUI().GetPrimaryScreenFrame();
  NG::SRect frame = native->GetFrame();
  // A window larger than the screen keeps its top-left corner (its title
  // bar and menu) on the screen.
  frame.x = screen.x + std::max(0, (screen.width - frame.width) / 2);
  frame.y = screen.y + std::max(0, (screen.height - frame.height) / 2);
  native->SetFrame(frame);
}

// Kept on the screen: a window larger than its owner, or an owner near an
// edge, still shows its title bar.
void CenterWindowOn(IWindow& window, NG::INativeWindow* over)
{
  NG::INativeWindow* native = window.GetNativeWindow();
  if (over == nullptr || native == nullptr || over == native)
  {
    CenterWindow(window);
    return;
  }
  const NG::SRect screen = NG::GetNativeGUI().GetPrimaryScreenFrame();
  const NG::SRect owner = over->GetFrame();
  NG::SRect frame = native->GetFrame();
  frame.x = owner.x + (owner.width - frame.width) / 2;
  frame.y = owner.y + (owner.height - frame.height) / 2;
  frame.x = std::max(screen.x, std::min(frame.x, screen.x + screen.width - frame.width));
  frame.y = std::max(screen.y, std::min(frame.y, screen.y + screen.height - frame.height));
  native->SetFrame(frame);
}

// False, and nothing done, when the window has no tab stop that takes the
// focus: the key then goes on as any other.
bool CWindow::MoveFocusOnTab(const IKeyEvent& key, bool down)
{
  IWidget* content = GetContent();
  CTabFocusCycle cycle(CTabFocusCycle::FindTabStops(content != nullptr ? content->GetNativeView() : nullptr));
  if (!cycle.HandlesKey(key))
    return false;
  if (down)
    cycle.OnKeyDown(key);
  return true;
}

} // namespace Korva::GUI

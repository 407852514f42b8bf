/*
 * Wraps an X top-level window and keeps its frame, stacking, focus and modality in step with the
 * window manager and the toolkit client. The constructor creates the server window, writes its
 * desktop hints and puts a content view inside it. Requests go out through methods such as
 * SetFrame, Show and MakeKey, while the On... methods take in what the server reports; both sides
 * work on one stored frame, so OnConfigure filters out answers to requests already superseded.
 * Close is the one way out: it tears everything down in a fixed order and deletes the object.
 */
#include "Platform/X11/CX11Window.h"

#include "Platform/X11/CX11GUI.h"
#include "Platform/X11/CX11View.h"
#include "Platform/X11/X11Input.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace Korva::Platform::X11 {
using NativeGUI::SRect;

namespace {
// StructureNotifyMask brings the configure, map and destroy events. Pointer events are not
// selected on this window; GrabInput names its own mask for them.
constexpr long kWindowEvents = StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask | ExposureMask;
// Levels from this value up ask for the "above" state: 999 is stacked normally, 1000 is kept on
// top.
constexpr int kTopmostLevel = 1000;

// The desktop's decorations hint: none for windows without a title bar.
struct SMotifHints
{
  // The fields are longs because Xlib takes format 32 property data as an array of longs, even
  // where a long has 64 bits. The order is the layout of the property and must stay.
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long inputMode;
  unsigned long status;
};
} // namespace

CX11Window::CX11Window(CX11GUI& gui, const SRect& contentRect, uint32_t style) : m_gui(gui), m_style(style)
{
  Display* display = gui.GetDisplay();
  // X refuses a window of zero width or height, so each side is at least 1, here in units and
  // again below in pixels.
  m_frame = {contentRect.x, contentRect.y, std::max(1, contentRect.width), std::max(1, contentRect.height)};
  const double scale = gui.GetScale();
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0xECECEC;
  attributes.event_mask = kWindowEvents;
  attributes.colormap = DefaultColormap(display, gui.GetScreen());
  // Pop-ups bypass the window manager, which then neither places nor decorates them.
  attributes.override_redirect = (style & NativeGUI::kWindowPopUp) != 0 ? True : False;
  m_window = XCreateWindow(display, gui.GetRootWindow(), PixelsOfUnits(m_frame.x, scale),
                           PixelsOfUnits(m_frame.y, scale),
                           static_cast<unsigned>(std::max(1, PixelsOfUnits(m_frame.width, scale))),
                           static_cast<unsigned>(std::max(1, PixelsOfUnits(m_frame.height, scale))), 0,
                           gui.GetDepth(), InputOutput, gui.GetVisual(),
                           CWBackPixel | CWEventMask | CWColormap | CWOverrideRedirect, &attributes);
  // Known to the GUI by its id from here on; Close undoes it with Unregister.
  gui.Register(m_window, this);
  // The creation size counts as a request too, so that the first configure event can be matched
  // against it.
  AskForSize(std::max(1, PixelsOfUnits(m_frame.width, scale)), std::max(1, PixelsOfUnits(m_frame.height, scale)));

  Atom deleteWindow = gui.GetAtom("WM_DELETE_WINDOW");
  XSetWMProtocols(display, m_window, &deleteWindow, 1);
  const std::string& className = gui.GetWindowClassName();
  XClassHint classHint{const_cast<char*>("trellion"), const_cast<char*>(className.c_str())};
  XSetClassHint(display, m_window, &classHint);
  const long pid = getpid();
  XChangeProperty(display, m_window, gui.GetAtom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  WriteSizeHints();
  WriteWindowType();
  if ((style & NativeGUI::kWindowTitleBar) == 0)
  {
    // The 2 in flags marks only the decorations field as valid, and its 0 asks for none.
    const SMotifHints hints{2, 0, 0, 0, 0};
    const Atom motif = gui.GetAtom("_MOTIF_WM_HINTS");
    XChangeProperty(display, m_window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hints), 5);
  }
  SetTitle("");

  m_content = new CX11View(gui);
  m_content->SetOwningWindow(this);
  // Where no content widget covers it, the window shows its background.
  m_content->SetOpaque(false);
  // Attached directly, not through AddSubview, as the parent is a window and not a view. The
  // content view therefore has no superview and finds its window through the owning pointer set
  // above.
  XReparentWindow(display, m_content->GetXWindow(), m_window, 0, 0);
  m_content->SetFrame({0, 0, m_frame.width, m_frame.height});
  m_content->SetHidden(false);
}

// Releases nothing on the server: Close has already dealt with the content view and the X window
// when it deletes the object.
CX11Window::~CX11Window() = default;

// Fixed windows tell the desktop their one size; resizable ones only where
// they start.
void CX11Window::WriteSizeHints()
{
  const double scale = m_gui.GetScale();
  XSizeHints* hints = XAllocSizeHints();
  // The position is marked as the user's as well as the program's, because window managers often
  // ignore one that only the program chose.
  hints->flags = PPosition | USPosition | PSize;
  hints->x = PixelsOfUnits(m_frame.x, scale);
  hints->y = PixelsOfUnits(m_frame.y, scale);
  hints->width = std::max(1, PixelsOfUnits(m_frame.width, scale));
  hints->height = std::max(1, PixelsOfUnits(m_frame.height, scale));
  const bool resizable = (m_style & (NativeGUI::kWindowResizable | NativeGUI::kWindowMaximiseBox)) != 0;
  if (!resizable)
  {
    // Equal minimum and maximum sizes are how a window manager learns that the window cannot be
    // resized.
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = hints->width;
    hints->min_height = hints->max_height = hints->height;
  }
  XSetWMNormalHints(m_gui.GetDisplay(), m_window, hints);
  XFree(hints);
}

void CX11Window::WriteWindowType()
{
  // The first matching style wins: a window that is both pop-up and dialog gets the pop-up type. A
  // tool panel's type also depends on its title bar.
  const char* type = "_NET_WM_WINDOW_TYPE_NORMAL";
  if ((m_style & NativeGUI::kWindowPopUp) != 0)
    type = "_NET_WM_WINDOW_TYPE_POPUP_MENU";
  else if ((m_style & NativeGUI::kWindowToolPanel) != 0)
    type = (m_style & NativeGUI::kWindowTitleBar) != 0 ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_SPLASH";
  else if ((m_style & NativeGUI::kWindowDialog) != 0)
    type = "_NET_WM_WINDOW_TYPE_DIALOG";
  const Atom atom = m_gui.GetAtom(type);
  XChangeProperty(m_gui.GetDisplay(), m_window, m_gui.GetAtom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atom), 1);
}

// Written before the window is mapped; afterwards a desktop that honours
// the property follows it, one that does not keeps its own stacking.
void CX11Window::WriteState()
{
  // The whole list is written each time, so a state no longer held drops out. With neither state
  // set, the property becomes empty.
  std::vector<Atom> state;
  if (m_level >= kTopmostLevel)
    state.push_back(m_gui.GetAtom("_NET_WM_STATE_ABOVE"));
  if (m_modal)
    state.push_back(m_gui.GetAtom("_NET_WM_STATE_MODAL"));
  XChangeProperty(m_gui.GetDisplay(), m_window, m_gui.GetAtom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(state.data()), static_cast<int>(state.size()));
}

void CX11Window::ApplyFrame()
{
  const double scale = m_gui.GetScale();
  WriteSizeHints();
  // The serial of the XMoveResizeWindow below, since nothing in between sends a request.
  // OnConfigure drops events with an earlier serial, so a request must not be added between the
  // two.
  m_frameRequest = NextRequest(m_gui.GetDisplay());
  const int width = std::max(1, PixelsOfUnits(m_frame.width, scale));
  const int height = std::max(1, PixelsOfUnits(m_frame.height, scale));
  AskForSize(width, height);
  XMoveResizeWindow(m_gui.GetDisplay(), m_window, PixelsOfUnits(m_frame.x, scale), PixelsOfUnits(m_frame.y, scale),
                    static_cast<unsigned>(width), static_cast<unsigned>(height));
  m_content->SetFrame({0, 0, m_frame.width, m_frame.height});
}

// Remembers a requested size, oldest first, for IsStaleSize. Repeating the latest size adds
// nothing; a seventeenth entry pushes out the oldest.
void CX11Window::AskForSize(int width, int height)
{
  // Bounded: a desktop that never reports our sizes back costs nothing.
  constexpr size_t kKept = 16;
  const std::pair<int, int> size{width, height};
  if (!m_unansweredSizes.empty() && m_unansweredSizes.back() == size)
    return;
  if (m_unansweredSizes.size() == kKept)
    m_unansweredSizes.erase(m_unansweredSizes.begin());
  m_unansweredSizes.push_back(size);
}

// Tells whether a reported size answers an earlier request of ours that a later one replaced.
// After asking for 400x300 and then 500x300, a report of 400x300 is stale and the list stays;
// 500x300 is the awaited answer and clears it; 450x320 was not asked for, so it is the desktop's
// choice, which also clears it.
bool CX11Window::IsStaleSize(int width, int height)
{
  const std::pair<int, int> size{width, height};
  if (m_unansweredSizes.empty() || m_unansweredSizes.back() == size)
  {
    m_unansweredSizes.clear();
    return false;
  }
  if (std::find(m_unansweredSizes.begin(), m_unansweredSizes.end(), size) != m_unansweredSizes.end())
    return true;
  m_unansweredSizes.clear();
  return false;
}

void CX11Window::SetFrame(const SRect& frame)
{
  // Negative sizes become 0 in the stored frame, while ApplyFrame still asks the server for at
  // least 1 pixel.
  m_frame = {frame.x, frame.y, std::max(0, frame.width), std::max(0, frame.height)};
  ApplyFrame();
  // The client hears of it here, without waiting for the server. The configure event that follows
  // usually matches the stored frame, and OnConfigure then stays silent.
  if (m_client != nullptr)
    m_client->OnNativeWindowFrameChanged(*this);
}

void CX11Window::SetContentSize(const NativeGUI::SSize& size)
{
  SetFrame({m_frame.x, m_frame.y, size.width, size.height});
}

NativeGUI::INativeView& CX11Window::GetContentView()
{
  return *m_content;
}

// The desktop (or the user through it) moved or resized the window.
void CX11Window::OnConfigure(const XConfigureEvent& event)
{
  // Serials wrap: the signed difference tells which came first.
  if (static_cast<long>(event.serial - m_frameRequest) < 0)
    return;
  const double scale = m_gui.GetScale();
  int x = event.x;
  int y = event.y;
  // Reparenting desktops report positions inside their frame; ours are
  // screen positions.
  if (event.send_event == False)
  {
    Window child = 0;
    XTranslateCoordinates(m_gui.GetDisplay(), m_window, m_gui.GetRootWindow(), 0, 0, &x, &y, &child);
  }
  SRect frame{UnitsOfPixels(x, scale), UnitsOfPixels(y, scale), UnitsOfPixels(event.width, scale),
              UnitsOfPixels(event.height, scale)};
  // Only the size is disregarded; the position in the same event still counts.
  if (IsStaleSize(event.width, event.height))
  {
    frame.width = m_frame.width;
    frame.height = m_frame.height;
  }
  if (frame == m_frame)
    return;
  const bool resized = frame.width != m_frame.width || frame.height != m_frame.height;
  m_frame = frame;
  // A mere move leaves the content view alone, since its frame is relative to this window.
  if (resized)
    m_content->MoveByPlatform({0, 0, frame.width, frame.height});
  if (m_client != nullptr)
    m_client->OnNativeWindowFrameChanged(*this);
}

// Asked of the server, not of our frame: a window manager reparents the
// window into a frame of its own, and (for the north-west gravity we give)
// puts that frame's corner where the window was asked to stand, the window
// a title bar lower. Our frame holds the window's own corner.
NativeGUI::SPoint CX11Window::GetOuterOrigin() const
{
  if (m_destroyed || m_window == 0)
    return m_frame.Origin();
  Display* display = m_gui.GetDisplay();
  // The manager's frame is the ancestor that is a child of the root; an
  // unmanaged window is that child itself.
  const Window outer = m_gui.ChildOfRootAbove(m_window);
  if (outer == 0)
    return m_frame.Origin();
  // The position is relative to the parent, which for this ancestor is the root, so it is a screen
  // position.
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, outer, &attributes) == 0)
    return m_frame.Origin();
  const double scale = m_gui.GetScale();
  return {UnitsOfPixels(attributes.x, scale), UnitsOfPixels(attributes.y, scale)};
}

void CX11Window::SetTitle(const std::string& title)
{
  m_title = title;
  Display* display = m_gui.GetDisplay();
  // Desktops that know this property read the title as UTF-8; WM_NAME below serves the others.
  XChangeProperty(display, m_window, m_gui.GetAtom("_NET_WM_NAME"), m_gui.GetAtom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  XTextProperty text{};
  char* list[] = {const_cast<char*>(title.c_str())};
  // A positive result counts characters that could not be converted, and the text is still usable.
  // Only negative values are errors, with nothing to set or free.
  if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &text) >= Success)
  {
    XSetWMName(display, m_window, &text);
    XFree(text.value);
  }
}

void CX11Window::Show(bool show)
{
  // Any explicit call cancels the pending return with the host; OnHostWindowMapped relies on this
  // and sets the flag after its own call.
  m_hiddenWithHost = false;
  if (show == m_visible)
    return;
  m_visible = show;
  if (show)
  {
    WriteState();
    XMapRaised(m_gui.GetDisplay(), m_window);
  }
  else
  {
    if (IsKey())
      ResignKey();
    // Cleared at once, without waiting for the server's event, so that a MakeKey right after
    // hiding defers the focus instead of asking for it.
    m_mapped = false;
    if (!m_destroyed)
      XUnmapWindow(m_gui.GetDisplay(), m_window);
  }
  m_content->InvalidateAll();
}

// Without a window manager nothing iconifies the window: it stays.
void CX11Window::Minimize()
{
  if (m_window != 0 && m_visible)
    XIconifyWindow(m_gui.GetDisplay(), m_window, DefaultScreen(m_gui.GetDisplay()));
}

// Carries out the focus request that MakeKey put off while the window was unmapped.
void CX11Window::OnMapped()
{
  m_mapped = true;
  if (m_focusWhenMapped)
    RequestFocus();
}

// Call it only for a mapped window: the server answers XSetInputFocus on one that is not viewable
// with a BadMatch error.
void CX11Window::RequestFocus()
{
  m_focusWhenMapped = false;
  XRaiseWindow(m_gui.GetDisplay(), m_window);
  XSetInputFocus(m_gui.GetDisplay(), m_window, RevertToParent, CurrentTime);
}

// The window is key at once for the toolkit; the server follows when the
// window is mapped.
void CX11Window::MakeKey()
{
  if (m_mapped)
    RequestFocus();
  else
    m_focusWhenMapped = true;
  m_gui.MakeKeyWindow(this);
}

void CX11Window::ResignKey()
{
  if (IsKey())
    m_gui.MakeKeyWindow(nullptr);
}

bool CX11Window::IsKey() const
{
  return m_gui.GetKeyWindow() == this;
}

// Another client took the focus (or gave it back).
void CX11Window::OnFocus(bool in)
{
  // Losing the focus clears the key window only if that is still this one. MakeKey on another
  // window changes it at once, and the focus-out event arriving here later must not undo that.
  if (in)
    m_gui.MakeKeyWindow(this);
  else if (IsKey())
    m_gui.MakeKeyWindow(nullptr);
}

void CX11Window::SetAlpha(float alpha)
{
  m_alpha = std::clamp(alpha, 0.0f, 1.0f);
  const Atom opacity = m_gui.GetAtom("_NET_WM_WINDOW_OPACITY");
  if (m_alpha >= 1.0f)
  {
    // A missing property means fully opaque, so it is removed instead of written.
    XDeleteProperty(m_gui.GetDisplay(), m_window, opacity);
    return;
  }
  // Maps 0 to 1 onto the full 32-bit range: 0.5 gives 2147483647.5, rounded to 0x80000000.
  const unsigned long value = static_cast<unsigned long>(std::lround(static_cast<double>(m_alpha) * 0xFFFFFFFFu));
  XChangeProperty(m_gui.GetDisplay(), m_window, opacity, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

void CX11Window::SetLevel(int level)
{
  m_level = level;
  WriteState();
  // Raised directly as well, for desktops that do not act on the property.
  if (level >= kTopmostLevel && m_mapped)
    XRaiseWindow(m_gui.GetDisplay(), m_window);
}

void CX11Window::SetOwner(NativeGUI::INativeWindow* owner)
{
  m_owner = owner;
  // The hint names the owner's X window, so the owner's native handle must be a window id.
  if (owner != nullptr)
    XSetTransientForHint(m_gui.GetDisplay(), m_window, static_cast<Window>(owner->GetNativeHandle()));
  else
    XDeleteProperty(m_gui.GetDisplay(), m_window, m_gui.GetAtom("WM_TRANSIENT_FOR"));
}

// The host's top-level window is the ancestor of its view that the window
// manager manages (it carries WM_STATE); without a window manager, the
// ancestor whose parent is the root.
void CX11Window::SetForeignOwner(const NativeGUI::INativeView& foreign)
{
  Display* display = m_gui.GetDisplay();
  const Atom wmState = m_gui.GetAtom("WM_STATE");
  Window window = static_cast<Window>(foreign.GetNativeHandle());
  Window topLevel = 0;
  // Climbs from the foreign view towards the root, at most 64 steps, each costing round trips to
  // the server. A zero or root handle skips the loop and leaves the window without a host.
  for (int depth = 0; window != 0 && window != m_gui.GetRootWindow() && depth < 64; ++depth)
  {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A length of 0 asks only whether the property exists: its type comes back as None if it does
    // not.
    const bool managed = XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type, &format,
                                            &items, &after, &data) == Success &&
                         type != None;
    if (data != nullptr)
      XFree(data);
    // Recorded before the tests below, so that if no ancestor is managed or a query fails, the
    // last window reached is used.
    topLevel = window;
    if (managed)
      break;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
      break;
    if (children != nullptr)
      XFree(children);
    window = parent;
  }
  if (topLevel == 0)
    return;
  XSetTransientForHint(display, m_window, topLevel);
  // Our own selection on the host's window (each client has its own), for
  // its mapping and unmapping; it is a mask the adopted views use too.
  XSelectInput(display, topLevel, StructureNotifyMask);
  m_hostWindow = topLevel;
}

void CX11Window::OnHostWindowMapped(bool mapped)
{
  if (!mapped && m_visible)
  {
    Show(false);
    // Set after Show, which clears it. A window already hidden when the host goes away is not
    // marked, and so does not appear when the host returns.
    m_hiddenWithHost = true;
  }
  else if (mapped && m_hiddenWithHost)
    Show(true);
}

// Walks up the chain of owners, beginning with this window, so a window belongs to itself.
bool CX11Window::BelongsTo(const CX11Window& other) const
{
  for (const NativeGUI::INativeWindow* window = this; window != nullptr; window = window->GetOwner())
    if (window == &other)
      return true;
  return false;
}

void CX11Window::SetFocusedView(NativeGUI::INativeView* view)
{
  if (view == m_focusedView)
    return;
  auto* old = static_cast<CX11View*>(m_focusedView);
  // Stored before either view is notified, so a client asking during the notification finds the
  // new focus. The old view is told first.
  m_focusedView = view;
  if (old != nullptr)
    old->NotifyFocusChanged(false);
  if (view != nullptr)
    static_cast<CX11View*>(view)->NotifyFocusChanged(true);
}

// Drops the pointer without a focus notification, so that DispatchKey and SetFocusedView do not
// reach a view that is gone.
void CX11Window::ForgetView(const CX11View& view)
{
  if (m_focusedView == &view)
    m_focusedView = nullptr;
}

// The focused view's client has first claim; without such a view, or if it has no client, the key
// goes to the window's client.
void CX11Window::DispatchKey(const NativeGUI::SKeyEvent& event)
{
  auto* focused = static_cast<CX11View*>(m_focusedView);
  if (focused != nullptr && focused->GetClient() != nullptr)
    focused->GetClient()->OnNativeKey(*focused, event);
  else if (m_client != nullptr)
    m_client->OnNativeWindowKey(*this, event);
}

// A window already shown asks the desktop for the change (the property is
// the desktop's to write then): a modal dialog it knows as one gets the
// focus back when its parent is clicked.
void CX11Window::SetModal(bool modal)
{
  if (modal == m_modal)
    return;
  m_modal = modal;
  WriteState();
  // A hidden window gets by with the property, which is read on mapping; a pop-up is not managed,
  // so nobody would act on the message.
  if (!m_visible || m_destroyed || IsPopUp())
    return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = m_window;
  event.xclient.message_type = m_gui.GetAtom("_NET_WM_STATE");
  event.xclient.format = 32;
  // 1 adds the state and 0 removes it.
  event.xclient.data.l[0] = modal ? 1 : 0;
  event.xclient.data.l[1] = static_cast<long>(m_gui.GetAtom("_NET_WM_STATE_MODAL"));
  // Marks the request as coming from an ordinary application.
  event.xclient.data.l[3] = 1;
  // Sent to the root with these masks because that is where the window manager listens.
  XSendEvent(m_gui.GetDisplay(), m_gui.GetRootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

double CX11Window::GetBackingScaleFactor() const
{
  return m_gui.GetScale();
}

void CX11Window::OnCloseRequest()
{
  // The client may refuse by returning false; without a client the window closes.
  if (m_client != nullptr && !m_client->OnNativeWindowShouldClose(*this))
    return;
  Close();
}

void CX11Window::OnDestroyedByAnotherClient()
{
  // Must precede Close, which then skips the unmap and destroy calls on the dead id. The content
  // view forgets its ids first for the same reason. The object is deleted on return.
  m_destroyed = true;
  m_content->ForgetDestroyedWindows();
  Close();
}

void CX11Window::GrabInput(bool grab)
{
  Display* display = m_gui.GetDisplay();
  if (grab && !m_grabbed && m_content != nullptr)
  {
    const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    // The focused view gets the pointer events that fall outside our windows; with owner events
    // on, those inside them are reported as usual.
    auto* target = m_focusedView != nullptr ? static_cast<CX11View*>(m_focusedView) : m_content;
    // The grab can fail, for instance while the target is not viewable; the flag then stays false
    // and a later call tries again.
    m_grabbed = XGrabPointer(display, target->GetXWindow(), True, mask, GrabModeAsync, GrabModeAsync, None, None,
                             CurrentTime) == GrabSuccess;
    XGrabKeyboard(display, m_window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  }
  else if (!grab && m_grabbed)
  {
    XUngrabPointer(display, CurrentTime);
    XUngrabKeyboard(display, CurrentTime);
    m_grabbed = false;
  }
  XFlush(display);
}

void CX11Window::Close()
{
  // Ungrabbing and hiding come first, while the content view and window id still exist; hiding
  // also gives up the key status.
  GrabInput(false);
  Show(false);
  // The client is told while the object is still whole, then dropped so that the teardown below
  // cannot call it.
  if (m_client != nullptr)
    m_client->OnNativeWindowClosed(*this);
  m_client = nullptr;
  m_focusedView = nullptr;
  // Before XDestroyWindow, which would take the child windows along and leave the view with dead
  // ids.
  m_content->Destroy();
  m_content = nullptr;
  m_gui.ForgetWindow(*this);
  m_gui.Unregister(m_window);
  if (!m_destroyed)
    XDestroyWindow(m_gui.GetDisplay(), m_window);
  // Without the flush, the requests could wait in Xlib's buffer and the window stay on screen.
  XFlush(m_gui.GetDisplay());
  // Neither callers nor the methods that end in Close may touch the object after this.
  delete this;
}
} // namespace Korva::Platform::X11

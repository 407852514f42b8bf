#include "Platform/X11/CX11GUI.h"

#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/ModuleClassNames.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11Clipboard.h"
#include "Platform/X11/CX11Cursor.h"
#include "Platform/X11/CX11DragDrop.h"
#include "Platform/X11/CX11MessageBox.h"
#include "Platform/X11/CX11View.h"
#include "Platform/X11/X11ConnectionErrors.h"
#include "Platform/X11/CX11Window.h"
#include "Platform/X11/X11Input.h"

#include <X11/XKBlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Korva::Platform::X11 {
using NativeGUI::CRunLoop;
using NativeGUI::SMouseEvent;
using NativeGUI::SPoint;
using NativeGUI::SRect;

CX11GUI* CX11GUI::Open(const char* displayName, std::string& error)
{
  KORVA_ASSERT_GUI_THREAD("CX11GUI::Open");
  // The connection belongs to the thread that opens it.
  (void)NativeGUI::IsGUIThread();
  Display* display = XOpenDisplay(displayName);
  if (display == nullptr)
  {
    const char* name = displayName != nullptr ? displayName : std::getenv("DISPLAY");
    error = std::string("cannot connect to the X server \"") + (name != nullptr ? name : "") + "\"";
    return nullptr;
  }
  return new CX11GUI(display);
}

CX11GUI::CX11GUI(Display* display)
    : m_display(display), m_screen(DefaultScreen(display)), m_root(RootWindow(display, m_screen)),
      m_visual(DefaultVisual(display, m_screen)), m_depth(DefaultDepth(display, m_screen)),
      m_className(NativeGUI::MakeModuleClassName("Trellion"))
{
  KeepConnectionErrors(display);
  XrmInitialize();
  m_scale = ReadScale();
  m_dragDrop = std::make_unique<CX11DragDrop>(*this);
  m_clipboard = std::make_unique<CX11Clipboard>(*this);
  // The process's locale decides the input method; one the locale does
  // not support leaves the plain key translation.
  if (XSupportsLocale())
    OpenInputMethod();
  CRunLoop::GetMain().AddSource(*this);
}

// The locale's modifiers are the process's (a host's, when we are its
// guest): they are set only while the input method opens and put back as
// they were.
void CX11GUI::OpenInputMethod()
{
  const char* current = XSetLocaleModifiers(nullptr);
  const std::string previous = current != nullptr ? current : "";
  XSetLocaleModifiers("");
  m_inputMethod = XOpenIM(m_display, nullptr, nullptr, nullptr);
  // XMODIFIERS may name an input method server that is not running (ibus
  // stopped, another session's): Xlib's own, which composes dead keys by
  // the locale's Compose table, stands in.
  if (m_inputMethod == nullptr)
  {
    XSetLocaleModifiers("@im=none");
    m_inputMethod = XOpenIM(m_display, nullptr, nullptr, nullptr);
  }
  XSetLocaleModifiers(previous.c_str());
}

CX11GUI::~CX11GUI()
{
  CRunLoop::GetMain().RemoveSource(*this);
  if (m_heldClosesTimer != 0)
    CRunLoop::GetMain().RemoveTimer(m_heldClosesTimer);
  for (CX11Window* window : std::vector<CX11Window*>(m_windows))
    window->Close();
  m_dragDrop.reset();
  m_clipboard.reset();
  for (auto& [window, context] : m_inputContexts)
    XDestroyIC(context);
  m_inputContexts.clear();
  if (m_inputMethod != nullptr)
    XCloseIM(m_inputMethod);
  if (m_currentCursor != nullptr)
    m_currentCursor->Release();
  if (m_viewParking != 0)
    XDestroyWindow(m_display, m_viewParking);
  XCloseDisplay(m_display);
}

void CX11GUI::EndProcessOnConnectionLoss(void (*onLost)())
{
  KORVA_ASSERT_GUI_THREAD("CX11GUI::EndProcessOnConnectionLoss");
  m_onConnectionLost = onLost;
  // This connection's own; reached only when the process's I/O error
  // handler returns (Xlib's default ends the process itself), which the
  // program sets up.
  XSetIOErrorExitHandler(m_display, OnConnectionLost, this);
}

void CX11GUI::OnConnectionLost(Display* /*display*/, void* self)
{
  if (void (*onLost)() = static_cast<CX11GUI*>(self)->m_onConnectionLost; onLost != nullptr)
    onLost();
  std::fflush(nullptr);
  // No static destructor runs: threads the program did not stop may still
  // use what they would destroy.
  std::_Exit(1);
}

// GDK_SCALE (a whole factor) wins; else the desktop's Xft.dpi over 96.
double CX11GUI::ReadScale() const
{
  const char* resources = XResourceManagerString(m_display);
  XrmDatabase database = resources != nullptr ? XrmGetStringDatabase(resources) : nullptr;
  char* type = nullptr;
  XrmValue value{};
  std::string dpi;
  if (database != nullptr && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
    dpi.assign(value.addr, strnlen(value.addr, value.size));
  if (database != nullptr)
    XrmDestroyDatabase(database);
  return ScaleOfSettings(std::getenv("GDK_SCALE"), dpi.empty() ? nullptr : dpi.c_str());
}

Atom CX11GUI::GetAtom(const char* name)
{
  const auto found = m_atoms.find(name);
  if (found != m_atoms.end())
    return found->second;
  const Atom atom = XInternAtom(m_display, name, False);
  m_atoms.emplace(name, atom);
  return atom;
}

Window CX11GUI::GetViewParking()
{
  if (m_viewParking == 0)
  {
    XSetWindowAttributes attributes{};
    attributes.colormap = DefaultColormap(m_display, m_screen);
    attributes.override_redirect = True;
    m_viewParking = XCreateWindow(m_display, m_root, -1, -1, 1, 1, 0, m_depth, InputOutput, m_visual,
                                  CWColormap | CWOverrideRedirect, &attributes);
  }
  return m_viewParking;
}

NativeGUI::INativeView* CX11GUI::CreateView()
{
  return new CX11View(*this);
}

NativeGUI::INativeWindow* CX11GUI::CreateWindow(const SRect& contentRect, uint32_t style)
{
  auto* window = new CX11Window(*this, contentRect, style);
  m_windows.push_back(window);
  if (const Cursor shown = GetCurrentXCursor(); shown != None)
    XDefineCursor(m_display, window->GetXWindow(), shown);
  return window;
}

// The handle must name a window of the server; a wrong one (a host's
// mistake) gives null, not a view over nothing.
NativeGUI::INativeView* CX11GUI::AdoptForeignView(uintptr_t handle)
{
  const auto window = static_cast<Window>(handle);
  if (window == 0 || FindView(window) != nullptr || FindWindow(window) != nullptr)
    return nullptr;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(m_display, window, &attributes) == 0)
    return nullptr;
  return new CX11View(*this, window,
                      {0, 0, UnitsOfPixels(attributes.width, m_scale), UnitsOfPixels(attributes.height, m_scale)});
}

// X11 has no menus of its own: a menu is the in-memory list of items, which
// the toolkit's pop-up lists draw and track in windows of ours.
NativeGUI::INativeMenu* CX11GUI::CreateMenu()
{
  return NativeGUI::COffscreenGUI::GetInstance().CreateMenu();
}

NativeGUI::INativeCursor* CX11GUI::GetSystemCursor(int kind)
{
  const int known = kind >= 0 && kind <= 13 ? kind : 0;
  return CX11Cursor::Load(m_display, CX11Cursor::ThemeNameOfKind(known), known);
}

NativeGUI::INativeCursor* CX11GUI::LoadCursor(const char* name)
{
  return CX11Cursor::Load(m_display, name, -1);
}

// A cursor made by another back end (the off-screen one, which a plug-in's
// skin may have loaded its cursors from before its editor opened on the
// display) names no cursor of this server: the windows then show the
// default.
Cursor CX11GUI::GetCurrentXCursor() const
{
  const auto* cursor = dynamic_cast<const CX11Cursor*>(m_currentCursor);
  return cursor != nullptr ? cursor->GetXCursor() : None;
}

// Windows of ours show the current cursor; views inherit it from them.
void CX11GUI::SetCurrentCursor(NativeGUI::INativeCursor* cursor)
{
  if (cursor == m_currentCursor)
    return;
  if (cursor != nullptr)
    cursor->Retain();
  if (m_currentCursor != nullptr)
    m_currentCursor->Release();
  m_currentCursor = cursor;
  const Cursor shown = GetCurrentXCursor();
  for (CX11Window* window : m_windows)
    XDefineCursor(m_display, window->GetXWindow(), shown);
  for (const auto& [xWindow, view] : m_views)
    if (view->GetSuperview() != nullptr && view->GetSuperview()->IsForeign())
      XDefineCursor(m_display, xWindow, shown);
}

NativeGUI::INativeWindow* CX11GUI::GetKeyWindow()
{
  return m_keyWindow;
}

void CX11GUI::MakeKeyWindow(CX11Window* window)
{
  if (window == m_keyWindow)
    return;
  CX11Window* old = m_keyWindow;
  m_keyWindow = window;
  if (old != nullptr && old->GetClient() != nullptr)
    old->GetClient()->OnNativeWindowKeyChanged(*old, false);
  if (window != nullptr && window->GetClient() != nullptr)
    window->GetClient()->OnNativeWindowKeyChanged(*window, true);
}

SRect CX11GUI::GetPrimaryScreenFrame()
{
  int count = 0;
  XineramaScreenInfo* screens = XineramaIsActive(m_display) ? XineramaQueryScreens(m_display, &count) : nullptr;
  SRect pixels{0, 0, DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
  if (screens != nullptr && count > 0)
    pixels = {screens[0].x_org, screens[0].y_org, screens[0].width, screens[0].height};
  if (screens != nullptr)
    XFree(screens);
  return {UnitsOfPixels(pixels.x, m_scale), UnitsOfPixels(pixels.y, m_scale), UnitsOfPixels(pixels.width, m_scale),
          UnitsOfPixels(pixels.height, m_scale)};
}

SPoint CX11GUI::GetMouseScreenPosition()
{
  Window root = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned int mask = 0;
  XQueryPointer(m_display, m_root, &root, &child, &rootX, &rootY, &x, &y, &mask);
  return {UnitsOfPixels(rootX, m_scale), UnitsOfPixels(rootY, m_scale)};
}

bool CX11GUI::IsMouseButtonDown(int button)
{
  Window root = 0;
  Window child = 0;
  int coordinates[4] = {};
  unsigned int mask = 0;
  XQueryPointer(m_display, m_root, &root, &child, &coordinates[0], &coordinates[1], &coordinates[2], &coordinates[3],
                &mask);
  const int bit = ((button % 32) + 32) % 32;
  return (ButtonsOfState(mask) & (1u << bit)) != 0;
}

// The physical keys, as the keyboard has them now: Alt either side, Shift
// either side, the left Super key only (the toolkit's Cmd), Control either side.
bool CX11GUI::IsModifierKeyDown(int modifier)
{
  static constexpr KeySym kKeys[4][2] = {
      {XK_Alt_L, XK_Alt_R}, {XK_Shift_L, XK_Shift_R}, {XK_Super_L, NoSymbol}, {XK_Control_L, XK_Control_R}};
  if (modifier < 0 || modifier > 3)
    return false;
  char keys[32] = {};
  XQueryKeymap(m_display, keys);
  for (const KeySym keysym : kKeys[modifier])
  {
    if (keysym == NoSymbol)
      continue;
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0)
      return true;
  }
  return false;
}

// The colours of a light desktop theme.
uint32_t CX11GUI::GetSystemColor(int index)
{
  static constexpr uint32_t kColours[4] = {0x000000, 0xFFFFFF, 0xECECEC, 0xFFFFFF};
  return index >= 0 && index <= 3 ? kColours[index] : 0;
}

void CX11GUI::ShowAlert(const char* message, const char* title, NativeGUI::EAlertStyle style,
                        NativeGUI::INativeWindow* owner)
{
  NativeGUI::SMessageBox box;
  box.message = message;
  box.title = title;
  box.owner = owner;
  box.type = style == NativeGUI::EAlertStyle::kCritical ? 2 : style == NativeGUI::EAlertStyle::kWarning ? 3 : 1;
  (void)ShowMessageBox(box);
}

int CX11GUI::ShowMessageBox(const NativeGUI::SMessageBox& box)
{
  CX11MessageBox messageBox(*this, box);
  return messageBox.Run();
}

void CX11GUI::ExportClipboard()
{
  m_clipboard->Export();
}

void CX11GUI::ImportClipboard()
{
  m_clipboard->Import();
}

void CX11GUI::RunModal(NativeGUI::INativeWindow& window)
{
  NameModalParent(static_cast<CX11Window&>(window));
  m_modalStack.push_back(&window);
  window.SetModal(true);
  const auto running = [&] {
    return std::find(m_modalStack.begin(), m_modalStack.end(), &window) != m_modalStack.end();
  };
  CRunLoop::GetMain().RunWhile(NativeGUI::kRunLoopModalPanelMode, running);
  // A Stop of the loop (the application quitting) ends the session too.
  if (running())
    StopModal(window);
}

void CX11GUI::StopModal(NativeGUI::INativeWindow& window)
{
  const auto found = std::find(m_modalStack.begin(), m_modalStack.end(), &window);
  if (found == m_modalStack.end())
    return;
  m_modalStack.erase(found);
  window.SetModal(false);
  CRunLoop::GetMain().Wake();
}

// A host's window that windows of ours belong to came or went.
void CX11GUI::OnHostWindowMapped(Window host, bool mapped)
{
  for (CX11Window* window : std::vector<CX11Window*>(m_windows))
    if (window->GetHostWindow() == host && std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end())
      window->OnHostWindowMapped(mapped);
}

bool CX11GUI::AcceptsInput(const CX11Window* window) const
{
  if (m_modalStack.empty() || window == nullptr)
    return true;
  const auto* modal = static_cast<const CX11Window*>(m_modalStack.back());
  return window->BelongsTo(*modal);
}

CX11Window* CX11GUI::ParentCandidate(CX11Window* candidate, const CX11Window* dialog) const
{
  if (candidate == nullptr || candidate->IsPopUp() || !candidate->IsVisible() ||
      (dialog != nullptr && candidate->BelongsTo(*dialog)))
    return nullptr;
  return std::find(m_windows.begin(), m_windows.end(), candidate) != m_windows.end() ? candidate : nullptr;
}

const NativeGUI::INativeView* CX11GUI::EmbedderOf(Window view) const
{
  const NativeGUI::INativeView* embedder = FindView(view);
  while (embedder != nullptr && !embedder->IsForeign())
    embedder = embedder->GetSuperview();
  return embedder;
}

void CX11GUI::FindModalParent(const CX11Window* dialog, CX11Window*& parent,
                              const NativeGUI::INativeView*& embedder) const
{
  parent = nullptr;
  embedder = nullptr;
  for (auto modal = m_modalStack.rbegin(); modal != m_modalStack.rend() && parent == nullptr; ++modal)
    parent = ParentCandidate(static_cast<CX11Window*>(*modal), dialog);
  if (parent == nullptr && m_lastInputWindow != 0)
  {
    parent = ParentCandidate(FindWindow(m_lastInputWindow), dialog);
    embedder = EmbedderOf(m_lastInputWindow);
  }
  if (parent == nullptr && embedder == nullptr)
    parent = ParentCandidate(m_keyWindow, dialog);
  for (size_t i = 0; i < m_windows.size() && parent == nullptr && embedder == nullptr; ++i)
    if ((m_windows[i]->GetStyle() & NativeGUI::kWindowTitleBar) != 0 && !m_windows[i]->IsModal())
      parent = ParentCandidate(m_windows[i], dialog);
  for (auto view = m_views.begin(); view != m_views.end() && parent == nullptr && embedder == nullptr; ++view)
    if (!view->second->IsForeign() && !view->second->IsHiddenOrHasHiddenAncestor())
      embedder = EmbedderOf(view->first);
}

void CX11GUI::NameModalParent(CX11Window& window)
{
  if (window.IsPopUp() || window.HasParent())
    return;
  CX11Window* parent = nullptr;
  const NativeGUI::INativeView* embedder = nullptr;
  FindModalParent(&window, parent, embedder);
  if (parent != nullptr)
    window.SetOwner(parent);
  else if (embedder != nullptr)
    window.SetForeignOwner(*embedder);
  XFlush(m_display);
}

uintptr_t CX11GUI::GetDialogOwnerHandle()
{
  CX11Window* parent = nullptr;
  const NativeGUI::INativeView* embedder = nullptr;
  FindModalParent(nullptr, parent, embedder);
  if (parent != nullptr)
    return parent->GetXWindow();
  return embedder != nullptr ? embedder->GetNativeHandle() : 0;
}

void CX11GUI::NoteUserInput(Window window)
{
  if (const Window topLevel = TopLevelOf(window); topLevel != 0)
  {
    const CX11Window* found = FindWindow(topLevel);
    if (found != nullptr && !found->IsPopUp())
      m_lastInputWindow = topLevel;
  }
  else if (EmbedderOf(window) != nullptr)
    m_lastInputWindow = window;
}

std::vector<NativeGUI::INativeWindow*> CX11GUI::SessionsBlocking(const CX11Window& window) const
{
  std::vector<NativeGUI::INativeWindow*> sessions;
  for (auto modal = m_modalStack.rbegin(); modal != m_modalStack.rend(); ++modal)
  {
    if (window.BelongsTo(*static_cast<const CX11Window*>(*modal)))
      break;
    sessions.push_back(*modal);
  }
  return sessions;
}

CX11Window* CX11GUI::InnermostPopUp() const
{
  auto* innermost = m_modalStack.empty() ? nullptr : static_cast<CX11Window*>(m_modalStack.back());
  return innermost != nullptr && innermost->IsPopUp() ? innermost : nullptr;
}

bool CX11GUI::IsOutside(const CX11Window* window, const CX11Window& popUp)
{
  return window == nullptr || !window->BelongsTo(popUp);
}

void CX11GUI::DismissPopUps()
{
  while (CX11Window* popUp = InnermostPopUp())
    StopModal(*popUp);
}

Window CX11GUI::ChildOfRootAbove(Window window) const
{
  for (int depth = 0; window != 0 && depth < 64; ++depth)
  {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, window, &root, &parent, &children, &count) == 0)
      return 0;
    if (children != nullptr)
      XFree(children);
    if (parent == root)
      return window;
    window = parent;
  }
  return 0;
}

// A host's window that holds a view of ours is the program the user works
// in, as far as our menus go: a host that takes the focus back to its own
// window while our menu is open keeps the menu (its grab still brings us
// the keys).
bool CX11GUI::IsOursOrOurHosts(Window focus) const
{
  if (focus == None || focus == PointerRoot)
    return false;
  if (FindWindow(focus) != nullptr || FindView(focus) != nullptr)
    return true;
  const Window topLevel = ChildOfRootAbove(focus);
  for (const auto& [xWindow, view] : m_views)
    if (view->IsForeign() && topLevel != 0 && ChildOfRootAbove(xWindow) == topLevel)
      return true;
  return false;
}

// The focus moving to another window of ours (a desktop that gives the
// main window the focus back while its menu is open) keeps the pop-up,
// whose keys then come from that window; the focus moving to another
// program, or to none, ends it as a click there would.
void CX11GUI::OnFocusLeft()
{
  if (InnermostPopUp() == nullptr)
    return;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(m_display, &focus, &revert);
  if (!IsOursOrOurHosts(focus))
    DismissPopUps();
}

// A close request behind a modal session is the user's (or the session
// manager's) answer to it: a pop-up menu is dismissed and a dialog
// cancelled, as Escape would, since a program that ignores its close box
// until an alert is answered cannot be quit by a logout. The request waits
// until the loops that ran the sessions have got back (the default mode),
// so the window never closes under their code still on the stack.
void CX11GUI::OnCloseRequest(CX11Window& window)
{
  if (AcceptsInput(&window))
  {
    window.OnCloseRequest();
    return;
  }
  const std::vector<NativeGUI::INativeWindow*> sessions = SessionsBlocking(window);
  if (sessions.empty())
    return;
  for (NativeGUI::INativeWindow* session : sessions)
    StopModal(*session);
  if (std::find(m_heldCloses.begin(), m_heldCloses.end(), window.GetXWindow()) == m_heldCloses.end())
    m_heldCloses.push_back(window.GetXWindow());
  if (m_heldClosesTimer != 0)
    return;
  m_heldClosesTimer = CRunLoop::GetMain().AddTimer(
      [this] {
        m_heldClosesTimer = 0;
        std::vector<Window> held;
        held.swap(m_heldCloses);
        // Looked up again: a window may have gone in between.
        for (const Window id : held)
          if (CX11Window* closing = FindWindow(id); closing != nullptr && AcceptsInput(closing))
            closing->OnCloseRequest();
      },
      CRunLoop::NowMs(), 0, NativeGUI::kRunLoopDefaultMode);
}

void CX11GUI::Register(Window window, CX11View* view)
{
  m_views[window] = view;
}

void CX11GUI::Register(Window window, CX11Window* topLevel)
{
  m_topLevels[window] = topLevel;
  m_dragDrop->MakeAware(window);
}

void CX11GUI::Unregister(Window window)
{
  m_views.erase(window);
  m_topLevels.erase(window);
  if (const auto context = m_inputContexts.find(window); context != m_inputContexts.end())
  {
    XDestroyIC(context->second);
    m_inputContexts.erase(context);
  }
}

XIC CX11GUI::InputContextOf(Window topLevel)
{
  if (m_inputMethod == nullptr || topLevel == 0)
    return nullptr;
  if (const auto found = m_inputContexts.find(topLevel); found != m_inputContexts.end())
    return found->second;
  XIC context = XCreateIC(m_inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                          topLevel, XNFocusWindow, topLevel, nullptr);
  if (context != nullptr)
  {
    m_inputContexts[topLevel] = context;
    XSetICFocus(context);
  }
  return context;
}

// A view in a host's window has the keys itself (a click gives it the
// focus): the context is its own.
Window CX11GUI::InputWindowOf(Window window) const
{
  if (const Window topLevel = TopLevelOf(window); topLevel != 0)
    return topLevel;
  const CX11View* view = FindView(window);
  return view != nullptr && !view->IsForeign() ? window : 0;
}

Window CX11GUI::TopLevelOf(Window window) const
{
  if (FindWindow(window) != nullptr)
    return window;
  const CX11View* view = FindView(window);
  const auto* topLevel = view != nullptr ? static_cast<CX11Window*>(view->GetWindow()) : nullptr;
  return topLevel != nullptr ? topLevel->GetXWindow() : 0;
}

CX11View* CX11GUI::FindView(Window window) const
{
  const auto found = m_views.find(window);
  return found != m_views.end() ? found->second : nullptr;
}

CX11Window* CX11GUI::FindWindow(Window window) const
{
  const auto found = m_topLevels.find(window);
  return found != m_topLevels.end() ? found->second : nullptr;
}

void CX11GUI::ForgetWindow(CX11Window& window)
{
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), &window), m_windows.end());
  if (m_keyWindow == &window)
    MakeKeyWindow(nullptr);
  StopModal(window);
  for (CX11Window* other : m_windows)
    if (other->GetOwner() == &window)
      other->SetOwner(nullptr);
}

void CX11GUI::ScheduleDisplay(CX11View& view)
{
  if (std::find(m_displayQueue.begin(), m_displayQueue.end(), &view) == m_displayQueue.end())
    m_displayQueue.push_back(&view);
  if (!CRunLoop::GetMain().IsCurrent())
    CRunLoop::GetMain().Wake();
}

void CX11GUI::ForgetView(CX11View& view)
{
  m_dragDrop->ForgetView(view);
  m_displayQueue.erase(std::remove(m_displayQueue.begin(), m_displayQueue.end(), &view), m_displayQueue.end());
}

// Superviews first, so that views that show their pixels see them drawn.
void CX11GUI::DisplayPending()
{
  if (m_inDisplay)
    return;
  m_inDisplay = true;
  for (int pass = 0; pass < 4 && !m_displayQueue.empty(); ++pass)
  {
    std::vector<CX11View*> queue;
    queue.swap(m_displayQueue);
    const auto depth = [](const CX11View* view) {
      int levels = 0;
      for (const NativeGUI::INativeView* up = view->GetSuperview(); up != nullptr; up = up->GetSuperview())
        ++levels;
      return levels;
    };
    std::stable_sort(queue.begin(), queue.end(),
                     [&](const CX11View* a, const CX11View* b) { return depth(a) < depth(b); });
    for (CX11View* view : queue)
      view->Display();
  }
  m_inDisplay = false;
  XFlush(m_display);
}

int CX11GUI::GetFileDescriptor() const
{
  return ConnectionNumber(m_display);
}

bool CX11GUI::HasPendingInput()
{
  return XEventsQueued(m_display, QueuedAlready) > 0;
}

void CX11GUI::DispatchInput()
{
  while (XPending(m_display) > 0)
  {
    XEvent event{};
    XNextEvent(m_display, &event);
    Dispatch(event);
  }
}

void CX11GUI::BeforeWaiting()
{
  DisplayPending();
  XFlush(m_display);
}

void CX11GUI::Sync()
{
  XSync(m_display, False);
  DispatchInput();
  DisplayPending();
  XSync(m_display, False);
  DispatchInput();
}

void CX11GUI::Dispatch(XEvent& event)
{
  if (event.type == ButtonPress || event.type == ButtonRelease || event.type == MotionNotify)
    m_lastEventTime = event.xbutton.time;
  if (m_dragDrop->HandleEvent(event) || m_clipboard->HandleEvent(event))
    return;
  // The input method takes the keys of a compose sequence until it is
  // complete (the context's filter belongs to the top-level window).
  if ((event.type == KeyPress || event.type == KeyRelease) && m_inputMethod != nullptr)
  {
    const Window input = InputWindowOf(event.xkey.window);
    if (InputContextOf(input) != nullptr && XFilterEvent(&event, input))
      return;
  }
  switch (event.type)
  {
  case Expose:
    if (CX11View* view = FindView(event.xexpose.window); view != nullptr)
      view->OnExpose(event.xexpose);
    break;
  case ConfigureNotify:
    if (CX11Window* window = FindWindow(event.xconfigure.window); window != nullptr)
      window->OnConfigure(event.xconfigure);
    else if (CX11View* view = FindView(event.xconfigure.window); view != nullptr)
      view->OnConfigure(event.xconfigure);
    break;
  case MapNotify:
    if (CX11Window* window = FindWindow(event.xmap.window); window != nullptr)
      window->OnMapped();
    else
      OnHostWindowMapped(event.xmap.window, true);
    break;
  case UnmapNotify:
    if (FindWindow(event.xunmap.window) == nullptr)
      OnHostWindowMapped(event.xunmap.window, false);
    break;
  case DestroyNotify:
    // Our own windows are forgotten before we destroy them: a top-level
    // window still known here was destroyed by another client.
    if (event.xdestroywindow.event != event.xdestroywindow.window)
      break;
    if (CX11Window* window = FindWindow(event.xdestroywindow.window); window != nullptr)
      window->OnDestroyedByAnotherClient();
    else if (CX11View* view = FindView(event.xdestroywindow.window); view != nullptr && view->IsForeign())
      view->OnForeignDestroyed();
    break;
  case ClientMessage:
    if (CX11Window* window = FindWindow(event.xclient.window);
        window != nullptr && event.xclient.message_type == GetAtom("WM_PROTOCOLS") &&
        static_cast<Atom>(event.xclient.data.l[0]) == GetAtom("WM_DELETE_WINDOW"))
      OnCloseRequest(*window);
    break;
  case FocusIn:
  case FocusOut:
    if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab || event.xfocus.detail == NotifyPointer)
      break;
    // A window of ours already gone (a pop-up closed just before the next
    // opened) says nothing of where the focus is now.
    if (event.type == FocusOut && event.xfocus.detail != NotifyInferior &&
        (FindWindow(event.xfocus.window) != nullptr || FindView(event.xfocus.window) != nullptr))
      OnFocusLeft();
    if (CX11Window* window = FindWindow(event.xfocus.window); window != nullptr)
      window->OnFocus(event.type == FocusIn);
    else if (CX11View* view = FindView(event.xfocus.window); view != nullptr && view->GetWindow() == nullptr)
      view->NotifyFocusChanged(event.type == FocusIn);
    break;
  case ButtonPress:
  case ButtonRelease:
  case MotionNotify:
    m_lastEventTime = event.xbutton.time;
    if (event.type == ButtonPress)
      NoteUserInput(event.xbutton.window);
    if (CX11View* view = FindView(event.xany.window); view != nullptr)
      DispatchPointer(event, *view);
    break;
  case EnterNotify:
  case LeaveNotify:
    if (CX11View* view = FindView(event.xcrossing.window); view != nullptr)
      DispatchCrossing(event, *view);
    break;
  case KeyPress:
  case KeyRelease:
    m_lastEventTime = event.xkey.time;
    if (event.type == KeyPress)
      NoteUserInput(event.xkey.window);
    DispatchKey(event);
    break;
  default:
    break;
  }
}

void CX11GUI::DispatchPointer(XEvent& event, CX11View& view)
{
  const auto* window = static_cast<CX11Window*>(view.GetWindow());
  // The pop-up's grab hands a press on another window of ours (or on our
  // view in a host's window) to that window, not to the pop-up: the press
  // ends the pop-up, as one outside the program does, and goes no further.
  // The wheel there changes nothing.
  if (const CX11Window* popUp = InnermostPopUp(); popUp != nullptr && IsOutside(window, *popUp))
  {
    bool horizontal = false;
    if (event.type == ButtonPress && WheelStepOfXButton(event.xbutton.button, horizontal) == 0)
      DismissPopUps();
    return;
  }
  if (!AcceptsInput(window))
    return;
  // Of a burst of motion only the latest position matters.
  if (event.type == MotionNotify)
    while (XCheckTypedWindowEvent(m_display, event.xmotion.window, MotionNotify, &event))
    {
    }
  SMouseEvent mouse;
  mouse.modifiers = ModifiersOfState(event.xbutton.state);
  mouse.buttonsDown = ButtonsOfState(event.xbutton.state);
  mouse.position = {UnitsOfPixels(event.xbutton.x, m_scale), UnitsOfPixels(event.xbutton.y, m_scale)};
  mouse.timestampMs = static_cast<double>(event.xbutton.time);
  if (event.type == MotionNotify)
    mouse.kind = NativeGUI::EMouseEventKind::kMove;
  else
  {
    bool horizontal = false;
    const int step = WheelStepOfXButton(event.xbutton.button, horizontal);
    if (step != 0)
    {
      if (event.type == ButtonRelease)
        return;
      mouse.kind = NativeGUI::EMouseEventKind::kWheel;
      mouse.wheelDelta = step;
      if (horizontal)
        mouse.modifiers |= NativeGUI::ModifierBit(1);
    }
    else
    {
      const int button = ButtonIndexOfXButton(event.xbutton.button);
      if (button < 0)
        return;
      mouse.button = button;
      if (event.type == ButtonPress)
      {
        mouse.kind = NativeGUI::EMouseEventKind::kButtonDown;
        mouse.buttonsDown |= NativeGUI::ButtonBit(button);
        mouse.clickCount = m_clicks.Press(button, mouse.timestampMs, event.xbutton.x_root, event.xbutton.y_root);
        m_lastClickCount = mouse.clickCount;
        // A view in a host's window asks for the keys when clicked.
        if (view.GetWindow() == nullptr)
          XSetInputFocus(m_display, view.GetXWindow(), RevertToParent, event.xbutton.time);
      }
      else
      {
        mouse.kind = NativeGUI::EMouseEventKind::kButtonUp;
        mouse.buttonsDown &= ~NativeGUI::ButtonBit(button);
        mouse.clickCount = m_lastClickCount;
      }
    }
  }
  if (view.GetClient() != nullptr)
    view.GetClient()->OnNativeMouse(view, mouse);
}

void CX11GUI::DispatchCrossing(XEvent& event, CX11View& view)
{
  if (!AcceptsInput(static_cast<CX11Window*>(view.GetWindow())))
    return;
  SMouseEvent mouse;
  mouse.kind = event.type == EnterNotify ? NativeGUI::EMouseEventKind::kEnter : NativeGUI::EMouseEventKind::kLeave;
  mouse.modifiers = ModifiersOfState(event.xcrossing.state);
  mouse.buttonsDown = ButtonsOfState(event.xcrossing.state);
  mouse.position = {UnitsOfPixels(event.xcrossing.x, m_scale), UnitsOfPixels(event.xcrossing.y, m_scale)};
  mouse.timestampMs = static_cast<double>(event.xcrossing.time);
  if (view.GetClient() != nullptr)
    view.GetClient()->OnNativeMouse(view, mouse);
}

// A held key repeats as release and press at the same time; the toolkit
// sees the presses only.
bool CX11GUI::IsAutoRepeatRelease(const XEvent& event)
{
  if (event.type != KeyRelease || XEventsQueued(m_display, QueuedAfterReading) == 0)
    return false;
  XEvent next{};
  XPeekEvent(m_display, &next);
  return next.type == KeyPress && next.xkey.time == event.xkey.time && next.xkey.keycode == event.xkey.keycode;
}

// A window acts on the keys pressed while it has the focus: the release of
// Return that closed an alert on its press comes to the window opened next
// (a file chooser, whose name field takes Return on its release), which
// must not take it for a Return of its own.
bool CX11GUI::IsPressOrReleaseOfAPressSeen(const XKeyEvent& event, Window target)
{
  if (event.type == KeyPress)
  {
    m_keyPressTargets[event.keycode] = target;
    return true;
  }
  const auto pressed = m_keyPressTargets.find(event.keycode);
  if (pressed == m_keyPressTargets.end())
    return false;
  const bool seen = pressed->second == target;
  m_keyPressTargets.erase(pressed);
  return seen;
}

KeySym CX11GUI::LatinKeysymOfKey(unsigned int keycode, bool shifted)
{
  const int level = shifted ? 1 : 0;
  for (int group = 0; group < XkbNumKbdGroups; ++group)
    if (const KeySym keysym = XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(keycode), group, level);
        IsLatinKeysym(keysym))
      return keysym;
  // Asked of the server each time: it is rare (a shortcut under a layout
  // without Latin letters) and the names follow a keyboard changed since.
  XkbDescPtr keyboard = XkbGetMap(m_display, 0, XkbUseCoreKbd);
  if (keyboard == nullptr)
    return NoSymbol;
  KeySym keysym = NoSymbol;
  if (XkbGetNames(m_display, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr &&
      keyboard->names->keys != nullptr && keycode >= keyboard->min_key_code && keycode <= keyboard->max_key_code)
    keysym = UsKeysymOfKeyName(keyboard->names->keys[keycode].name, shifted);
  XkbFreeKeyboard(keyboard, 0, True);
  return keysym;
}

void CX11GUI::DispatchKey(XEvent& event)
{
  if (IsAutoRepeatRelease(event))
    return;
  CX11Window* window = FindWindow(event.xkey.window);
  CX11View* view = window == nullptr ? FindView(event.xkey.window) : nullptr;
  if (view != nullptr)
    window = static_cast<CX11Window*>(view->GetWindow());
  if (window == nullptr && view == nullptr)
    return;
  // An open pop-up takes the keys wherever the desktop put the focus among
  // our windows (its grab gives them to the focused one of ours): Escape
  // and the arrows still reach the menu.
  if (CX11Window* popUp = InnermostPopUp(); popUp != nullptr && IsOutside(window, *popUp))
  {
    window = popUp;
    view = nullptr;
  }
  else if (!AcceptsInput(window))
    return;
  if (!IsPressOrReleaseOfAPressSeen(event.xkey, window != nullptr ? window->GetXWindow() : view->GetXWindow()))
    return;
  char buffer[64] = {};
  KeySym typed = NoSymbol;
  std::string composed;
  XIC context = event.type == KeyPress ? InputContextOf(InputWindowOf(event.xkey.window)) : nullptr;
  if (context != nullptr)
  {
    Status status = 0;
    const int length = Xutf8LookupString(context, &event.xkey, buffer, sizeof(buffer) - 1, &typed, &status);
    if ((status == XLookupChars || status == XLookupBoth) && length > 0)
      composed.assign(buffer, static_cast<size_t>(length));
    if (status != XLookupKeySym && status != XLookupBoth)
      typed = NoSymbol;
  }
  else
    XLookupString(&event.xkey, buffer, sizeof(buffer), &typed, nullptr);
  const KeySym plain = XLookupKeysym(&event.xkey, 0);
  NativeGUI::SKeyEvent key;
  key.timestampMs = static_cast<double>(event.xkey.time);
  key.modifiers = ModifiersOfState(event.xkey.state);
  const bool pressed = event.type == KeyPress;
  if (const uint32_t modifier = ModifierOfKeysym(plain); modifier != 0)
  {
    // The state holds the modifiers before the event.
    key.kind = NativeGUI::EKeyEventKind::kModifiersChanged;
    key.modifiers = pressed ? key.modifiers | modifier : key.modifiers & ~modifier;
    key.keyCode = VirtualKeyOfKeysym(plain);
  }
  else
  {
    key.kind = pressed ? NativeGUI::EKeyEventKind::kKeyDown : NativeGUI::EKeyEventKind::kKeyUp;
    // A keypad key is what NumLock (or Shift) made of it: its digit, not
    // the arrow or Home on its first level.
    const KeySym named = IsKeypadKey(typed) ? typed : plain;
    key.keyCode = VirtualKeyOfKeysym(named);
    key.lineKey = LineKeyOfKeysym(named);
    // What the input method composed wins; printable text only (the
    // translation of keysyms names the control keys' characters).
    const bool printable = !composed.empty() && static_cast<unsigned char>(composed[0]) >= 0x20 && composed[0] != 0x7F;
    key.characters = printable ? composed : TextOfKeysym(typed != NoSymbol ? typed : plain);
    // With Ctrl or Super held the key is a shortcut, named by its Latin
    // letter as in every other X program: Ctrl+Z under a Russian layout
    // types no "z" but must still undo.
    constexpr uint32_t kShortcutModifiers = NativeGUI::ModifierBit(2) | NativeGUI::ModifierBit(3);
    if ((key.modifiers & kShortcutModifiers) != 0 && !key.characters.empty() &&
        static_cast<unsigned char>(key.characters[0]) >= 0x80)
      if (const KeySym latin = LatinKeysymOfKey(event.xkey.keycode, (event.xkey.state & ShiftMask) != 0);
          latin != NoSymbol)
        key.characters = TextOfKeysym(latin);
  }
  if (window != nullptr)
  {
    window->DispatchKey(key);
    return;
  }
  // A view in a host's window: the nearest view with a client takes it.
  const XKeyEvent* outer = m_dispatchedKey;
  m_dispatchedKey = &event.xkey;
  for (NativeGUI::INativeView* target = view; target != nullptr; target = target->GetSuperview())
    if (target->GetClient() != nullptr)
    {
      target->GetClient()->OnNativeKey(*target, key);
      break;
    }
  m_dispatchedKey = outer;
}

void CX11GUI::PassKeyToEmbedder(const CX11View& view)
{
  if (m_dispatchedKey == nullptr || m_dispatchedKey->send_event)
    return;
  const NativeGUI::INativeView* embedder = view.GetSuperview();
  while (embedder != nullptr && !embedder->IsForeign())
    embedder = embedder->GetSuperview();
  if (embedder == nullptr)
    return;
  XEvent passed{};
  passed.xkey = *m_dispatchedKey;
  passed.xkey.window = static_cast<Window>(embedder->GetNativeHandle());
  passed.xkey.subwindow = None;
  const long mask = passed.type == KeyPress ? KeyPressMask : KeyReleaseMask;
  XSendEvent(m_display, passed.xkey.window, True, mask, &passed);
  XFlush(m_display);
}
} // namespace Korva::Platform::X11

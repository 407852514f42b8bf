/*
 * Carries out both ends of an XDND drag and drop for this program's windows. HandleEvent feeds
 * pointer events and client messages into two records: m_source for a drag begun here and
 * m_received for one arriving over our windows. On the source side BeginDrag grabs the pointer,
 * each move looks up the window below and sends enter, position or leave, and the release sends a
 * drop that stays open until the target reports it finished. On the receiving side enter collects
 * the offered types, position picks a view and answers, and drop fetches the data before the
 * view's client performs it. A drag inside this process fills both records at once.
 */
#include "Platform/X11/CX11DragDrop.h"

#include "Platform/AppKit/CPasteboard.h"
#include "Platform/X11/CX11GUI.h"
#include "Platform/X11/CX11View.h"
#include "Platform/X11/CX11Window.h"
#include "Platform/X11/X11Handles.h"
#include "Platform/X11/X11Input.h"
#include "Platform/X11/X11Selection.h"
#include "Platform/X11/X11TransferData.h"

#include <X11/Xatom.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>

namespace Korva::Platform::X11 {
namespace NG = NativeGUI;
namespace {
// Announced on our windows by MakeAware, and the highest version FindAwareBelow settles on with a
// target.
constexpr long kXdndVersion = 5;

// One row per operation that has an XDND action atom. Lookups go both ways through the table, and
// an operation bit without a row is not announced to a target.
struct SActionName
{
  uint32_t operation;
  const char* atom;
};
constexpr SActionName kActions[] = {
    {NG::kNativeDragCopy, "XdndActionCopy"},     {NG::kNativeDragMove, "XdndActionMove"},
    {NG::kNativeDragLink, "XdndActionLink"},     {NG::kNativeDragGeneric, "XdndActionAsk"},
    {NG::kNativeDragPrivate, "XdndActionPrivate"},
};

// Gives an empty string for None and for an atom the server cannot name, so callers need no null
// check.
std::string AtomName(Display* display, Atom atom)
{
  if (atom == None)
    return {};
  char* name = XGetAtomName(display, atom);
  if (name == nullptr)
    return {};
  std::string text(name);
  XFree(name);
  return text;
}

// A 32-bit property of atoms, at most limit of them.
std::vector<Atom> ReadAtomList(Display* display, Window window, Atom property, long limit)
{
  std::vector<Atom> atoms;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(display, window, property, 0, limit, False, XA_ATOM, &type, &format, &count, &after, &raw) !=
      Success)
    return atoms;
  CXData data(raw);
  // Xlib hands over format 32 items as longs, the size of Atom, so the cast and count hold only
  // after the type and format are checked. An absent or different property gives an empty list.
  if (type == XA_ATOM && format == 32 && raw != nullptr)
  {
    const auto* values = reinterpret_cast<const Atom*>(raw);
    atoms.assign(values, values + count);
  }
  return atoms;
}
} // namespace

CX11DragDrop::CX11DragDrop(CX11GUI& gui) : m_gui(gui) {}

// Drops the window, pixmap and pasteboard references of both sides without calling a client or
// messaging the other program.
CX11DragDrop::~CX11DragDrop()
{
  HideImage();
  if (m_source.pasteboard != nullptr)
    m_source.pasteboard->Release();
  ResetReceived();
}

// Compares for equality, so it needs a single operation: a mask of two matches no row and gives
// None.
Atom CX11DragDrop::ActionOfOperation(uint32_t operation)
{
  for (const SActionName& action : kActions)
    if (action.operation == operation)
      return m_gui.GetAtom(action.atom);
  return None;
}

// None and unknown atoms map to no operation, so callers can OR results together without checking
// them.
uint32_t CX11DragDrop::OperationOfAction(Atom action)
{
  for (const SActionName& entry : kActions)
    if (action != None && m_gui.GetAtom(entry.atom) == action)
      return entry.operation;
  return NG::kNativeDragNone;
}

void CX11DragDrop::MakeAware(Window topLevel)
{
  // Must be an Atom, not an int: Xlib reads format 32 data as an array of longs, and an int would
  // be too short on a 64-bit system.
  const Atom version = kXdndVersion;
  XChangeProperty(m_gui.GetDisplay(), topLevel, m_gui.GetAtom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
}

void CX11DragDrop::Send(Window target, const char* message, long l0, long l1, long l2, long l3, long l4)
{
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = m_gui.GetDisplay();
  event.xclient.window = target;
  event.xclient.message_type = m_gui.GetAtom(message);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  // With an empty event mask the server delivers the message to the client that created the target
  // window. The flush sends it now rather than when the event loop next talks to the server.
  XSendEvent(m_gui.GetDisplay(), target, False, NoEventMask, &event);
  XFlush(m_gui.GetDisplay());
}

// True means the event was used here and should go no further. After the drop, motion and release
// events are no longer taken, although the drag stays open until the target finishes.
bool CX11DragDrop::HandleEvent(XEvent& event)
{
  switch (event.type)
  {
  case MotionNotify:
    if (!IsDragging() || m_source.dropped)
      return false;
    // Takes queued motion events off the queue and keeps the newest, so a slow window search does
    // not fall behind the pointer.
    while (XCheckTypedEvent(m_gui.GetDisplay(), MotionNotify, &event))
    {
    }
    OnPointerMoved(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.state);
    return true;
  case ButtonRelease:
    if (!IsDragging() || m_source.dropped)
      return false;
    m_source.rootX = event.xbutton.x_root;
    m_source.rootY = event.xbutton.y_root;
    OnPointerReleased();
    return true;
  case ButtonPress:
    // Presses of other buttons are swallowed during a drag, so they do not reach the views.
    return IsDragging();
  case SelectionRequest:
    if (event.xselectionrequest.selection != m_gui.GetAtom("XdndSelection"))
      return false;
    OnSelectionRequest(event.xselectionrequest);
    return true;
  case ClientMessage:
  {
    const Atom type = event.xclient.message_type;
    if (type == m_gui.GetAtom("XdndStatus"))
      OnStatus(event.xclient);
    else if (type == m_gui.GetAtom("XdndFinished"))
      OnFinished(event.xclient);
    else if (type == m_gui.GetAtom("XdndEnter"))
      OnEnter(event.xclient);
    else if (type == m_gui.GetAtom("XdndPosition"))
      OnPosition(event.xclient);
    else if (type == m_gui.GetAtom("XdndLeave"))
      OnLeave(event.xclient);
    else if (type == m_gui.GetAtom("XdndDrop"))
      OnDrop(event.xclient);
    else
      return false;
    return true;
  }
  default:
    return false;
  }
}

void CX11DragDrop::ForgetView(CX11View& view)
{
  // OnDrop compares this pointer with its own copy after calls that may destroy the view; clearing
  // it here is what makes those checks work.
  if (m_received.view == &view)
    m_received.view = nullptr;
  if (m_source.view == &view)
  {
    // The drag goes on without its view: the end reaches nobody.
    m_source.client = nullptr;
  }
}

// ---- Source side ----------------------------------------------------------

bool CX11DragDrop::BeginDrag(CX11View& view, const NG::SDragRequest& request)
{
  // A receiver that never finished the last drop does not block the next.
  if (IsDragging() && m_source.dropped)
    EndSourceDrag(NG::kNativeDragNone);
  CX11Window* window = static_cast<CX11Window*>(view.GetWindow());
  // Refuses while another drag is still being moved, and when there is no window, no allowed
  // operation or nothing on the pasteboard.
  if (IsDragging() || window == nullptr || request.pasteboard == nullptr || request.allowed == 0 ||
      request.pasteboard->GetTypes().empty())
    return false;
  Display* display = m_gui.GetDisplay();
  const Window xWindow = static_cast<Window>(window->GetNativeHandle());
  const Time time = m_gui.GetLastEventTime();
  // The grab makes motion and release come to us even over other programs' windows. It precedes
  // any change to m_source, so a refused grab leaves nothing to undo.
  if (XGrabPointer(display, view.GetXWindow(), False, ButtonReleaseMask | ButtonPressMask | PointerMotionMask,
                   GrabModeAsync, GrabModeAsync, None, None, time) != GrabSuccess)
    return false;
  // The same window owns the selection, carries the XDND properties and is named as the source in
  // each message; FetchDropData relies on it to recognise our own drag.
  XSetSelectionOwner(display, m_gui.GetAtom("XdndSelection"), xWindow, time);
  m_source = {};
  m_source.view = &view;
  m_source.window = xWindow;
  m_source.pasteboard = request.pasteboard;
  // Balanced by the Release in EndSourceDrag, or in the destructor if the drag is still open then.
  m_source.pasteboard->Retain();
  m_source.client = request.source;
  m_source.allowed = request.allowed;
  const std::vector<Atom> targets = OfferedTargets();
  // Publishes the full type list, because the enter message has room for only three.
  XChangeProperty(display, xWindow, m_gui.GetAtom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
  Window rootReturn = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned int state = 0;
  // Asks where the pointer is now, so that a drag starting over a target enters it at once instead
  // of at the first motion.
  XQueryPointer(display, m_gui.GetRootWindow(), &rootReturn, &child, &rootX, &rootY, &x, &y, &state);
  ShowImage(request.image, request.imageOffset, rootX, rootY);
  OnPointerMoved(rootX, rootY, state);
  return true;
}

std::vector<Atom> CX11DragDrop::OfferedTargets()
{
  return TargetsOfPasteboard(m_gui, *m_source.pasteboard);
}

// Alt narrows the offer to copy and Ctrl to link, when allowed.
uint32_t CX11DragDrop::OfferFor(unsigned int state) const
{
  // Alt is tested first, so it wins when both are held. A modifier whose operation is not allowed
  // leaves the whole allowed set on offer.
  const uint32_t modifiers = ModifiersOfState(state);
  if ((modifiers & NG::ModifierBit(0)) != 0 && (m_source.allowed & NG::kNativeDragCopy) != 0)
    return NG::kNativeDragCopy;
  if ((modifiers & NG::ModifierBit(3)) != 0 && (m_source.allowed & NG::kNativeDragLink) != 0)
    return NG::kNativeDragLink;
  return m_source.allowed;
}

void CX11DragDrop::SetActionList(uint32_t offered)
{
  std::vector<Atom> actions;
  for (const SActionName& action : kActions)
    if ((offered & action.operation) != 0)
      actions.push_back(m_gui.GetAtom(action.atom));
  XChangeProperty(m_gui.GetDisplay(), m_source.window, m_gui.GetAtom("XdndActionList"), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(actions.data()),
                  static_cast<int>(actions.size()));
}

// The XDND-aware window under the point: the top-level (or its window
// manager's frame, whose child is the top-level) that carries XdndAware.
Window CX11DragDrop::FindAwareWindow(int rootX, int rootY, int& version)
{
  // The version is written only when a window is found, so the caller has to initialise it.
  return FindAwareBelow(m_gui.GetRootWindow(), rootX, rootY, 0, version);
}

Window CX11DragDrop::FindAwareBelow(Window parent, int rootX, int rootY, int depth, int& version)
{
  Display* display = m_gui.GetDisplay();
  Window root = 0;
  Window grandParent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Bounds the recursion: depths 0 to 8 are searched, nine levels of windows below the root.
  if (depth > 8 || !XQueryTree(display, parent, &root, &grandParent, &children, &count))
    return 0;
  // Copied and freed before the loop, which returns from several places.
  const std::vector<Window> stack(children, children + count);
  if (children != nullptr)
    XFree(children);
  const Atom aware = m_gui.GetAtom("XdndAware");
  // XQueryTree lists children from bottom to top, so walking backwards meets the topmost first.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
  {
    const Window window = *it;
    XWindowAttributes attributes{};
    // The drag image moves with the pointer and could hide the real target, so it is passed over.
    // Attributes can also fail to load for a window destroyed since the tree was read.
    if (window == m_source.imageWindow || !XGetWindowAttributes(display, window, &attributes) ||
        attributes.map_state != IsViewable || attributes.c_class == InputOnly)
      continue;
    int x = 0;
    int y = 0;
    Window child = 0;
    // Gives the window's inner corner in root coordinates, so parents' offsets need not be added
    // up. With x 100, width 50 and border 2 the window covers 98 to 151.
    XTranslateCoordinates(display, window, m_gui.GetRootWindow(), 0, 0, &x, &y, &child);
    const int border = attributes.border_width;
    if (rootX < x - border || rootY < y - border || rootX >= x + attributes.width + border ||
        rootY >= y + attributes.height + border)
      continue;
    const std::vector<Atom> versions = ReadAtomList(display, window, aware, 1);
    if (!versions.empty())
    {
      // Both sides speak the lower version: a target announcing 4 gets 4, one announcing 6 gets 5.
      // Taking the minimum before the cast also keeps a huge property value within int.
      version = static_cast<int>(std::min<Atom>(versions[0], kXdndVersion));
      return window;
    }
    // The topmost window under the point decides: a frame's client or none.
    return FindAwareBelow(window, rootX, rootY, depth + 1, version);
  }
  return 0;
}

void CX11DragDrop::ShowImage(cairo_surface_t* image, NG::SPoint offset, int rootX, int rootY)
{
  // Without an image the window id stays 0, and MoveImage and HideImage then do nothing for it.
  if (image == nullptr)
    return;
  Display* display = m_gui.GetDisplay();
  const double scale = m_gui.GetScale();
  // X rejects windows and pixmaps of zero size, hence the minimum of one pixel.
  const int width = std::max(1, PixelsOfUnits(cairo_image_surface_get_width(image), scale));
  const int height = std::max(1, PixelsOfUnits(cairo_image_surface_get_height(image), scale));
  m_source.imageOffset = {PixelsOfUnits(offset.x, scale), PixelsOfUnits(offset.y, scale)};
  XSetWindowAttributes attributes{};
  // Keeps the window manager from framing or placing the image, which has to stay exactly at the
  // pointer's offset.
  attributes.override_redirect = True;
  attributes.save_under = True;
  m_source.imageWindow =
      XCreateWindow(display, m_gui.GetRootWindow(), rootX + m_source.imageOffset.x, rootY + m_source.imageOffset.y,
                    static_cast<unsigned>(width), static_cast<unsigned>(height), 0, m_gui.GetDepth(), InputOutput,
                    m_gui.GetVisual(), CWOverrideRedirect | CWSaveUnder, &attributes);
  m_source.imagePixmap = XCreatePixmap(display, m_gui.GetRootWindow(), static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), static_cast<unsigned>(m_gui.GetDepth()));
  cairo_surface_t* target = cairo_xlib_surface_create(display, m_source.imagePixmap, m_gui.GetVisual(), width, height);
  cairo_t* context = cairo_create(target);
  // The window is opaque, so the image is blended onto white: at 0.8 a black pixel ends up at 0.2
  // grey.
  cairo_set_source_rgb(context, 1, 1, 1);
  cairo_paint(context);
  cairo_scale(context, scale, scale);
  cairo_set_source_surface(context, image, 0, 0);
  cairo_paint_with_alpha(context, 0.8);
  cairo_destroy(context);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  // As the window's background, the pixmap is repainted by the server when the image moves or is
  // uncovered, so no expose event needs handling.
  XSetWindowBackgroundPixmap(display, m_source.imageWindow, m_source.imagePixmap);
  XMapRaised(display, m_source.imageWindow);
}

void CX11DragDrop::MoveImage(int rootX, int rootY)
{
  if (m_source.imageWindow != 0)
    XMoveWindow(m_gui.GetDisplay(), m_source.imageWindow, rootX + m_source.imageOffset.x,
                rootY + m_source.imageOffset.y);
}

void CX11DragDrop::HideImage()
{
  Display* display = m_gui.GetDisplay();
  if (m_source.imageWindow != 0)
    XDestroyWindow(display, m_source.imageWindow);
  if (m_source.imagePixmap != 0)
    XFreePixmap(display, m_source.imagePixmap);
  // Zeroing the ids lets this run repeatedly: the release hides the image and EndSourceDrag hides
  // it again.
  m_source.imageWindow = 0;
  m_source.imagePixmap = 0;
}

void CX11DragDrop::SendEnter(Window target)
{
  const std::vector<Atom> targets = OfferedTargets();
  long types[3] = {0, 0, 0};
  for (size_t i = 0; i < 3 && i < targets.size(); ++i)
    types[i] = static_cast<long>(targets[i]);
  // The version goes in the top byte and bit 0 says there are more than three types, to be read
  // from XdndTypeList. Version 5 with four types gives 0x05000001.
  const long flags = (static_cast<long>(m_source.targetVersion) << 24) | (targets.size() > 3 ? 1 : 0);
  Send(target, "XdndEnter", static_cast<long>(m_source.window), flags, types[0], types[1], types[2]);
}

void CX11DragDrop::SendPosition(Window target, int rootX, int rootY, Time time)
{
  uint32_t preferred = NG::kNativeDragNone;
  // The order is the preference: the first offered operation is suggested, so an offer of copy and
  // link suggests copy.
  for (const uint32_t operation : {NG::kNativeDragMove, NG::kNativeDragCopy, NG::kNativeDragLink,
                                   NG::kNativeDragGeneric, NG::kNativeDragPrivate})
    if ((m_source.offered & operation) != 0)
    {
      preferred = operation;
      break;
    }
  // The x goes in the upper 16 bits and y in the lower: (100, 200) becomes 0x006400C8. The mask
  // stops a negative y from overwriting x.
  Send(target, "XdndPosition", static_cast<long>(m_source.window), 0, (static_cast<long>(rootX) << 16) | (rootY & 0xFFFF),
       static_cast<long>(time), static_cast<long>(ActionOfOperation(preferred)));
  // Remembered so that a release knows the answer to this position is still outstanding.
  m_source.awaitingStatus = true;
}

void CX11DragDrop::SendLeave(Window target)
{
  Send(target, "XdndLeave", static_cast<long>(m_source.window), 0, 0, 0, 0);
}

void CX11DragDrop::SendDrop(Window target, Time time)
{
  Send(target, "XdndDrop", static_cast<long>(m_source.window), 0, static_cast<long>(time), 0, 0);
}

void CX11DragDrop::OnPointerMoved(int rootX, int rootY, unsigned int state)
{
  m_source.rootX = rootX;
  m_source.rootY = rootY;
  MoveImage(rootX, rootY);
  const uint32_t offered = OfferFor(state);
  // The list is updated before the position goes out, since a receiver may read it on getting that
  // message.
  if (offered != m_source.offered)
  {
    m_source.offered = offered;
    SetActionList(offered);
  }
  int version = 0;
  const Window target = FindAwareWindow(rootX, rootY, version);
  if (target != m_source.target)
  {
    if (m_source.target != 0)
      SendLeave(m_source.target);
    // Target and version are stored before SendEnter, which reads the version. The old target's
    // acceptance is cleared so that it cannot count for the new one.
    m_source.target = target;
    m_source.targetVersion = version;
    m_source.targetAccepts = false;
    m_source.targetAction = None;
    if (target != 0)
      SendEnter(target);
  }
  if (target != 0)
    SendPosition(target, rootX, rootY, m_gui.GetLastEventTime());
}

void CX11DragDrop::OnStatus(const XClientMessageEvent& message)
{
  // A late answer from a window the pointer has already left is ignored.
  if (!IsDragging() || static_cast<Window>(message.data.l[0]) != m_source.target)
    return;
  m_source.awaitingStatus = false;
  m_source.targetAccepts = (message.data.l[1] & 1) != 0;
  // Kept for OnFinished, as targets below version 5 do not name the action when they finish.
  m_source.targetAction = m_source.targetAccepts ? static_cast<Atom>(message.data.l[4]) : None;
}

// The receiver's answer to the last position decides: another client's
// may still be on its way.
void CX11DragDrop::OnPointerReleased()
{
  // Pointer and image are let go before the wait below, so a slow target does not hold them.
  XUngrabPointer(m_gui.GetDisplay(), CurrentTime);
  HideImage();
  if (m_source.target != 0 && m_source.awaitingStatus)
  {
    // If no answer arrives, the verdict of the last status received still decides.
    XEvent event{};
    if (WaitForMessage(m_source.window, m_gui.GetAtom("XdndStatus"), event))
      OnStatus(event.xclient);
  }
  if (m_source.target != 0 && m_source.targetAccepts)
  {
    // The drag stays open after this: the pasteboard must go on serving the target's requests
    // until OnFinished, or until a new BeginDrag gives up on it.
    m_source.dropped = true;
    SendDrop(m_source.target, m_gui.GetLastEventTime());
    return;
  }
  if (m_source.target != 0)
    SendLeave(m_source.target);
  EndSourceDrag(NG::kNativeDragNone);
}

// Version 5 receivers name the action performed; older ones the one of
// their last status. Only an operation the drag offered counts.
void CX11DragDrop::OnFinished(const XClientMessageEvent& message)
{
  if (!IsDragging() || !m_source.dropped || static_cast<Window>(message.data.l[0]) != m_source.target)
    return;
  uint32_t performed = NG::kNativeDragNone;
  if (m_source.targetVersion >= 5)
    performed = (message.data.l[1] & 1) != 0 ? OperationOfAction(static_cast<Atom>(message.data.l[2])) : 0;
  else
    performed = OperationOfAction(m_source.targetAction);
  // A target claiming a move when only copy was offered is reported to the client as no operation.
  EndSourceDrag(performed & m_source.offered);
}

void CX11DragDrop::EndSourceDrag(uint32_t operation)
{
  // Must come before m_source is cleared, which would lose the image's ids.
  HideImage();
  // The client is called last, from a copy, so it can begin another drag in the callback without
  // having that drag's state wiped afterwards.
  SSource ended = m_source;
  m_source = {};
  if (ended.pasteboard != nullptr)
    ended.pasteboard->Release();
  if (ended.client != nullptr)
    ended.client->OnNativeDragEnded(operation);
}

void CX11DragDrop::OnSelectionRequest(const XSelectionRequestEvent& request)
{
  AnswerSelectionRequest(m_gui, request, IsDragging() ? m_source.pasteboard : nullptr);
}

// ---- Receiving side -------------------------------------------------------

void CX11DragDrop::ResetReceived()
{
  if (m_received.pasteboard != nullptr)
    m_received.pasteboard->Release();
  m_received = {};
}

void CX11DragDrop::OnEnter(const XClientMessageEvent& message)
{
  // A previous drag that never sent its leave or drop is discarded here, so its types cannot mix
  // with the new ones.
  ResetReceived();
  Display* display = m_gui.GetDisplay();
  m_received.source = static_cast<Window>(message.data.l[0]);
  m_received.topLevel = message.window;
  m_received.version = static_cast<int>((static_cast<unsigned long>(message.data.l[1]) >> 24) & 0xFF);
  // Bit 0 set means more than three types, so the source window's list is read, up to 256 atoms;
  // otherwise the types are in the message and zero slots are skipped.
  if ((message.data.l[1] & 1) != 0)
    m_received.targets = ReadAtomList(display, m_received.source, m_gui.GetAtom("XdndTypeList"), 256);
  else
    for (int i = 2; i < 5; ++i)
      if (message.data.l[i] != 0)
        m_received.targets.push_back(static_cast<Atom>(message.data.l[i]));
  // Holds only type names until the drop brings the data. Being non-null also marks a drag as
  // under way for OnPosition and OnDrop.
  m_received.pasteboard = CPasteboard::Create();
  for (const Atom target : m_received.targets)
  {
    const std::string type = PasteboardTypeOfTarget(AtomName(display, target));
    if (!type.empty())
      m_received.pasteboard->AddType(type);
  }
}

uint32_t CX11DragDrop::ReadOfferedOperations(Window source, Atom positionAction)
{
  // Joins the suggested action with the listed ones: a suggested copy and a listed move give copy,
  // move and delete.
  uint32_t offered = OperationOfAction(positionAction);
  for (const Atom action : ReadAtomList(m_gui.GetDisplay(), source, m_gui.GetAtom("XdndActionList"), 16))
    offered |= OperationOfAction(action);
  // Another program's move means the same as ours: the item goes away.
  if ((offered & NG::kNativeDragMove) != 0)
    offered |= NG::kNativeDragDelete;
  return offered;
}

// The deepest visible view under the point that takes one of the drag's
// types; the point comes back in that view's coordinates.
CX11View* CX11DragDrop::FindDropView(Window topLevel, int rootX, int rootY, NG::SPoint& position)
{
  CX11Window* window = m_gui.FindWindow(topLevel);
  if (window == nullptr || !m_gui.AcceptsInput(window))
    return nullptr;
  auto& content = static_cast<CX11View&>(window->GetContentView());
  Window child = 0;
  int x = 0;
  int y = 0;
  XTranslateCoordinates(m_gui.GetDisplay(), m_gui.GetRootWindow(), content.GetXWindow(), rootX, rootY, &x, &y,
                        &child);
  const double scale = m_gui.GetScale();
  NG::SPoint point{UnitsOfPixels(x, scale), UnitsOfPixels(y, scale)};
  const std::vector<std::string> offered = m_received.pasteboard->GetTypes();
  auto takes = [&](const CX11View& view) {
    if (view.GetClient() == nullptr || view.GetClient()->GetNativeDropClient() == nullptr)
      return false;
    for (const std::string& type : view.GetDropTypes())
      if (std::find(offered.begin(), offered.end(), type) != offered.end())
        return true;
    return false;
  };
  // The content view is the fallback; a deeper view that takes a type replaces it.
  CX11View* found = takes(content) ? &content : nullptr;
  position = point;
  CX11View* current = &content;
  for (bool descended = true; descended;)
  {
    descended = false;
    // Later subviews are tried first, and the first one under the point is entered. Its siblings
    // are then not considered, even if nothing inside it takes the drag.
    for (int i = current->GetSubviewCount() - 1; i >= 0; --i)
    {
      auto* subview = static_cast<CX11View*>(current->GetSubview(i));
      const NG::SRect frame = subview->GetFrame();
      if (subview->IsHidden() || !frame.Contains(point))
        continue;
      // Shifts the point into the subview's coordinates for the next level: (50, 40) in a frame at
      // (30, 10) becomes (20, 30).
      point = {point.x - frame.x, point.y - frame.y};
      current = subview;
      if (takes(*subview))
      {
        found = subview;
        position = point;
      }
      descended = true;
      break;
    }
  }
  return found;
}

NG::SDragInfo CX11DragDrop::InfoOf(const SReceived& drag) const
{
  NG::SDragInfo info;
  info.position = drag.position;
  info.offered = drag.offered;
  info.pasteboard = drag.pasteboard;
  return info;
}

void CX11DragDrop::OnPosition(const XClientMessageEvent& message)
{
  if (m_received.pasteboard == nullptr || static_cast<Window>(message.data.l[0]) != m_received.source)
    return;
  // Undoes the packing of SendPosition: 0x006400C8 gives 100 and 200.
  const int rootX = static_cast<int>((static_cast<unsigned long>(message.data.l[2]) >> 16) & 0xFFFF);
  const int rootY = static_cast<int>(static_cast<unsigned long>(message.data.l[2]) & 0xFFFF);
  m_received.offered = ReadOfferedOperations(m_received.source, static_cast<Atom>(message.data.l[4]));
  NG::SPoint position;
  CX11View* view = FindDropView(message.window, rootX, rootY, position);
  if (view != m_received.view && m_received.view != nullptr)
  {
    // The view is cleared before its client is told, and m_received.position is updated only
    // afterwards, so the client gets the last point in its own view's coordinates.
    CX11View* left = m_received.view;
    m_received.view = nullptr;
    if (NG::INativeDropClient* client = left->GetClient() ? left->GetClient()->GetNativeDropClient() : nullptr)
      client->OnNativeDragExited(*left, InfoOf(m_received));
  }
  m_received.position = position;
  uint32_t answer = NG::kNativeDragNone;
  if (view != nullptr)
  {
    // Needs no null checks, because FindDropView returns only views that have a drop client.
    NG::INativeDropClient* client = view->GetClient()->GetNativeDropClient();
    // Has to be worked out before m_received.view is overwritten, or no view would ever be
    // entered.
    const bool entering = view != m_received.view;
    m_received.view = view;
    answer = entering ? client->OnNativeDragEntered(*view, InfoOf(m_received))
                      : client->OnNativeDragUpdated(*view, InfoOf(m_received));
  }
  // Limited to what the source offers. The answer is sent even with no view below, as the source
  // may be waiting for it.
  m_received.answer = answer & m_received.offered;
  SendStatus(m_received.answer);
}

void CX11DragDrop::OnLeave(const XClientMessageEvent& message)
{
  // A leave from a source other than the current one must not end this drag.
  if (static_cast<Window>(message.data.l[0]) != m_received.source)
    return;
  if (CX11View* view = m_received.view; view != nullptr && view->GetClient() != nullptr)
    if (NG::INativeDropClient* client = view->GetClient()->GetNativeDropClient())
      client->OnNativeDragExited(*view, InfoOf(m_received));
  ResetReceived();
}

void CX11DragDrop::OnDrop(const XClientMessageEvent& message)
{
  if (m_received.pasteboard == nullptr || static_cast<Window>(message.data.l[0]) != m_received.source)
    return;
  uint32_t performed = NG::kNativeDragNone;
  CX11View* view = m_received.view;
  NG::INativeDropClient* client =
      view != nullptr && view->GetClient() != nullptr ? view->GetClient()->GetNativeDropClient() : nullptr;
  // A drop where the last position was refused fetches no data and is finished with no operation.
  if (client != nullptr && m_received.answer != 0)
  {
    FetchDropData(static_cast<Time>(message.data.l[2]));
    // The view may go while the data comes.
    if (m_received.view == view)
    {
      // Preparing runs client code, so the view is checked again before performing. A client that
      // declines gets an exit instead, which closes its enter.
      if (client->OnNativeDragPrepare(*view, InfoOf(m_received)) && m_received.view == view)
        performed = client->OnNativeDragPerform(*view, InfoOf(m_received)) & m_received.offered;
      else if (m_received.view == view)
        client->OnNativeDragExited(*view, InfoOf(m_received));
    }
  }
  // Sent whether or not anything was taken, since the source keeps its drag open until it hears
  // this.
  SendFinished(performed);
  ResetReceived();
}

// A drag of this process reads its source's pasteboard; another client's
// data comes through the selection, each type once, checked as it comes.
void CX11DragDrop::FetchDropData(Time time)
{
  if (IsDragging() && m_received.source == m_source.window)
  {
    // Types the source declares but has no data for are skipped.
    for (const std::string& type : m_received.pasteboard->GetTypes())
      if (const CPasteboard::CData data = m_source.pasteboard->GetData(type))
        m_received.pasteboard->SetData(type, data->data(), data->size());
    return;
  }
  Display* display = m_gui.GetDisplay();
  for (const Atom target : m_received.targets)
  {
    const std::string name = AtomName(display, target);
    const std::string type = PasteboardTypeOfTarget(name);
    // Several targets can map to one type. The first that both converts and decodes fills it;
    // after a failure the next target for that type gets its turn.
    if (type.empty() || m_received.pasteboard->GetData(type))
      continue;
    std::vector<unsigned char> raw;
    std::vector<unsigned char> decoded;
    if (FetchTarget(target, time, raw) && DecodeTransferData(name, raw.data(), raw.size(), decoded))
      m_received.pasteboard->SetData(type, decoded.data(), decoded.size());
  }
}

bool CX11DragDrop::WaitForMessage(Window window, Atom message, XEvent& event)
{
  return WaitForEvent(m_gui.GetDisplay(), window, ClientMessage, message, event);
}

bool CX11DragDrop::FetchTarget(Atom target, Time time, std::vector<unsigned char>& data)
{
  // The data is delivered to the top-level window that received the enter message.
  return ConvertSelection(m_gui, m_received.topLevel, m_gui.GetAtom("XdndSelection"), target, time, data);
}

void CX11DragDrop::SendStatus(uint32_t answer)
{
  // The second field is thus 3 for an accepted position and 2 for a refused one.
  const long accept = answer != 0 ? 1 : 0;
  // Bit 1: positions are wanted everywhere (no rectangle of silence).
  Send(m_received.source, "XdndStatus", static_cast<long>(m_received.topLevel), accept | 2, 0, 0,
       static_cast<long>(answer != 0 ? ActionOfOperation(answer) : None));
}

void CX11DragDrop::SendFinished(uint32_t performed)
{
  // The message has room for one action, so a mask is reduced to one: move before copy before
  // link.
  const uint32_t single = (performed & NG::kNativeDragMove) != 0   ? NG::kNativeDragMove
                          : (performed & NG::kNativeDragCopy) != 0 ? NG::kNativeDragCopy
                          : (performed & NG::kNativeDragLink) != 0 ? NG::kNativeDragLink
                                                                   : NG::kNativeDragNone;
  Send(m_received.source, "XdndFinished", static_cast<long>(m_received.topLevel), single != 0 ? 1 : 0,
       static_cast<long>(single != 0 ? ActionOfOperation(single) : None), 0, 0);
}
} // namespace Korva::Platform::X11

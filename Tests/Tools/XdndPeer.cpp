// Another X client for the drag and drop tests: a window that takes text
// drops over XDND (version 5) with the one operation it was told to
// perform (copy, move or link, or none to refuse), prints what it received
// on standard output and exits after the first drop (or when the drag
// leaves it). Or, with "source", it
// drags a text of its own from where the pointer is to wherever the test
// moves the pointer, and prints the action it was told was performed; the
// text goes as UTF8_STRING, or as the type given (a file manager drops
// files as "text/uri-list").
//
// Usage: XdndPeer <display> target <x> <y> <copy|move|link|none>
//        XdndPeer <display> source <text> <copy|move|link> [type]
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {
Display* g_display = nullptr;

Atom A(const char* name)
{
  return XInternAtom(g_display, name, False);
}

std::string Name(Atom atom)
{
  if (atom == None)
    return "none";
  char* name = XGetAtomName(g_display, atom);
  std::string text = name != nullptr ? name : "";
  XFree(name);
  return text;
}

void Send(Window to, const char* type, long l0, long l1, long l2, long l3, long l4)
{
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = A(type);
  event.xclient.format = 32;
  long values[5] = {l0, l1, l2, l3, l4};
  for (int i = 0; i < 5; ++i)
    event.xclient.data.l[i] = values[i];
  XSendEvent(g_display, to, False, NoEventMask, &event);
  XFlush(g_display);
}

Atom ActionOf(const std::string& name)
{
  if (name == "copy")
    return A("XdndActionCopy");
  if (name == "move")
    return A("XdndActionMove");
  if (name == "link")
    return A("XdndActionLink");
  return None;
}

int RunTarget(int x, int y, Atom action)
{
  const Window window = XCreateSimpleWindow(g_display, DefaultRootWindow(g_display), x, y, 200, 150, 0, 0, 0xFFFFFF);
  const Atom version = 5;
  XChangeProperty(g_display, window, A("XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  XChangeWindowAttributes(g_display, window, CWOverrideRedirect, &attributes);
  XMapRaised(g_display, window);
  XSync(g_display, False);
  std::printf("ready %lu\n", window);
  std::fflush(stdout);
  Window source = 0;
  bool text = false;
  for (;;)
  {
    XEvent event{};
    XNextEvent(g_display, &event);
    if (event.type == SelectionNotify)
    {
      std::string received;
      if (event.xselection.property != None)
      {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(g_display, window, event.xselection.property, 0, 1 << 20, True, AnyPropertyType, &type,
                           &format, &count, &after, &data);
        if (data != nullptr)
        {
          received.assign(reinterpret_cast<char*>(data), count);
          XFree(data);
        }
      }
      std::printf("dropped %s %s\n", Name(action).c_str(), received.c_str());
      std::fflush(stdout);
      Send(source, "XdndFinished", static_cast<long>(window), 1, static_cast<long>(action), 0, 0);
      XSync(g_display, False);
      return 0;
    }
    if (event.type != ClientMessage)
      continue;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == A("XdndEnter"))
    {
      source = static_cast<Window>(message.data.l[0]);
      text = false;
      for (int i = 2; i < 5; ++i)
        text = text || static_cast<Atom>(message.data.l[i]) == A("UTF8_STRING");
    }
    else if (message.message_type == A("XdndPosition"))
    {
      const bool accept = text && action != None;
      Send(source, "XdndStatus", static_cast<long>(window), accept ? 3 : 2, 0, 0,
           accept ? static_cast<long>(action) : 0);
    }
    else if (message.message_type == A("XdndLeave"))
    {
      std::printf("left\n");
      return 0;
    }
    else if (message.message_type == A("XdndDrop"))
    {
      if (!text || action == None)
      {
        Send(source, "XdndFinished", static_cast<long>(window), 0, 0, 0, 0);
        std::printf("refused\n");
        return 0;
      }
      XConvertSelection(g_display, A("XdndSelection"), A("UTF8_STRING"), A("PEER_DATA"), window,
                        static_cast<Time>(message.data.l[2]));
      XFlush(g_display);
    }
  }
}

// Drops when the target accepts; false (and the end told) when it does not.
bool Drop(Window target, Window window, bool accepted)
{
  if (target == 0 || !accepted)
  {
    std::printf("finished none\n");
    std::fflush(stdout);
    return false;
  }
  Send(target, "XdndDrop", static_cast<long>(window), 0, CurrentTime, 0, 0);
  return true;
}

// Follows the pointer (moved by the test) and drops on button release.
int RunSource(const std::string& text, Atom action, Atom offered)
{
  const Window root = DefaultRootWindow(g_display);
  const Window window = XCreateSimpleWindow(g_display, root, 0, 0, 10, 10, 0, 0, 0);
  XSetSelectionOwner(g_display, A("XdndSelection"), window, CurrentTime);
  XGrabPointer(g_display, root, False, PointerMotionMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None, None,
               CurrentTime);
  XSync(g_display, False);
  std::printf("ready %lu\n", window);
  std::fflush(stdout);
  Window target = 0;
  bool accepted = false;
  bool awaiting = false;
  bool released = false;
  for (;;)
  {
    XEvent event{};
    XNextEvent(g_display, &event);
    if (event.type == MotionNotify && !released)
    {
      Window child = 0;
      int x = 0;
      int y = 0;
      XTranslateCoordinates(g_display, root, root, event.xmotion.x_root, event.xmotion.y_root, &x, &y, &child);
      Window aware = 0;
      for (Window at = child; at != 0 && aware == 0;)
      {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(g_display, at, A("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data);
        if (data != nullptr)
        {
          aware = at;
          XFree(data);
          break;
        }
        Window next = 0;
        XTranslateCoordinates(g_display, root, at, event.xmotion.x_root, event.xmotion.y_root, &x, &y, &next);
        at = next;
      }
      if (aware != target)
      {
        if (target != 0)
          Send(target, "XdndLeave", static_cast<long>(window), 0, 0, 0, 0);
        target = aware;
        accepted = false;
        if (target != 0)
          Send(target, "XdndEnter", static_cast<long>(window), 5L << 24, static_cast<long>(offered), 0, 0);
      }
      if (target != 0)
      {
        Send(target, "XdndPosition", static_cast<long>(window), 0,
             (static_cast<long>(event.xmotion.x_root) << 16) | event.xmotion.y_root, CurrentTime,
             static_cast<long>(action));
        awaiting = true;
      }
    }
    else if (event.type == ClientMessage && event.xclient.message_type == A("XdndStatus"))
    {
      accepted = (event.xclient.data.l[1] & 1) != 0;
      awaiting = false;
      if (released && !Drop(target, window, accepted))
        return 0;
    }
    else if (event.type == ButtonRelease)
    {
      XUngrabPointer(g_display, CurrentTime);
      released = true;
      // The answer to the last position decides; it may be on its way.
      if (!awaiting && !Drop(target, window, accepted))
        return 0;
    }
    else if (event.type == SelectionRequest)
    {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      reply.xselection.property = None;
      if (request.target == offered)
      {
        XChangeProperty(g_display, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(g_display, request.requestor, False, NoEventMask, &reply);
      XFlush(g_display);
    }
    else if (event.type == ClientMessage && event.xclient.message_type == A("XdndFinished"))
    {
      const bool done = (event.xclient.data.l[1] & 1) != 0;
      std::printf("finished %s\n", done ? Name(static_cast<Atom>(event.xclient.data.l[2])).c_str() : "none");
      std::fflush(stdout);
      return 0;
    }
  }
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 5)
    return 2;
  // A drag the test never finishes (a missed event on a loaded machine)
  // must not leave the test waiting for this process forever.
  alarm(30);
  g_display = XOpenDisplay(argv[1]);
  if (g_display == nullptr)
    return 3;
  const std::string mode = argv[2];
  int result = 2;
  if (mode == "target" && argc == 6)
    result = RunTarget(std::atoi(argv[3]), std::atoi(argv[4]), ActionOf(argv[5]));
  else if (mode == "source")
    result = RunSource(argv[3], ActionOf(argv[4]), A(argc > 5 ? argv[5] : "UTF8_STRING"));
  XCloseDisplay(g_display);
  return result;
}

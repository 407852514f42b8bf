#pragma once

// What a test reads of the top-level windows on its X server, as a desktop
// sees them: a window found by its title, and the window it belongs to.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace Korva::Testing {

// A mapped child of the root window titled so (WM_NAME), 0 for none.
inline Window FindTopLevel(Display* display, const char* title)
{
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    return 0;
  for (unsigned int i = 0; i < count && found == 0; ++i)
  {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
      continue;
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr)
    {
      if (std::string(name) == title)
        found = children[i];
      XFree(name);
    }
  }
  if (children != nullptr)
    XFree(children);
  return found;
}

// The window a window says it belongs to (WM_TRANSIENT_FOR), 0 for none.
inline Window TransientFor(Display* display, Window window)
{
  Window owner = 0;
  return XGetTransientForHint(display, window, &owner) != 0 ? owner : 0;
}

} // namespace Korva::Testing

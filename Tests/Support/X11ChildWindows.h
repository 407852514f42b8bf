#pragma once

#include <X11/Xlib.h>

namespace Korva::Testing {

// How many child windows the server holds in a window (a host's editor
// parent holds the editor's view while it is open).
inline int CountChildWindows(Display* display, Window window)
{
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, window, &root, &parent, &children, &count);
  if (children != nullptr)
    XFree(children);
  return static_cast<int>(count);
}

} // namespace Korva::Testing

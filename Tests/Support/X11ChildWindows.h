#pragma once

// After GoogleTest: Xlib's macros (None, Bool) would rename its types.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <vector>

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

// A host's mapped top-level window of 1200 x 600, for an editor to open in.
inline Window MapHostWindow(Display* display)
{
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1200, 600, 0, 0, 0xffffff);
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

// The host's windows still standing hold nothing of an editor once it went;
// then the host destroys them.
inline void ExpectEmptyAndDestroy(Display* display, const std::vector<Window>& windows)
{
  XSync(display, False);
  for (const Window window : windows)
  {
    EXPECT_EQ(CountChildWindows(display, window), 0) << "left in the host's window";
    XDestroyWindow(display, window);
  }
  XSync(display, False);
}

} // namespace Korva::Testing

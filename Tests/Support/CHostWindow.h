#pragma once

#include <X11/Xlib.h>

#include <string>

namespace Korva::Testing {
// A host's mapped window on its own connection to the test server, gone
// with the object.
struct CHostWindow
{
  CHostWindow(const std::string& server, unsigned width, unsigned height) : display(XOpenDisplay(server.c_str()))
  {
    if (display == nullptr)
      return;
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0xffffff);
    XMapWindow(display, parent);
    XSync(display, False);
  }
  ~CHostWindow()
  {
    if (display == nullptr)
      return;
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
  }
  CHostWindow(const CHostWindow&) = delete;
  CHostWindow& operator=(const CHostWindow&) = delete;
  Display* display = nullptr;
  Window parent = 0;
};
} // namespace Korva::Testing

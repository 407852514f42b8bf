// Inside a host the process's one X error handler is the host's: our
// toolkit never replaces it, the host's own connection keeps reporting to
// it while our back end is open, and our connection's errors stay ours.
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/X11/CX11GUI.h"
#include "Support/CXvfb.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

std::vector<Display*> g_hostErrors;

int HostHandler(Display* display, XErrorEvent*)
{
  g_hostErrors.push_back(display);
  return 0;
}

// A request on a window no one made: the server answers BadWindow, read
// while the connection waits for XSync's reply.
void FailARequest(Display* display)
{
  XMapWindow(display, static_cast<Window>(0x7ffffff1));
  XSync(display, False);
}

// The same error read with the events (as a drawing into a window another
// client destroyed comes back while the loop reads events): Xlib then
// takes another road to the handler.
void FailARequestReadWithEvents(Display* display)
{
  XMapWindow(display, static_cast<Window>(0x7ffffff1));
  XFlush(display);
  for (int turn = 0; turn < 50; ++turn)
  {
    usleep(2000);
    while (XPending(display) > 0)
    {
      XEvent event;
      XNextEvent(display, &event);
    }
  }
}

TEST(X11ErrorHandler, AHostsHandlerKeepsItsErrorsWhileOurToolkitIsOpen)
{
  unsetenv("DISPLAY");
  Korva::Testing::CXvfb server("320x240x24");
  ASSERT_TRUE(server.IsRunning()) << "Xvfb did not start";
  ASSERT_TRUE(Korva::Platform::NativeGUI::IsGUIThread());
  Display* host = XOpenDisplay(server.GetDisplay().c_str());
  ASSERT_NE(host, nullptr);
  const XErrorHandler before = XSetErrorHandler(HostHandler);
  std::string error;
  auto* gui = Korva::Platform::X11::CX11GUI::Open(server.GetDisplay().c_str(), error);
  ASSERT_NE(gui, nullptr) << error;
  g_hostErrors.clear();
  FailARequest(host);
  EXPECT_EQ(g_hostErrors, std::vector<Display*>{host}) << "the host's error reached the host's handler";
  FailARequest(gui->GetDisplay());
  FailARequestReadWithEvents(gui->GetDisplay());
  EXPECT_EQ(g_hostErrors.size(), 1u) << "our own errors are not the host's";
  EXPECT_EQ(XSetErrorHandler(HostHandler), &HostHandler) << "the host's handler was never replaced";
  delete gui;
  EXPECT_EQ(XSetErrorHandler(before), &HostHandler) << "the host's handler is still in place";
  // A host without a handler of its own (Xlib's default ends the process):
  // our failed request leaves it running.
  XSetErrorHandler(nullptr);
  gui = Korva::Platform::X11::CX11GUI::Open(server.GetDisplay().c_str(), error);
  ASSERT_NE(gui, nullptr) << error;
  FailARequest(gui->GetDisplay());
  FailARequestReadWithEvents(gui->GetDisplay());
  delete gui;
  XSetErrorHandler(before);
  XCloseDisplay(host);
}

} // namespace

// The standalone's guard over Xlib's process-wide handlers: while it lives a
// hosted plug-in's failed request on a connection of its own does not end
// the program, a handler the program had installed stays its own, and both
// handlers are as they were once it goes.
#include "KorvaExt/StandAlonePlugin/CXlibErrorsReturn.h"
#include "Support/CXvfb.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {
using KorvaExt::StandAlonePlugin::CXlibErrorsReturn;

int g_programErrors = 0;

int ProgramHandler(Display*, XErrorEvent*)
{
  ++g_programErrors;
  return 0;
}

// A request on a window no one made: the server answers BadWindow.
void FailARequest(Display* display)
{
  XMapWindow(display, static_cast<Window>(0x7ffffff1));
  XSync(display, False);
}

TEST(CXlibErrorsReturn, AHostedPlugInsFailedRequestLeavesTheProgramRunningAndTheHandlersAsTheyWere)
{
  unsetenv("DISPLAY");
  Korva::Testing::CXvfb server("320x240x24");
  ASSERT_TRUE(server.IsRunning()) << "Xvfb did not start";
  Display* plugin = XOpenDisplay(server.GetDisplay().c_str());
  ASSERT_NE(plugin, nullptr);
  const XErrorHandler xlibDefault = XSetErrorHandler(nullptr);
  const XIOErrorHandler ioBefore = XSetIOErrorHandler(nullptr);
  const XIOErrorHandler xlibIODefault = XSetIOErrorHandler(ioBefore);
  {
    // Xlib's default handler would end this process here.
    std::optional<CXlibErrorsReturn> guard(std::in_place);
    FailARequest(plugin);
    guard.reset();
  }
  EXPECT_EQ(XSetErrorHandler(nullptr), xlibDefault) << "the default handler is back";
  EXPECT_EQ(XSetIOErrorHandler(ioBefore), xlibIODefault) << "the default I/O handler is back";

  XSetErrorHandler(ProgramHandler);
  {
    const CXlibErrorsReturn guard;
    g_programErrors = 0;
    FailARequest(plugin);
    EXPECT_EQ(g_programErrors, 1) << "the program's own handler stays in place";
  }
  EXPECT_EQ(XSetErrorHandler(nullptr), &ProgramHandler);
  XCloseDisplay(plugin);
}
} // namespace

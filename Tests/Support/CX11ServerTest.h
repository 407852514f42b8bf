#pragma once

// The set-up the toolkit's tests on a real X server share: an Xvfb of the
// test's own (never the user's display), the X11 back end opened on it as the
// native GUI, and a second connection, the "user", through which the test
// sends XTEST input and reads back what the server holds.
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"
#include "Support/CXvfb.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <poll.h>
#include <unistd.h>

namespace Korva::Testing {

class CX11ServerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    unsetenv("DISPLAY");
    unsetenv("GDK_SCALE");
    m_server = std::make_unique<CXvfb>(m_screen, m_disabledExtension);
    ASSERT_TRUE(m_server->IsRunning()) << "Xvfb did not start";
    std::string error;
    m_gui = Platform::NativeGUI::IsGUIThread() ? Platform::X11::CX11GUI::Open(m_server->GetDisplay().c_str(), error)
                                               : nullptr;
    ASSERT_NE(m_gui, nullptr) << error;
    Platform::NativeGUI::SetNativeGUI(m_gui);
    m_user = XOpenDisplay(m_server->GetDisplay().c_str());
    ASSERT_NE(m_user, nullptr);
  }
  // Fixtures destroy their windows and widgets before calling this.
  void TearDown() override
  {
    Platform::NativeGUI::SetNativeGUI(nullptr);
    delete m_gui;
    m_gui = nullptr;
    if (m_user != nullptr)
      XCloseDisplay(m_user);
    m_user = nullptr;
  }

  // What the server sent reaches the toolkit, and its drawing reaches the
  // server, turns times over.
  void Pump(int turns = 3)
  {
    for (int i = 0; i < turns; ++i)
    {
      XSync(m_user, False);
      m_gui->Sync();
      Platform::NativeGUI::CRunLoop::GetMain().DispatchPending();
    }
  }
  // Pumps until done answers true, for about a second at most.
  void PumpUntil(const std::function<bool()>& done)
  {
    for (int i = 0; i < 100 && !done(); ++i)
    {
      Pump(1);
      usleep(10000);
    }
  }
  // A click of the left button at a point of the screen, as the user makes it.
  void Click(int x, int y)
  {
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), x, y, 0);
    XTestFakeButtonEvent(m_user, 1, True, 0);
    XTestFakeButtonEvent(m_user, 1, False, 0);
    XSync(m_user, False);
  }

  // The window manager's close request (its close box, wmctrl -c), sent
  // to the window from the user's connection.
  void RequestClose(Window window)
  {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_user, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_user, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_user, window, False, NoEventMask, &event);
    XSync(m_user, False);
  }

  // xclip on the test's server, with the clipboard selection.
  std::string Xclip(const std::string& arguments) const
  {
    return "DISPLAY=" + m_server->GetDisplay() + " timeout 10 xclip -quiet -selection clipboard " + arguments;
  }
  // xclip keeps the text in the background until another owner takes it
  // or its time-out ends; this returns once it owns the clipboard.
  void SetWithXclip(const std::string& text, const std::string& name)
  {
    const std::string file = ::testing::TempDir() + "X11ServerTest-" + name + ".txt";
    std::ofstream(file) << text;
    ASSERT_EQ(std::system((Xclip("-i '" + file + "'") + " >/dev/null 2>&1 &").c_str()), 0);
    const Atom clipboard = XInternAtom(m_user, "CLIPBOARD", False);
    for (int i = 0; i < 200 && XGetSelectionOwner(m_user, clipboard) == None; ++i)
      usleep(10000);
    ASSERT_NE(XGetSelectionOwner(m_user, clipboard), None);
  }
  // What xclip reads of the clipboard in that target; xclip waits for our
  // answer, so the loop runs while it does.
  std::string ReadWithXclip(const std::string& target = "UTF8_STRING")
  {
    FILE* reader = popen(Xclip("-o -t '" + target + "'").c_str(), "r");
    if (reader == nullptr)
      return "<no xclip>";
    std::string read;
    pollfd descriptor{fileno(reader), POLLIN, 0};
    for (int i = 0; i < 300; ++i)
    {
      Pump();
      if (poll(&descriptor, 1, 10) > 0)
      {
        char buffer[256];
        const size_t got = fread(buffer, 1, sizeof(buffer), reader);
        read.append(buffer, got);
        if (got == 0 || feof(reader))
          break;
      }
    }
    pclose(reader);
    return read;
  }

  // Set before SetUp: a server without that extension.
  const char* m_disabledExtension = nullptr;
  // Width x height x depth of the server's screen.
  const char* m_screen = "1280x1024x24";
  std::unique_ptr<CXvfb> m_server;
  Platform::X11::CX11GUI* m_gui = nullptr;
  Display* m_user = nullptr;
};

// A top-level window with a title bar and a close box, and a widget with a
// native view of its own: what the tests put controls in.
class CPlainTestWindow : public GUI::CWindow
{
protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, Platform::NativeGUI::kWindowTitleBar | Platform::NativeGUI::kWindowCloseBox);
  }
};

class CPlainTestWidget : public GUI::CWidget
{
protected:
  bool CreateNative(GUI::IWidget& parent) override { return CreateNativeView(parent); }
};

} // namespace Korva::Testing

// A tooltip on a real X server of the test's own: the pointer, moved with
// XTEST, rests over an area and its text appears in an override-redirect
// window beside it; a press hides it.
#include "Korva/DataModel/CCaptureText.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CTooltipBase.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"
#include "Support/CXvfb.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Widgets;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;

class CPlainWindow : public CWindow
{
protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox);
  }
};

class CPlainWidget : public CWidget
{
protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
};

TEST(X11Tooltip, ThePointerRestingOverAnAreaShowsItsTextAndAPressHidesIt)
{
  unsetenv("DISPLAY");
  Korva::Testing::CXvfb server;
  ASSERT_TRUE(server.IsRunning());
  std::string error;
  std::unique_ptr<Korva::Platform::X11::CX11GUI> gui(
      NG::IsGUIThread() ? Korva::Platform::X11::CX11GUI::Open(server.GetDisplay().c_str(), error) : nullptr);
  ASSERT_NE(gui, nullptr) << error;
  NG::SetNativeGUI(gui.get());
  Display* user = XOpenDisplay(server.GetDisplay().c_str());
  ASSERT_NE(user, nullptr);
  auto pump = [&] {
    XSync(user, False);
    gui->Sync();
    NG::CRunLoop::GetMain().DispatchPending();
  };
  {
    CPlainWindow window;
    CPlainWidget content;
    CPlainWidget child;
    window.SetPosition(C2DPoint(100, 100));
    window.SetSize(C2DSize(300, 200));
    content.SetSize(C2DSize(300, 200));
    ASSERT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
    ASSERT_TRUE(content.Create(static_cast<IWindow&>(window)));
    child.SetPosition(C2DPoint(50, 50));
    child.SetSize(C2DSize(100, 40));
    ASSERT_TRUE(child.CreateIn(content));
    window.Show(true);
    Korva::DataModel::CCaptureText text("Gain of the left channel");
    CTooltipBase tooltip(nullptr, false);
    tooltip.AddArea(child, &text, false);
    ASSERT_TRUE(tooltip.Create(static_cast<IWidget&>(child)));
    pump();
    const NG::SPoint at = content.GetNativeView()->ConvertToScreen({80, 60});
    XTestFakeMotionEvent(user, DefaultScreen(user), at.x - 5, at.y, 0);
    pump();
    XTestFakeMotionEvent(user, DefaultScreen(user), at.x, at.y, 0);
    pump();
    EXPECT_EQ(tooltip.GetShownWindow(), nullptr) << "not before the pointer rested";
    for (int i = 0; i < 100 && tooltip.GetShownWindow() == nullptr; ++i)
    {
      usleep(20000);
      pump();
    }
    NG::INativeWindow* shown = tooltip.GetShownWindow();
    ASSERT_NE(shown, nullptr);
    XWindowAttributes attributes{};
    XGetWindowAttributes(user, static_cast<Window>(shown->GetNativeHandle()), &attributes);
    EXPECT_EQ(attributes.override_redirect, True);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_GT(attributes.x, at.x);
    EXPECT_GT(attributes.y, at.y);
    XTestFakeButtonEvent(user, 1, True, 0);
    XTestFakeButtonEvent(user, 1, False, 0);
    pump();
    EXPECT_EQ(tooltip.GetShownWindow(), nullptr);
    tooltip.Detach();
  }
  NG::SetNativeGUI(nullptr);
  gui.reset();
  XCloseDisplay(user);
}
} // namespace

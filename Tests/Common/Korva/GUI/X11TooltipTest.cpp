// A tooltip on a real X server of the test's own: the pointer, moved with
// XTEST, rests over an area and its text appears in an override-redirect
// window beside it; a press hides it.
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CTooltipBase.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"
#include "Support/CX11ServerTest.h"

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

using CPlainWindow = Korva::Testing::CPlainTestWindow;

using CPlainWidget = Korva::Testing::CPlainTestWidget;

class X11Tooltip : public Korva::Testing::CX11ServerTest
{
};

TEST_F(X11Tooltip, ThePointerRestingOverAnAreaShowsItsTextAndAPressHidesIt)
{
  {
    // Locals die in reverse order, the tooltip first and the window last, and the inner block ends
    // them all before the fixture's TearDown runs.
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
    // Declared ahead of the tooltip, which is handed its address, so the text outlives it.
    Korva::DataModel::CCaptureText text("Gain of the left channel");
    CTooltipBase tooltip(nullptr, false);
    tooltip.AddArea(child, &text, false);
    ASSERT_TRUE(tooltip.Create(static_cast<IWidget&>(child)));
    Pump(1);
    // The child covers x 50 to 149 and y 50 to 89 of the content, so (80, 60) falls inside it, at
    // (30, 10) of its own.
    const NG::SPoint at = content.GetNativeView()->ConvertToScreen({80, 60});
    // Five pixels to the left is x 75 of the content, still over the child, so the second motion
    // is a move within the area.
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), at.x - 5, at.y, 0);
    Pump(1);
    XTestFakeMotionEvent(m_user, DefaultScreen(m_user), at.x, at.y, 0);
    Pump(1);
    EXPECT_EQ(tooltip.GetShownWindow(), nullptr) << "not before the pointer rested";
    // Waits for at most 100 rounds of 20 ms sleep, about two seconds plus the pumping, and stops
    // as soon as a window shows.
    for (int i = 0; i < 100 && tooltip.GetShownWindow() == nullptr; ++i)
    {
      usleep(20000);
      Pump(1);
    }
    NG::INativeWindow* shown = tooltip.GetShownWindow();
    ASSERT_NE(shown, nullptr);
    // Asked over the test's own connection, so the answers are the server's state, not the
    // toolkit's record of it.
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_user, static_cast<Window>(shown->GetNativeHandle()), &attributes);
    EXPECT_EQ(attributes.override_redirect, True);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_GT(attributes.x, at.x);
    EXPECT_GT(attributes.y, at.y);
    // No motion came since, so the press lands at the resting point; the release keeps the button
    // from staying down.
    XTestFakeButtonEvent(m_user, 1, True, 0);
    XTestFakeButtonEvent(m_user, 1, False, 0);
    Pump(1);
    EXPECT_EQ(tooltip.GetShownWindow(), nullptr);
    tooltip.Detach();
  }
}
} // namespace

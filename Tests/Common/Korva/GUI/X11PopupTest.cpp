// A drop-down list on a real X server of the test's own, used with XTEST:
// a click opens its items in an override-redirect window that holds the
// pointer, a click on an item chooses it, a click elsewhere dismisses it.
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"
#include "Support/CX11ServerTest.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Widgets;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;

using CPlainWindow = Korva::Testing::CPlainTestWindow;

using CPlainWidget = Korva::Testing::CPlainTestWidget;

class CCounter : public Korva::Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

class X11Popup : public Korva::Testing::CX11ServerTest
{
};

TEST_F(X11Popup, AClickOpensTheItemsAndAClickOnOneChoosesIt)
{
  {
    CPlainWindow window;
    CPlainWidget content;
    CDropDownList list;
    window.SetPosition(C2DPoint(100, 100));
    window.SetSize(C2DSize(300, 200));
    content.SetSize(C2DSize(300, 200));
    ASSERT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
    ASSERT_TRUE(content.Create(static_cast<IWindow&>(window)));
    list.SetPosition(C2DPoint(20, 20));
    list.SetSize(C2DSize(160, 25));
    ASSERT_TRUE(list.CreateIn(content));
    for (const char* item : {"Low", "Mid", "High"})
      list.AddItem(item);
    list.SelectItem(0);
    CCounter changed;
    list.GetSelectionChangedEvent().AddListener(&changed);
    window.Show(true);
    Pump(1);
    const NG::SPoint below = list.GetNativeView()->ConvertToScreen({0, 25});
    struct SStep
    {
      const char* how;
      int clickX, clickY;
      int selected;
      int changes;
    } steps[] = {
        // The third row of the list under the control.
        {"third item", below.x + 30, below.y + 1 + 2 * CPopupList::kItemHeight + 10, 2, 1},
        {"outside", below.x + 600, below.y + 500, 2, 1},
    };
    for (const SStep& step : steps)
    {
      bool grabbed = false;
      bool overrideRedirect = false;
      // Once the list is open (inside its modal loop), the user clicks.
      NG::CRunLoop::GetMain().AddTimer(
          [&] {
            NG::INativeWindow* open = CPopupList::GetOpenWindow();
            ASSERT_NE(open, nullptr);
            grabbed = open->IsInputGrabbed();
            XWindowAttributes attributes{};
            XGetWindowAttributes(m_user, static_cast<Window>(open->GetNativeHandle()), &attributes);
            overrideRedirect = attributes.override_redirect == True;
            Click(step.clickX, step.clickY);
          },
          NG::CRunLoop::NowMs() + 50, 0, NG::kRunLoopCommonModes);
      const NG::SPoint on = list.GetNativeView()->ConvertToScreen({40, 12});
      Click(on.x, on.y);
      Pump(1);
      EXPECT_TRUE(grabbed) << step.how;
      EXPECT_TRUE(overrideRedirect) << step.how;
      EXPECT_EQ(CPopupList::GetOpenWindow(), nullptr) << step.how;
      EXPECT_EQ(list.GetSelectedIndex(), step.selected) << step.how;
      EXPECT_EQ(changed.count, step.changes) << step.how;
    }
    list.GetSelectionChangedEvent().RemoveListener(&changed);
  }
}
} // namespace

// A drop-down list on a real X server of the test's own, used with XTEST:
// a click opens its items in an override-redirect window that holds the
// pointer, a click on an item chooses it, a click elsewhere dismisses it.
#include "Korva/GUI/Native/CWidgetAdapter.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CDropDownListWidgetBase.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/X11/CX11GUI.h"
#include "Support/CX11ServerTest.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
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

// A shown window with a drop-down list of three items ("Low" selected) at
// (20, 20) of its content; they go before the server connection does.
class X11Popup : public Korva::Testing::CX11ServerTest
{
protected:
  void OpenListWindow()
  {
    window = std::make_unique<CPlainWindow>();
    content = std::make_unique<CPlainWidget>();
    list = std::make_unique<CDropDownList>();
    window->SetPosition(C2DPoint(100, 100));
    window->SetSize(C2DSize(300, 200));
    content->SetSize(C2DSize(300, 200));
    ASSERT_TRUE(window->Create(static_cast<NG::INativeWindow*>(nullptr)));
    ASSERT_TRUE(content->Create(static_cast<IWindow&>(*window)));
    list->SetPosition(C2DPoint(20, 20));
    list->SetSize(C2DSize(160, 25));
    ASSERT_TRUE(list->CreateIn(*content));
    for (const char* item : {"Low", "Mid", "High"})
      list->AddItem(item);
    list->SelectItem(0);
    window->Show(true);
  }
  void TearDown() override
  {
    list.reset();
    content.reset();
    window.reset();
    CX11ServerTest::TearDown();
  }

  std::unique_ptr<CPlainWindow> window;
  std::unique_ptr<CPlainWidget> content;
  std::unique_ptr<CDropDownList> list;
};

TEST_F(X11Popup, AClickOpensTheItemsAndAClickOnOneChoosesIt)
{
  {
    ASSERT_NO_FATAL_FAILURE(OpenListWindow());
    CCounter changed;
    list->GetSelectionChangedEvent().AddListener(&changed);
    Pump(1);
    const NG::SPoint below = list->GetNativeView()->ConvertToScreen({0, 25});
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
      const NG::SPoint on = list->GetNativeView()->ConvertToScreen({40, 12});
      Click(on.x, on.y);
      Pump(1);
      EXPECT_TRUE(grabbed) << step.how;
      EXPECT_TRUE(overrideRedirect) << step.how;
      EXPECT_EQ(CPopupList::GetOpenWindow(), nullptr) << step.how;
      EXPECT_EQ(list->GetSelectedIndex(), step.selected) << step.how;
      EXPECT_EQ(changed.count, step.changes) << step.how;
    }
    list->GetSelectionChangedEvent().RemoveListener(&changed);
  }
}
// An open list goes, with nothing chosen, on Escape, on a click in its
// own window outside it and when the program loses the focus, whatever the
// desktop did with the focus meanwhile: a window manager that gives the
// list's window the focus back leaves Escape and the arrows to the list,
// and the click there ends it instead of being lost.
TEST_F(X11Popup, AnOpenListEndsOnEscapeAClickElsewhereOrTheFocusLeavingWhereverTheFocusWent)
{
  ASSERT_NO_FATAL_FAILURE(OpenListWindow());
  window->SetFocus(true);
  Pump(3);
  const auto windowId = static_cast<Window>(window->GetNativeWindow()->GetNativeHandle());
  // Another program's window, for the focus to go to.
  const Window elsewhere = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 700, 500, 200, 100, 0, 0, 0);
  XMapWindow(m_user, elsewhere);
  XSync(m_user, False);
  Pump(3);
  const NG::SPoint inWindow = content->GetNativeView()->ConvertToScreen({250, 170});
  const auto key = [this](KeySym keysym) {
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, keysym), True, 0);
    XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, keysym), False, 0);
    XSync(m_user, False);
  };
  const struct
  {
    const char* how;
    std::function<void()> act;
    int selected;
  } steps[] = {
      {"Escape with the focus given back to the window",
       [&] {
         XSetInputFocus(m_user, windowId, RevertToParent, CurrentTime);
         key(XK_Escape);
       },
       0},
      {"a letter and Return with the focus given back to the window",
       [&] {
         XSetInputFocus(m_user, windowId, RevertToParent, CurrentTime);
         key(XK_m);
         key(XK_Return);
       },
       1},
      {"a click in the window", [&] { Click(inWindow.x, inWindow.y); }, 1},
      {"a click in the window with the focus given back to it",
       [&] {
         XSetInputFocus(m_user, windowId, RevertToParent, CurrentTime);
         Click(inWindow.x, inWindow.y);
       },
       1},
      {"the focus going to another program",
       [&] {
         XSetInputFocus(m_user, elsewhere, RevertToParent, CurrentTime);
         XSync(m_user, False);
       },
       1},
      // The list opens with the item chosen lit, and the pointer resting on
      // the control (the grab's first report of it) leaves it lit.
      {"Down and Return from the item chosen",
       [&] {
         XSetInputFocus(m_user, windowId, RevertToParent, CurrentTime);
         key(XK_Down);
         key(XK_Return);
       },
       2},
  };
  int opening = 0;
  for (const auto& step : steps)
  {
    bool opened = false;
    NG::CRunLoop::GetMain().AddTimer(
        [&] {
          opened = CPopupList::GetOpenWindow() != nullptr;
          step.act();
        },
        NG::CRunLoop::NowMs() + 100, 0, NG::kRunLoopCommonModes);
    // The list closes within a second, or the test closes it.
    const NG::RunLoopTimerId rescue = NG::CRunLoop::GetMain().AddTimer(
        [] {
          if (NG::INativeWindow* open = CPopupList::GetOpenWindow(); open != nullptr)
            NG::GetNativeGUI().StopModal(*open);
        },
        NG::CRunLoop::NowMs() + 1500, 0, NG::kRunLoopCommonModes);
    const double start = NG::CRunLoop::NowMs();
    // Each opening click at another place of the control: two at one place
    // would make a double click.
    const NG::SPoint on = list->GetNativeView()->ConvertToScreen({30 + 25 * opening++, 12});
    Click(on.x, on.y);
    Pump(1);
    const double took = NG::CRunLoop::NowMs() - start;
    NG::CRunLoop::GetMain().RemoveTimer(rescue);
    EXPECT_TRUE(opened) << step.how;
    EXPECT_EQ(CPopupList::GetOpenWindow(), nullptr) << step.how;
    EXPECT_LT(took, 1200) << step.how << ": the list stayed open";
    EXPECT_EQ(list->GetSelectedIndex(), step.selected) << step.how;
    window->SetFocus(true);
    Pump(3);
  }
  XDestroyWindow(m_user, elsewhere);
  XSync(m_user, False);
}
// A plug-in's list in a host's window: the host taking the focus back to
// its top-level window while the list is open (as some hosts do when a child
// window of another client takes it) leaves the list open, and the list
// still ends on Escape, which its grab brings it.
TEST_F(X11Popup, AListInAHostsWindowStaysOpenWhenTheHostTakesTheFocusBack)
{
  // The host's top-level window, and the inner window it gives the plug-in.
  const Window host = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 300, 200, 400, 300, 0, 0, 0x303030);
  const Window inner = XCreateSimpleWindow(m_user, host, 0, 30, 400, 270, 0, 0, 0x202020);
  XMapWindow(m_user, inner);
  XMapWindow(m_user, host);
  XSync(m_user, False);
  IWidget* parent = Korva::GUI::CWidgetAdapter::AdapterForForeignHandle(inner);
  ASSERT_NE(parent, nullptr);
  {
    CDropDownList hosted;
    hosted.SetPosition(C2DPoint(20, 20));
    hosted.SetSize(C2DSize(160, 25));
    ASSERT_TRUE(hosted.CreateIn(*parent));
    for (const char* item : {"Low", "Mid", "High"})
      hosted.AddItem(item);
    hosted.SelectItem(0);
    Pump(3);
    bool openAfterTheFocusWentBack = false;
    NG::CRunLoop::GetMain().AddTimer(
        [&] {
          XSetInputFocus(m_user, host, RevertToParent, CurrentTime);
          XSync(m_user, False);
        },
        NG::CRunLoop::NowMs() + 100, 0, NG::kRunLoopCommonModes);
    NG::CRunLoop::GetMain().AddTimer(
        [&] {
          openAfterTheFocusWentBack = CPopupList::GetOpenWindow() != nullptr;
          XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), True, 0);
          XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), False, 0);
          XSync(m_user, False);
        },
        NG::CRunLoop::NowMs() + 400, 0, NG::kRunLoopCommonModes);
    const NG::RunLoopTimerId rescue = NG::CRunLoop::GetMain().AddTimer(
        [] {
          if (NG::INativeWindow* open = CPopupList::GetOpenWindow(); open != nullptr)
            NG::GetNativeGUI().StopModal(*open);
        },
        NG::CRunLoop::NowMs() + 2000, 0, NG::kRunLoopCommonModes);
    const NG::SPoint on = hosted.GetNativeView()->ConvertToScreen({40, 12});
    const double start = NG::CRunLoop::NowMs();
    Click(on.x, on.y);
    Pump(1);
    NG::CRunLoop::GetMain().RemoveTimer(rescue);
    EXPECT_TRUE(openAfterTheFocusWentBack) << "the host's taking the focus back ended the list";
    EXPECT_EQ(CPopupList::GetOpenWindow(), nullptr);
    EXPECT_LT(NG::CRunLoop::NowMs() - start, 1500) << "Escape did not end the list";
    EXPECT_EQ(hosted.GetSelectedIndex(), 0);
    hosted.DestroyNativeView();
  }
  dynamic_cast<Korva::GUI::CWidgetAdapter*>(parent)->Detach();
  delete dynamic_cast<IObjectAdapter*>(parent);
  XDestroyWindow(m_user, host);
  Pump();
}
} // namespace

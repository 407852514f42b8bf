// Sub-menus of a pop-up menu on a real X server of the test's own, driven
// with XTEST: the pointer resting on an item with a sub-menu opens it
// beside the item after a moment, a diagonal pass towards it over another
// item keeps it open, Right opens it from the keys, Left and Escape close the
// innermost list, and an item chosen in a sub-menu reaches that menu once
// and the menu's event once.
#include "Korva/GUI/Menus/CPopupMenu.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CPopupList.h"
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
#include <vector>

namespace {
using namespace Korva::GUI;
using namespace Korva::GUI::Widgets;
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;
using CLog = std::vector<std::string>;

using CPlainWindow = Korva::Testing::CPlainTestWindow;

using CPlainWidget = Korva::Testing::CPlainTestWidget;

class CLogWord : public Korva::Core::ICommand
{
public:
  CLogWord(CLog& log, std::string word) : m_log(log), m_word(std::move(word)) {}
  void Execute() override { m_log.push_back(m_word); }

private:
  CLog& m_log;
  std::string m_word;
};

template <class TMenu>
class TLoggingMenu : public TMenu
{
public:
  template <class... TArgs>
  TLoggingMenu(CLog& log, std::string name, TArgs... args) : TMenu(args...), m_log(log), m_name(std::move(name))
  {
  }
  void OnItemSelected(int index) override
  {
    m_log.push_back(m_name + ":" + std::to_string(index));
    TMenu::OnItemSelected(index);
  }

private:
  CLog& m_log;
  std::string m_name;
};

// A shown top-level window with a content widget that the menus open over.
class CMenuHostTest : public Korva::Testing::CX11ServerTest
{
protected:
  void OpenHostWindow()
  {
    m_window = std::make_unique<CPlainWindow>();
    m_content = std::make_unique<CPlainWidget>();
    m_window->SetPosition(C2DPoint(100, 100));
    m_window->SetSize(C2DSize(300, 200));
    m_content->SetSize(C2DSize(300, 200));
    ASSERT_TRUE(m_window->Create(static_cast<NG::INativeWindow*>(nullptr)));
    ASSERT_TRUE(m_content->Create(static_cast<IWindow&>(*m_window)));
    m_window->Show(true);
    Pump();
  }
  // The window and its content go before the server connection does.
  void TearDown() override
  {
    m_content.reset();
    m_window.reset();
    CX11ServerTest::TearDown();
  }

  std::unique_ptr<CPlainWindow> m_window;
  std::unique_ptr<CPlainWidget> m_content;
};

class X11SubMenu : public CMenuHostTest
{
};

TEST_F(X11SubMenu, OpensAfterAHoverAndOnRightSurvivesADiagonalPassClosesOnLeftAndEscapeAndReportsTheChoiceOnce)
{
  Display* user = m_user;
  const auto moveTo = [&](int x, int y) { XTestFakeMotionEvent(user, DefaultScreen(user), x, y, 0); };
  const auto click = [&](int x, int y) {
    moveTo(x, y);
    XTestFakeButtonEvent(user, 1, True, 0);
    XTestFakeButtonEvent(user, 1, False, 0);
  };
  const auto key = [&](KeySym symbol) {
    XTestFakeKeyEvent(user, XKeysymToKeycode(user, symbol), True, 0);
    XTestFakeKeyEvent(user, XKeysymToKeycode(user, symbol), False, 0);
  };
  ASSERT_NO_FATAL_FAILURE(OpenHostWindow());
  {
    CLog log;
    TLoggingMenu<CPopupMenu> menu(log, "menu");
    auto* more = new TLoggingMenu<CMenu>(log, "more", "More");
    more->AddItem("One", "");
    more->AddItem("Two", "");
    menu.AddItem("Cut", "");
    menu.AddSubMenu(more, 1);
    menu.AddItem("Paste", "");
    CLogWord menuEvent(log, "menu event");
    CLogWord moreEvent(log, "more event");
    menu.GetItemSelectedEvent().AddListener(&menuEvent);
    more->GetItemSelectedEvent().AddListener(&moreEvent);

    // The menu opens at (200, 200): its rows are kItemHeight high from y 201.
    const int rowX = 240;
    const auto rowY = [](int top, int row) { return top + 1 + row * CPopupList::kItemHeight + 10; };
    // Each action runs at its time after the menu opened; the sub-list opens
    // kSubMenuOpenDelayMs (200) after the pointer came onto More, and a
    // switch held back for a pointer heading for it waits kSubMenuAimTimeoutMs
    // (300).
    struct SAction
    {
      double atMs;
      std::function<void()> act;
    };
    const auto subFrame = [] {
      NG::INativeWindow* sub = CPopupList::GetOpenWindow(1);
      return sub != nullptr ? sub->GetFrame() : NG::SRect{};
    };
    const auto nothing = [] {};
    // From More's row (y 231) towards the sub-list's lower half, over Paste's
    // row (y 242 to 261) inside the parent list (x 200 to 319).
    const C2DPoint acrossPaste(300, 248);
    struct SStep
    {
      const char* how;
      std::vector<SAction> actions;
      std::vector<int> depthsSeen; // before each action
      int answer;
      CLog log;
    } steps[] = {
        {"pointer onto More opens the sub-list after a rest; onto its second item, click",
         {{150, [&] { moveTo(rowX, rowY(200, 1)); }},
          {200, nothing},
          {550,
           [&] {
             const NG::SRect frame = subFrame();
             if (frame.IsEmpty())
               return; // the step's depths and log tell
             EXPECT_GE(frame.x, 200 + 100) << "the sub-list opens beside its parent";
             moveTo(frame.x + 20, rowY(frame.y, 0));
             click(frame.x + 20, rowY(frame.y, 1));
           }}},
         {1, 1, 2},
         -1,
         {"more:1", "menu event", "more event"}},
        {"pointer onto More and back up to Cut closes the sub-list at once, Escape dismisses",
         {{150, [&] { moveTo(rowX, rowY(200, 1)); }},
          {550, [&] { moveTo(rowX, rowY(200, 0)); }},
          {650, [&] { key(XK_Escape); }}},
         {1, 2, 1},
         -1,
         {}},
        {"a diagonal pass over Paste to the sub-list keeps it open; its second item, click",
         {{150, [&] { moveTo(rowX, rowY(200, 1)); }},
          {550, [&] { moveTo(acrossPaste.x, acrossPaste.y); }},
          {620,
           [&] {
             const NG::SRect frame = subFrame();
             if (frame.IsEmpty())
               return; // the step's depths and log tell
             EXPECT_LT(acrossPaste.y, frame.y + frame.height);
             click(frame.x + 12, rowY(frame.y, 1));
           }}},
         {1, 2, 2},
         -1,
         {"more:1", "menu event", "more event"}},
        {"a pointer that stops over Paste on its way lets Paste take over; Return chooses it",
         {{150, [&] { moveTo(rowX, rowY(200, 1)); }},
          {550, [&] { moveTo(acrossPaste.x, acrossPaste.y); }},
          {620, nothing},
          {1050, [&] { key(XK_Return); }}},
         {1, 2, 2, 1},
         2,
         {"menu:2", "menu event"}},
        // The pointer lies outside the list: nothing is lit until a key
        // lights the first item.
        {"Down, Down, Right, Left, Right, Down, Return",
         {{150,
           [&] {
             key(XK_Down);
             key(XK_Down);
           }},
          {300, [&] { key(XK_Right); }},
          {450, [&] { key(XK_Left); }},
          {600, [&] { key(XK_Right); }},
          {750,
           [&] {
             key(XK_Down);
             key(XK_Return);
           }}},
         {1, 1, 2, 1, 2},
         -1,
         {"more:1", "menu event", "more event"}},
        {"Right into the sub-list, Escape closes it, Down, Return chooses Paste",
         {{150,
           [&] {
             key(XK_Down);
             key(XK_Down);
             key(XK_Right);
           }},
          {300, [&] { key(XK_Escape); }},
          {450,
           [&] {
             key(XK_Down);
             key(XK_Return);
           }}},
         {1, 2, 1},
         2,
         {"menu:2", "menu event"}},
    };
    // One run of a step: what the menu answered, the depths the actions saw
    // and what was logged.
    struct SOutcome
    {
      int answer = 0;
      std::vector<int> seen;
      CLog log;
      int depthAfter = 0;
      bool operator==(const SOutcome&) const = default;
    };
    const auto run = [&](const SStep& step) {
      SOutcome outcome;
      log.clear();
      // Park the pointer away from where the menu opens.
      moveTo(20, 20);
      XSync(user, False);
      std::vector<NG::RunLoopTimerId> timers;
      const double opened = NG::CRunLoop::NowMs();
      for (const SAction& action : step.actions)
        timers.push_back(NG::CRunLoop::GetMain().AddTimer(
            [&] {
              XSync(user, False);
              outcome.seen.push_back(CPopupList::GetOpenDepth());
              action.act();
              XSync(user, False);
            },
            opened + action.atMs, 0, NG::kRunLoopCommonModes));
      // A list still open after the steps is a failure, not a hang.
      timers.push_back(NG::CRunLoop::GetMain().AddTimer(
          [&] {
            if (CPopupList::GetOpenDepth() == 0)
              return;
            outcome.seen.push_back(-CPopupList::GetOpenDepth());
            key(XK_Escape);
            key(XK_Escape);
            click(5, 5);
            XSync(user, False);
          },
          opened + step.actions.back().atMs + 500, 0, NG::kRunLoopCommonModes));
      outcome.answer = menu.TrackPopup(*m_content, C2DPoint(200, 200));
      for (const NG::RunLoopTimerId timer : timers)
        NG::CRunLoop::GetMain().RemoveTimer(timer);
      outcome.log = log;
      outcome.depthAfter = CPopupList::GetOpenDepth();
      return outcome;
    };
    for (const SStep& step : steps)
    {
      const SOutcome expected{step.answer, step.depthsSeen, step.log, 0};
      // The steps stand on real time (the menu's 200 and 300 ms against the
      // actions' times): a machine loaded far beyond its cores can deliver
      // an event late enough to change the story, so a step gets three
      // runs; a fault of the menu's own fails every one.
      SOutcome outcome;
      for (int attempt = 0; attempt < 3; ++attempt)
      {
        outcome = run(step);
        if (outcome == expected)
          break;
      }
      EXPECT_EQ(outcome.answer, step.answer) << step.how;
      EXPECT_EQ(outcome.seen, step.depthsSeen) << step.how;
      EXPECT_EQ(outcome.log, step.log) << step.how;
      EXPECT_EQ(outcome.depthAfter, 0) << step.how;
    }
    menu.GetItemSelectedEvent().RemoveListener(&menuEvent);
    more->GetItemSelectedEvent().RemoveListener(&moreEvent);
  }
}

class X11PopUpMenu : public CMenuHostTest
{
};

// The window manager's close request (the close box, wmctrl -c) reaches a
// window while one of its pop-up menus is open: the menu goes, choosing
// nothing, and the window closes once the menu's loop has returned, never
// under it.
TEST_F(X11PopUpMenu, ACloseRequestWhileAMenuIsOpenDismissesTheMenuThenClosesTheWindow)
{
  ASSERT_NO_FATAL_FAILURE(OpenHostWindow());
  CPlainWindow& window = *m_window;
  CPlainWidget& content = *m_content;
  const auto xWindow = static_cast<Window>(window.GetNativeWindow()->GetNativeHandle());

  CPopupMenu menu;
  menu.AddItem("Cut", "");
  menu.AddItem("Paste", "");
  int depthAtRequest = 0;
  bool hadToEscape = false;
  NG::CRunLoop& loop = NG::CRunLoop::GetMain();
  const double opened = NG::CRunLoop::NowMs();
  const NG::RunLoopTimerId request = loop.AddTimer(
      [&] {
        depthAtRequest = CPopupList::GetOpenDepth();
        RequestClose(xWindow);
      },
      opened + 150, 0, NG::kRunLoopCommonModes);
  // A menu the request left open is a failure, not a hang.
  const NG::RunLoopTimerId escape = loop.AddTimer(
      [&] {
        if (CPopupList::GetOpenDepth() == 0)
          return;
        hadToEscape = true;
        XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), True, 0);
        XTestFakeKeyEvent(m_user, XKeysymToKeycode(m_user, XK_Escape), False, 0);
        XSync(m_user, False);
      },
      opened + 1500, 0, NG::kRunLoopCommonModes);
  const int answer = menu.TrackPopup(content, C2DPoint(200, 200));
  const bool openWhenTheMenuReturned = window.HasNativeWindow();
  PumpUntil([&] { return !window.HasNativeWindow(); });
  loop.RemoveTimer(request);
  loop.RemoveTimer(escape);

  EXPECT_EQ(depthAtRequest, 1);
  EXPECT_EQ(answer, -1);
  EXPECT_FALSE(hadToEscape) << "the request left the menu open";
  EXPECT_TRUE(openWhenTheMenuReturned) << "the window closed under the menu";
  EXPECT_FALSE(window.HasNativeWindow()) << "the request was dropped";
  EXPECT_EQ(CPopupList::GetOpenDepth(), 0);
}
} // namespace

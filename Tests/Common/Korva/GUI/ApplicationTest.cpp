/*
 * Drives the application from launch to exit and checks the order in which it calls its handler,
 * then how its main window, menu and about box behave. The handler writes its calls to g_log,
 * which RunWith clears first, so a test can compare the log with the whole expected sequence.
 * Tests of the window and menu use an application that counts quits and needs no running loop. The
 * handler's settings are static and the fixture resets them before each test that uses it.
 */
#include "Korva/GUI/Application/CApplication.h"
#include "Korva/GUI/Dialogs/AboutBox.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "OffscreenWidgets.h"
#include "Platform/NativeGUI/Offscreen/COffscreenMenu.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace Korva::GUI;
namespace NG = Korva::Platform::NativeGUI;
using Korva::GUI::Testing::CTestWindow;

// Global because the handler's destructor writes to it too, and the tests read it after the
// handler is gone.
std::vector<std::string> g_log;

// A handler that logs every call and quits (or refuses) at launch.
class CLoggingHandler : public IApplicationHandler
{
public:
  bool Launch(IApplication& application) override
  {
    std::string line = "launch";
    for (int i = 0; i < application.GetArguments().GetCount(); ++i)
      line += std::string(" ") + application.GetArguments().GetValue(i);
    g_log.push_back(line);
    // The call is logged before the refusal, so a refused launch still shows in the log.
    if (refuse)
      return false;
    application.Quit();
    return true;
  }
  int Quit() override
  {
    g_log.push_back("quit");
    // Differs from the 0 that a run without a handler gives, so a test can tell that the exit code
    // came from here.
    return 7;
  }
  const char* GetName() override { return name; }
  bool OpenDocument(const char* path) override
  {
    g_log.push_back(std::string("open ") + path);
    // The size check comes first because size() - 7 would wrap around for a shorter path and
    // substr would throw. "song.preset" has 11 characters, so substr(4) gives ".preset"; a path
    // that is nothing but ".preset" is refused.
    return std::string(path).size() > 7 && std::string(path).substr(std::string(path).size() - 7) == ".preset";
  }
  ~CLoggingHandler() override { g_log.push_back("deleted"); }
  // Static because the handler is created inside RunApplication, where a test has no object to set
  // up beforehand.
  static bool refuse;
  static const char* name;
};
bool CLoggingHandler::refuse = false;
const char* CLoggingHandler::name = "Trellion";

IApplicationHandler* CreateHandler()
{
  return new CLoggingHandler();
}

void DeleteHandler(IApplicationHandler* handler)
{
  delete handler;
}

int RunWith(std::vector<std::string> arguments, CreateApplicationHandlerFunction create = CreateHandler)
{
  g_log.clear();
  std::vector<char*> argv;
  // Taken by reference: argv points into the strings of arguments, which live until RunApplication
  // returns. A copy would leave dangling pointers.
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  // Ends the array as main's argv ends; the count passed on leaves this entry out.
  argv.push_back(nullptr);
  return RunApplication(create, DeleteHandler, static_cast<int>(arguments.size()), argv.data());
}

class Application : public ::testing::Test
{
protected:
  void SetUp() override
  {
    unsetenv("DISPLAY");
    CLoggingHandler::refuse = false;
    CLoggingHandler::name = "Trellion";
  }
};

TEST_F(Application, DocumentsComeBeforeTheLaunchAndTheHandlerQuitsOnce)
{
  EXPECT_EQ(RunWith({"trellion", "-v", "song.preset"}), 7);
  // The document is opened first yet stays among the launch arguments, while "-v" isn't offered as
  // a document.
  EXPECT_EQ(g_log, (std::vector<std::string>{"open song.preset", "launch trellion -v song.preset", "quit", "deleted"}));
}

TEST_F(Application, ARefusedLaunchEndsTheApplicationAndNoHandlerGivesZero)
{
  CLoggingHandler::refuse = true;
  EXPECT_EQ(RunWith({"trellion"}), 7);
  EXPECT_EQ(g_log, (std::vector<std::string>{"launch trellion", "quit", "deleted"}));
  EXPECT_EQ(RunWith({"trellion", "a.preset"}, nullptr), 0);
  EXPECT_TRUE(g_log.empty());
}

// Quits from inside a modal session: a loop of its own in the application's
// loop, as a dialog runs one (the main window destroyed under an open
// dialog quits there). The session ends, and so must the application's
// loop, which a later timer would otherwise have to end.
class CModalQuitHandler : public CLoggingHandler
{
public:
  // Replaces the logging Launch, so the expected log has no "launch" line. The work is left to
  // timers, which fire once the application's loop runs.
  bool Launch(IApplication& application) override
  {
    NG::CRunLoop& loop = NG::CRunLoop::GetMain();
    (void)loop.AddTimer(
        [&application, &loop] {
          g_log.push_back("modal");
          bool asked = false;
          // The condition asks for the quit on its first call only and returns true every time, so
          // the session can't end by its own condition, only through the quit.
          loop.RunWhile(NG::kRunLoopModalPanelMode, [&] {
            if (!asked)
              application.Quit();
            asked = true;
            return true;
          });
          g_log.push_back("modal ended");
        },
        NG::CRunLoop::NowMs(), 0, NG::kRunLoopDefaultMode);
    // If the quit ended just the inner session, this timer would stop the loop after a second, and
    // the test would fail on an extra log line instead of hanging.
    fallback = loop.AddTimer(
        [&loop] {
          g_log.push_back("still running");
          loop.Stop();
        },
        NG::CRunLoop::NowMs() + 1000, 0, NG::kRunLoopDefaultMode);
    return true;
  }
  // Static so that the test can still remove the timer after the handler has been deleted.
  static NG::RunLoopTimerId fallback;
};
NG::RunLoopTimerId CModalQuitHandler::fallback{};

TEST_F(Application, AQuitInsideAModalSessionEndsTheApplicationsLoopToo)
{
  const auto create = []() -> IApplicationHandler* { return new CModalQuitHandler(); };
  EXPECT_EQ(RunWith({"trellion"}, create), 7);
  // The main loop is shared, so a timer left in it could fire during a later test.
  NG::CRunLoop::GetMain().RemoveTimer(CModalQuitHandler::fallback);
  EXPECT_EQ(g_log, (std::vector<std::string>{"modal", "modal ended", "quit", "deleted"}));
}

// Counts its quits instead of ending a loop.
class CCountingApplication : public CApplication
{
public:
  CCountingApplication() : CApplication(CreateHandler, DeleteHandler) {}
  void Quit() override { ++quits; }
  int quits = 0;
};

TEST_F(Application, OnlyTheCurrentMainWindowQuitsTheApplicationWhenItCloses)
{
  CCountingApplication application;
  CTestWindow first;
  CTestWindow second;
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  application.SetMainWindow(&first);
  application.SetMainWindow(&second);
  // The replaced window no longer quits the application.
  first.Close();
  EXPECT_EQ(application.quits, 0);
  // Switching off and on again must leave the window hooked up exactly once; a second hookup would
  // make the count below 2.
  application.SetQuitOnMainWindowClose(false);
  application.SetQuitOnMainWindowClose(true);
  second.Close();
  EXPECT_EQ(application.quits, 1);
}

// Linux has no Services menu and no hiding of other programs: the menu
// holds what works here, and each item does something.
TEST_F(Application, TheApplicationMenuHoldsTheItemsLinuxHasAndEachWorks)
{
  CCountingApplication application;
  // Bound to Quit so that choosing Preferences shows in the same counter: 1 after the Quit item, 2
  // after this one.
  Korva::Core::TCommand<CCountingApplication> preferences(&application, &CCountingApplication::Quit);
  std::unique_ptr<IMenu> main(application.CreateMainMenu(&preferences, nullptr, false));
  auto* native = static_cast<NG::COffscreenMenu*>(main->GetNativeMenu()->GetSubMenu(0));
  ASSERT_NE(native, nullptr);
  std::vector<std::string> titles;
  for (int i = 0; i < native->GetItemCount(); ++i)
    titles.push_back(native->IsSeparator(i) ? "-" : native->GetItemTitle(i));
  // Separators take up positions too, so the items chosen below sit at 0, 2, 4 and 6.
  EXPECT_EQ(titles, (std::vector<std::string>{"About Trellion", "-", "Preferences...", "-", "Hide Trellion", "-",
                                              "Quit Trellion"}));
  EXPECT_EQ(native->GetItemKeyEquivalent(2), ",");
  EXPECT_EQ(native->GetItemKeyEquivalent(4), "h");
  EXPECT_EQ(native->GetItemKeyEquivalent(6), "q");
  EXPECT_TRUE(native->Choose(6));
  EXPECT_EQ(application.quits, 1);
  EXPECT_TRUE(native->Choose(2));
  EXPECT_EQ(application.quits, 2);

  // About shows the about box with the name; Hide minimises the main window.
  CTestWindow window;
  ASSERT_TRUE(window.Create());
  application.SetMainWindow(&window);
  // The list of alerts outlives a single test, so it is emptied for the size of 1 to mean this
  // choice alone.
  Testing::Offscreen().ClearShownAlerts();
  EXPECT_TRUE(native->Choose(0));
  ASSERT_EQ(Testing::Offscreen().GetShownAlerts().size(), 1u);
  EXPECT_EQ(Testing::Offscreen().GetShownAlerts()[0].title, "About Trellion");
  EXPECT_EQ(Testing::Offscreen().GetShownAlerts()[0].message, "Trellion");
  EXPECT_EQ(Testing::Offscreen().GetShownAlerts()[0].buttons, std::vector<std::string>{"Close"});
  EXPECT_TRUE(native->Choose(4));
  EXPECT_EQ(static_cast<NG::COffscreenWindow*>(window.GetNativeWindow())->GetMinimizeCount(), 1);
  // The window is declared after the application and is destroyed first, so the application has to
  // let go of it here.
  application.ForgetMainWindow();
}

TEST_F(Application, WithoutANameOrCommandsTheMenuIsTheBareOne)
{
  CLoggingHandler::name = "";
  CCountingApplication application;
  std::unique_ptr<IMenu> main(application.CreateMainMenu(nullptr, nullptr, true));
  auto* native = main->GetNativeMenu()->GetSubMenu(0);
  std::vector<std::string> titles;
  for (int i = 0; i < native->GetItemCount(); ++i)
    titles.push_back(native->IsSeparator(i) ? "-" : native->GetItemTitle(i));
  // An empty name leaves no trailing space in the titles, and a null preferences command drops its
  // separator along with the item: five entries instead of seven.
  EXPECT_EQ(titles, (std::vector<std::string>{"About", "-", "Hide", "-", "Quit"}));
}

TEST(AboutBox, SaysTheNameVersionMakerAndCopyrightLeavingOutWhatIsEmpty)
{
  using Korva::GUI::Dialogs::SAboutInfo;
  EXPECT_EQ(Dialogs::AboutText(SAboutInfo{"Trellion", "1.2.0", "Korva Audio", "(c) 2026"}),
            "Trellion\nVersion 1.2.0\nBy Korva Audio\n(c) 2026");
  // An empty version takes the word "Version" and its line break with it, so no blank line is left
  // between the name and the maker.
  EXPECT_EQ(Dialogs::AboutText(SAboutInfo{"Trellion", "", "Korva Audio", ""}), "Trellion\nBy Korva Audio");
  EXPECT_EQ(Dialogs::AboutTitle(SAboutInfo{}), "About");
}
} // namespace

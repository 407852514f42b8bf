// The scanner child's progress window on an X server of the test's own.
#include "KorvaExt/StandAlonePlugin/CPluginScanProgressWindow.h"

#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Support/CX11ServerTest.h"

#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace KorvaExt::StandAlonePlugin {
namespace {
namespace NG = Korva::Platform::NativeGUI;

class CCounter : public Korva::Core::ICommand
{
public:
  explicit CCounter(std::atomic<int>& count) : m_count(count) {}
  void Execute() override { ++m_count; }

private:
  std::atomic<int>& m_count;
};

bool IsOffscreen()
{
  return dynamic_cast<NG::COffscreenGUI*>(&NG::GetNativeGUI()) != nullptr;
}

class PluginScanProgressWindowTest : public Korva::Testing::CX11ServerTest
{
};
} // namespace

TEST_F(PluginScanProgressWindowTest, ShowsTheTextRunsCancelAndEndsItsModalRunWhenClosedFromTheScanThread)
{
  std::atomic<int> cancels = 0;
  {
    CPluginScanProgressWindow window;
    window.SetTitle("Scanning Plug-ins");
    window.SetCancelCommand(new CCounter(cancels), true);
    ASSERT_TRUE(window.Create(nullptr));
    ASSERT_TRUE(window.GetWindow().HasCancelButton());
    EXPECT_TRUE(window.GetThreadInvoker()->IsCurrentThread());
    window.SetText("Scanning /usr/lib/vst/a.so");
    EXPECT_STREQ(window.GetWindow().GetMessage(), "Scanning /usr/lib/vst/a.so");
    Pump();

    // The button cancels the scan; the scan's end closes the window.
    window.GetWindow().GetCancelButton().Click();
    EXPECT_EQ(cancels.load(), 1);
    EXPECT_TRUE(window.GetWindow().HasNativeWindow());

    std::thread scan([&window] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      window.Close();
    });
    const auto started = std::chrono::steady_clock::now();
    window.RunModal();
    scan.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_FALSE(window.GetWindow().HasNativeWindow());
    // Closing at the scan's end is no cancel.
    EXPECT_EQ(cancels.load(), 1);
  }
  EXPECT_EQ(cancels.load(), 1);
}

TEST_F(PluginScanProgressWindowTest, ClosingItByItsCloseBoxCancelsTheScan)
{
  std::atomic<int> cancels = 0;
  CCounter cancel(cancels);
  CPluginScanProgressWindow window;
  window.SetCancelCommand(&cancel, false);
  ASSERT_TRUE(window.Create(nullptr));
  window.GetWindow().Close();
  EXPECT_EQ(cancels.load(), 1);
  // The scan's end that follows closes nothing more and cancels nothing.
  window.Close();
  EXPECT_EQ(cancels.load(), 1);
}

// The window Create names is the launcher's, another program's (here one
// the test's own connection made): the progress window says it belongs to
// it, so that a desktop keeps it, and its Cancel button, above it.
TEST_F(PluginScanProgressWindowTest, BelongsToTheLaunchersWindow)
{
  const Window launcher = XCreateSimpleWindow(m_user, DefaultRootWindow(m_user), 0, 0, 400, 300, 0, 0, 0);
  XMapWindow(m_user, launcher);
  XSync(m_user, False);
  CPluginScanProgressWindow window;
  ASSERT_TRUE(window.Create(reinterpret_cast<void*>(static_cast<uintptr_t>(launcher))));
  Pump();
  Window owner = 0;
  XGetTransientForHint(m_user, static_cast<Window>(window.GetWindow().GetNativeWindow()->GetNativeHandle()), &owner);
  EXPECT_EQ(owner, launcher);
  window.Close();
  XDestroyWindow(m_user, launcher);
  XSync(m_user, False);
}

TEST(PluginScanProgressWindowOnDisplay, OpensDISPLAYForTheWindowsLifeAndGivesNoneWithoutIt)
{
  const char* saved = std::getenv("DISPLAY");
  const std::string savedDisplay = saved != nullptr ? saved : "";
  Korva::Testing::CXvfb server;
  ASSERT_TRUE(server.IsRunning());
  ASSERT_TRUE(IsOffscreen());

  for (const char* display : {"", ":1999"})
  {
    setenv("DISPLAY", display, 1);
    EXPECT_EQ(CreatePluginScanProgressWindowOnDisplay(), nullptr) << display;
  }
  setenv("DISPLAY", server.GetDisplay().c_str(), 1);
  {
    auto window = CreatePluginScanProgressWindowOnDisplay();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsOffscreen());
    ASSERT_TRUE(window->Create(nullptr));
    window->Close();
    window->RunModal();
  }
  EXPECT_TRUE(IsOffscreen());
  if (saved != nullptr)
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

} // namespace KorvaExt::StandAlonePlugin

// The hosting core's dialogs on a real X server of the test's own, answered
// from the keyboard through XTEST as a user answers them: the load error's
// box by Return, the shell choice by Return and Escape, the missing
// plug-ins report closed by Return. Pictures under the build folder:
// X11PluginHostLoadError.png, X11PluginHostShellChoice.png,
// X11PluginHostMissingReport.png.
#include "Korva/AppEngine/HostingGUI/CPluginHostDialogs.h"

#include "Korva/Audio/PluginHost/Loaders/PluginLoadErrors.h"
#include "Korva/GUI/Dialogs/CErrorReportDialog.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {
namespace NG = Platform::NativeGUI;

class X11PluginHostDialogs : public Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    if (!HasFatalFailure())
      CPluginHostDialogs::Retain();
  }
  void TearDown() override
  {
    if (m_gui != nullptr)
      CPluginHostDialogs::Release();
    CX11ServerTest::TearDown();
  }

  Window FocusedWindow()
  {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(m_user, &window, &revert);
    return window;
  }
  void SaveFocused(const char* name)
  {
    const Testing::CX11WindowPicture picture(m_user, FocusedWindow());
    EXPECT_TRUE(picture.IsValid()) << name;
    picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/" + name);
  }
  void PressKey(KeySym key)
  {
    const KeyCode code = XKeysymToKeycode(m_user, key);
    XTestFakeKeyEvent(m_user, code, True, 0);
    XTestFakeKeyEvent(m_user, code, False, 0);
    XSync(m_user, False);
  }
  // Once the modal window is up (from a timer of its own modal loop): its
  // picture, then the key.
  void AnswerModalWith(KeySym key, const char* picture)
  {
    NG::CRunLoop::GetMain().AddTimer(
        [this, key, picture] {
          if (picture != nullptr)
            SaveFocused(picture);
          PressKey(key);
        },
        NG::CRunLoop::NowMs() + 400, 0, NG::kRunLoopCommonModes);
  }
};

TEST_F(X11PluginHostDialogs, TheLoadErrorBoxEndsWithReturn)
{
  AnswerModalWith(XK_Return, "X11PluginHostLoadError.png");
  const double start = NG::CRunLoop::NowMs();
  ShowPluginLoadError("Broken", "VST3");
  EXPECT_LT(NG::CRunLoop::NowMs() - start, 10000.0);
}

TEST_F(X11PluginHostDialogs, TheShellChoiceConfirmsWithReturnAndRefusesWithEscape)
{
  const std::vector<std::string> items = {"Shell A", "Shell B"};
  AnswerModalWith(XK_Return, "X11PluginHostShellChoice.png");
  EXPECT_EQ(CPluginHostDialogs::GetInstalled()->RunChoiceDialog(nullptr, "VST Plug-In Shell - Select",
                                                                "Please select the plug-in to insert:", items),
            0);
  AnswerModalWith(XK_Escape, nullptr);
  EXPECT_EQ(CPluginHostDialogs::GetInstalled()->RunChoiceDialog(nullptr, "VST Plug-In Shell - Select",
                                                                "Please select the plug-in to insert:", items),
            -1);
}

TEST_F(X11PluginHostDialogs, TheMissingPluginsReportTakesTheFocusAndReturnClosesIt)
{
  ReportMissingPlugin("Lost Synth", "/usr/lib/vst/LostSynth-vst.so");
  ReportMissingPlugin("Gone Reverb", "/usr/lib/vst3/GoneReverb.vst3");
  GUI::Dialogs::CErrorReportDialog* report = nullptr;
  PumpUntil([&] {
    report = CPluginHostDialogs::GetInstalled()->GetReportDialog();
    return report != nullptr && report->GetNativeWindow() != nullptr &&
           FocusedWindow() == static_cast<Window>(report->GetNativeWindow()->GetNativeHandle());
  });
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->GetNativeWindow(), nullptr);
  Pump(6);
  SaveFocused("X11PluginHostMissingReport.png");
  PressKey(XK_Return);
  PumpUntil([&] { return report->GetNativeWindow() == nullptr; });
  EXPECT_EQ(report->GetNativeWindow(), nullptr) << "Return closes the report";
}

} // namespace
} // namespace Korva::Audio::PluginHost

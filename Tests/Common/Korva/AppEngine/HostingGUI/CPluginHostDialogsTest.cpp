// The hosting core's dialogs on the toolkit, over the off-screen back end:
// installed while an editor holds them, the shell choice ended by its keys,
// the load error's alert and the missing plug-ins report with the texts the
// hosting core gives them, reached through the core's own calls. Pictures
// under the build folder: PluginHostShellChoice.png,
// PluginHostMissingReport.png.
#include "Korva/AppEngine/HostingGUI/CPluginHostDialogs.h"

#include "Common/Korva/GUI/OffscreenWidgets.h"
#include "Korva/Audio/PluginHost/Loaders/CMissingPluginsReporter.h"
#include "Korva/Audio/PluginHost/Loaders/PluginLoadErrors.h"
#include "Korva/GUI/Dialogs/CErrorReportDialog.h"
#include "Korva/GUI/Dialogs/CDropDownDialog.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::Audio::PluginHost {
namespace {
namespace NG = Platform::NativeGUI;
using GUI::Testing::KeyDown;
using GUI::Testing::Offscreen;

void SavePicture(NG::INativeWindow& window, const char* name)
{
  auto& content = static_cast<NG::COffscreenView&>(window.GetContentView());
  cairo_surface_t* picture = content.Render(1.0);
  EXPECT_EQ(cairo_surface_write_to_png(picture, (std::string(KORVA_TEST_BINARY_DIR) + "/" + name).c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(picture);
}

// The window the choice dialog runs in: the one on top of the modal stack.
GUI::Dialogs::CDropDownDialog* RunningChoice()
{
  NG::INativeWindow* window = GUI::GetKeyNativeWindow();
  return window == nullptr ? nullptr : dynamic_cast<GUI::Dialogs::CDropDownDialog*>(window->GetClient());
}

void RunMainLoop()
{
  for (int i = 0; i < 10; ++i)
    (void)NG::CRunLoop::GetMain().DispatchPending();
}

class CPluginHostDialogsTest : public ::testing::Test
{
protected:
  CPluginHostDialogsTest()
  {
    Offscreen().ClearShownAlerts();
    CPluginHostDialogs::Retain();
  }
  ~CPluginHostDialogsTest() override { CPluginHostDialogs::Release(); }
  CPluginHostDialogs& Dialogs() { return *CPluginHostDialogs::GetInstalled(); }
};

TEST(CPluginHostDialogsUse, TheFirstEditorInstallsThemAndTheLastRemovesThem)
{
  ASSERT_EQ(GetPluginHostDialogs(), nullptr);
  CPluginHostDialogs::Retain();
  IPluginHostDialogs* installed = GetPluginHostDialogs();
  ASSERT_NE(installed, nullptr);
  CPluginHostDialogs::Retain();
  EXPECT_EQ(GetPluginHostDialogs(), installed) << "a second editor shares them";
  CPluginHostDialogs::Release();
  EXPECT_EQ(GetPluginHostDialogs(), installed);
  CPluginHostDialogs::Release();
  EXPECT_EQ(GetPluginHostDialogs(), nullptr);
  CPluginHostDialogs::Release();
  EXPECT_EQ(GetPluginHostDialogs(), nullptr) << "an unmatched release does nothing";
}

// Return confirms the item the list shows, Escape refuses, each as the key
// window gets it. The dialog carries the core's title and text.
TEST_F(CPluginHostDialogsTest, TheShellChoiceEndsByItsKeys)
{
  const std::vector<std::string> items = {"Shell A", "Shell B", "Shell C"};
  const struct
  {
    const char* how;
    int selected;
    int key;
    int answer;
  } runs[] = {
      {"Return", 0, GUI::Keys::kKeyEnter, 0},
      {"Escape", 1, GUI::Keys::kKeyEsc, -1},
      {"third, Return", 2, GUI::Keys::kKeyEnter, 2},
  };
  for (const auto& run : runs)
  {
    std::string title;
    bool pictured = run.answer != 0;
    Offscreen().Post([&] {
      GUI::Dialogs::CDropDownDialog* dialog = RunningChoice();
      ASSERT_NE(dialog, nullptr) << run.how;
      title = dialog->GetTitle();
      EXPECT_EQ(dialog->GetList().GetItemCount(), 3);
      if (!pictured)
        SavePicture(*dialog->GetNativeWindow(), "PluginHostShellChoice.png");
      dialog->GetList().SelectItem(run.selected);
      NG::INativeWindow& window = *dialog->GetNativeWindow();
      window.GetClient()->OnNativeWindowKey(window, KeyDown(run.key, run.key == GUI::Keys::kKeyEnter ? "\r" : ""));
    });
    EXPECT_EQ(Dialogs().RunChoiceDialog(nullptr, "VST3 Plug-In Shell - Select", "Please select the plug-in to insert:",
                                        items),
              run.answer)
        << run.how;
    EXPECT_EQ(title, "VST3 Plug-In Shell - Select") << run.how;
  }
}

TEST_F(CPluginHostDialogsTest, TheLoadErrorIsACriticalAlertWithTheCoresText)
{
  ShowPluginLoadError("Broken", "VST");
  const auto& alerts = Offscreen().GetShownAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Error Loading the Plug-In");
  EXPECT_EQ(alerts[0].message, "Could not load \"Broken\"\n\nPlease check that this is a compatible 64-bit Intel VST "
                               "plug-in.");
  EXPECT_EQ(alerts[0].type, 10 + static_cast<int>(NG::EAlertStyle::kCritical));
}

// A burst of reports (a preset naming missing plug-ins) fills one window
// once, sorted and without repeats; the next burst appends and shows it
// again; Return closes it, which drops its lines.
TEST_F(CPluginHostDialogsTest, MissingPluginsReachOneReportWindowThatReturnCloses)
{
  ReportMissingPlugin("Lost Synth", "/usr/lib/vst/LostSynth-vst.so");
  ReportMissingPlugin("Gone Reverb", "/usr/lib/vst3/GoneReverb.vst3");
  ReportMissingPlugin("Lost Synth", "/usr/lib/vst/LostSynth-vst.so");
  RunMainLoop();
  GUI::Dialogs::CErrorReportDialog* report = Dialogs().GetReportDialog();
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->GetNativeWindow(), nullptr) << "the report is shown";
  EXPECT_EQ(std::string(report->GetTitle()), CMissingPluginsReporter::Get().GetTitle());
  EXPECT_NE(std::string(report->GetTitle()).find(" Missing Plug-Ins Report"), std::string::npos);
  EXPECT_EQ(report->GetLog().GetText(), "Gone Reverb (GoneReverb.vst3)\nLost Synth (LostSynth-vst.so)\n");
  EXPECT_EQ(report->GetNativeWindow()->GetLevel(), 1000) << "above the other windows";
  SavePicture(*report->GetNativeWindow(), "PluginHostMissingReport.png");

  ReportMissingPlugin("Third", "Audio Unit");
  RunMainLoop();
  EXPECT_EQ(report->GetLog().GetText(),
            "Gone Reverb (GoneReverb.vst3)\nLost Synth (LostSynth-vst.so)\nThird (Audio Unit)\n");

  report->OnNativeKeyEvent(KeyDown(GUI::Keys::kKeyEnter, "\r"));
  EXPECT_EQ(report->GetNativeWindow(), nullptr);
  ReportMissingPlugin("Fourth", nullptr);
  RunMainLoop();
  ASSERT_NE(report->GetNativeWindow(), nullptr) << "a later report opens it again";
  EXPECT_EQ(report->GetLog().GetText(), "Fourth\n");
  report->OnNativeKeyEvent(KeyDown(GUI::Keys::kKeyEsc));
  EXPECT_EQ(report->GetNativeWindow(), nullptr);
}

// Reports made while no editor holds the dialogs wait, and show when one
// opens, also after the dialogs were removed with a report still posted.
TEST(CPluginHostDialogsUse, ReportsMadeWithoutWindowsShowWhenAnEditorOpens)
{
  CPluginHostDialogs::Retain();
  ReportMissingPlugin("Posted Then Dropped", nullptr);
  CPluginHostDialogs::Release(); // its post goes with the old dialogs
  ReportMissingPlugin("Waiting", nullptr);
  CPluginHostDialogs::Retain();
  RunMainLoop();
  GUI::Dialogs::CErrorReportDialog* report = CPluginHostDialogs::GetInstalled()->GetReportDialog();
  ASSERT_NE(report, nullptr);
  ASSERT_NE(report->GetNativeWindow(), nullptr);
  EXPECT_EQ(report->GetLog().GetText(), "Posted Then Dropped\nWaiting\n");
  CPluginHostDialogs::Release();
  EXPECT_EQ(GetPluginHostDialogs(), nullptr);
}

} // namespace
} // namespace Korva::Audio::PluginHost

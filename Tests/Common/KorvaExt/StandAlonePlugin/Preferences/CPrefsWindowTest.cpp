// The preferences window on the off-screen back end with fake devices: its
// tabs, the tab remembered across openings, and the setup saved by every
// way of closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Korva/GUI/InputEvents.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CPrefsWindow.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Platform/NativeGUI/Offscreen/COffscreenWindow.h"
#include "Support/TestFolder.h"
#include "Common/KorvaExt/StandAlonePlugin/Engine/FakeDeviceSystems.h"

namespace {
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;
using KorvaExt::StandAlonePlugin::CPrefsWindow;
namespace NG = Korva::Platform::NativeGUI;

class CPrefsWindowTest : public ::testing::Test
{
protected:
  NG::COffscreenWindow& Native() { return *static_cast<NG::COffscreenWindow*>(m_window.GetNativeWindow()); }
  bool SetupWritten() const { return std::filesystem::exists(m_window.GetSetupPath()); }

  Korva::Testing::CTestFolder m_folder;
  Korva::Testing::CFakeAudioSystem m_audio;
  Korva::Testing::CFakeMIDISystem m_midi;
  CAudioMIDIEngine m_engine{m_audio, m_midi};
  CPrefsWindow m_window{m_engine, m_folder.Join("audio-midi-setup.xml")};
};

TEST_F(CPrefsWindowTest, OpensOnGeneralWithItsTabsAndShowingAgainRebuildsNothing)
{
  m_window.Show();
  ASSERT_TRUE(m_window.HasNativeWindow());
  EXPECT_TRUE(m_window.IsVisible());
  EXPECT_EQ(Native().GetTitle(), "Audio/MIDI Preferences");
  EXPECT_EQ(m_window.GetTabs().GetTabCount(), 3);
  EXPECT_EQ(m_window.GetTabs().GetSelectedTab(), CPrefsWindow::kGeneralTab);
  ASSERT_NE(m_window.GetOkButton().GetNativeView(), nullptr);
  EXPECT_EQ(m_window.GetDefaultButtonManager().GetDefaultButton(), &m_window.GetOkButton());
  EXPECT_FALSE(SetupWritten()) << "opening saves nothing";

  m_window.GetTabs().SelectTab(CPrefsWindow::kMIDIInTab);
  auto* okView = m_window.GetOkButton().GetNativeView();
  m_window.Show();
  EXPECT_EQ(m_window.GetOkButton().GetNativeView(), okView);
  EXPECT_EQ(m_window.GetTabs().GetTabCount(), 3);
  EXPECT_EQ(m_window.GetTabs().GetSelectedTab(), CPrefsWindow::kMIDIInTab);
}

// Each way of closing saves the setup and the next opening comes back to
// the tab last shown.
TEST_F(CPrefsWindowTest, EveryWayOfClosingSavesAndTheNextOpeningShowsTheLastTab)
{
  struct SCase
  {
    const char* how;
    std::function<void()> close;
  };
  const std::vector<SCase> cases = {
      {"Ok",
       [this] {
         m_window.GetOkButton().Click();
         EXPECT_TRUE(m_window.HasNativeWindow()) << "the click only posts the close";
         NG::CRunLoop::GetMain().DispatchPending();
       }},
      {"Escape",
       [this] {
         NG::SKeyEvent escape;
         escape.kind = NG::EKeyEventKind::kKeyDown;
         escape.keyCode = Korva::GUI::Keys::kKeyEsc;
         Native().DispatchKey(escape);
       }},
      {"close box", [this] { EXPECT_TRUE(Native().PressCloseBox()); }},
      {"Close", [this] { m_window.Close(); }},
  };
  int tab = CPrefsWindow::kMIDIOutTab;
  for (const SCase& c : cases)
  {
    std::filesystem::remove(m_window.GetSetupPath());
    m_window.Show();
    m_window.GetTabs().SelectTab(tab);
    c.close();
    EXPECT_FALSE(m_window.HasNativeWindow()) << c.how;
    EXPECT_TRUE(SetupWritten()) << c.how;
    EXPECT_EQ(m_window.GetTabs().GetTabCount(), 0) << c.how;
    m_window.Show();
    EXPECT_EQ(m_window.GetTabs().GetTabCount(), 3) << c.how;
    EXPECT_EQ(m_window.GetTabs().GetSelectedTab(), tab) << c.how;
    m_window.Close();
    tab = tab == CPrefsWindow::kMIDIOutTab ? CPrefsWindow::kMIDIInTab : CPrefsWindow::kMIDIOutTab;
  }
}

TEST_F(CPrefsWindowTest, ClosingAWindowThatIsNotOpenSavesNothing)
{
  m_window.Close();
  EXPECT_FALSE(SetupWritten());
}
} // namespace

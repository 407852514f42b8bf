// The preferences window on the off-screen back end with fake devices: its
// tabs, the tab remembered across openings, and the setup saved by every
// way of closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Korva/GUI/InputEvents.h"
#include "Korva/GUI/Native/CWidget.h"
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

// Tab walks the General page's text fields, Shift+Tab back, round the ends;
// Escape still closes the window from a field.
TEST_F(CPrefsWindowTest, TabWalksTheGeneralPagesFieldsAndEscapeStillCloses)
{
  m_window.Show();
  auto& general = m_window.GetGeneralPane();
  const std::vector<Korva::GUI::IWidget*> fields = {general.GetEditBox("Buffer Size:"), general.GetEditBox("Tempo:"),
                                                    general.GetEditBox("Time Signature:", 0),
                                                    general.GetEditBox("Time Signature:", 1)};
  for (Korva::GUI::IWidget* field : fields)
    ASSERT_NE(field, nullptr);
  auto press = [this](int key, uint32_t modifiers = 0) {
    NG::SKeyEvent event;
    event.keyCode = key;
    event.modifiers = modifiers;
    event.characters = key == Korva::GUI::Keys::kKeyTab ? "\t" : "\x1b";
    Native().DispatchKey(event);
    event.kind = NG::EKeyEventKind::kKeyUp;
    if (m_window.HasNativeWindow())
      Native().DispatchKey(event);
  };
  auto focused = [&] {
    for (size_t index = 0; index < fields.size(); ++index)
      if (dynamic_cast<Korva::GUI::CWidget*>(fields[index])->HasFocus())
        return static_cast<int>(index);
    return -1;
  };
  const uint32_t shift = NG::ModifierBit(Korva::GUI::Keys::kModifierShift);
  const struct
  {
    uint32_t modifiers;
    int focused;
  } steps[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 0}, {shift, 3}, {shift, 2}};
  for (const auto& step : steps)
  {
    press(Korva::GUI::Keys::kKeyTab, step.modifiers);
    EXPECT_EQ(focused(), step.focused) << (step.modifiers != 0 ? "Shift+Tab" : "Tab");
  }
  press(Korva::GUI::Keys::kKeyEsc);
  EXPECT_FALSE(m_window.HasNativeWindow()) << "Escape from a field closes the window";
}

TEST_F(CPrefsWindowTest, ClosingAWindowThatIsNotOpenSavesNothing)
{
  m_window.Close();
  EXPECT_FALSE(SetupWritten());
}
} // namespace

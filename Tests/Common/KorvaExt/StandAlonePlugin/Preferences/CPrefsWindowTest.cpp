// The preferences window on the off-screen back end with fake devices: its
// tabs, the tab remembered across openings, and the setup saved by every
// way of closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Korva/GUI/InputEvents.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Korva/GUI/System/NativeUtilities.h"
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

// Runs a real window on the off-screen back end, where keys and the close box are sent straight to
// the native window. Saving is judged by whether the setup file exists. The window is constructed
// closed, so each test decides when to show it.
class CPrefsWindowTest : public ::testing::Test
{
protected:
  // The cast is unchecked and holds only on the off-screen back end while the window is open, so
  // call this between Show and a close.
  NG::COffscreenWindow& Native() { return *static_cast<NG::COffscreenWindow*>(m_window.GetNativeWindow()); }
  bool SetupWritten() const { return std::filesystem::exists(m_window.GetSetupPath()); }

  // The window refers to the engine and the engine to the fake systems, so this order keeps each
  // alive as long as its user.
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

  // A tab other than the first is chosen so that a rebuild would show, either as a new Ok view or
  // as a jump back to General.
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
  // Pairs a name for the failure messages with the action that closes the window.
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
         // Runs the posted close. Without it the window would still be open when the loop below
         // checks it.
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
    // Clears the file left by the previous case, so the check below can only pass on this case's
    // own save. On the first pass there is no file, and remove then just returns false.
    std::filesystem::remove(m_window.GetSetupPath());
    m_window.Show();
    m_window.GetTabs().SelectTab(tab);
    c.close();
    EXPECT_FALSE(m_window.HasNativeWindow()) << c.how;
    EXPECT_TRUE(SetupWritten()) << c.how;
    // Closing empties the tab row, so the tab found after the next Show comes from what the window
    // remembered.
    EXPECT_EQ(m_window.GetTabs().GetTabCount(), 0) << c.how;
    m_window.Show();
    EXPECT_EQ(m_window.GetTabs().GetTabCount(), 3) << c.how;
    EXPECT_EQ(m_window.GetTabs().GetSelectedTab(), tab) << c.how;
    // Closes again so that the next case starts with a true opening. This close may save too,
    // which is one more reason for the removal at the top of the loop.
    m_window.Close();
    // Alternates MIDI Out and MIDI In, so a tab remembered from the previous case cannot pass for
    // this one.
    tab = tab == CPrefsWindow::kMIDIOutTab ? CPrefsWindow::kMIDIInTab : CPrefsWindow::kMIDIOutTab;
  }
}

// Tab walks every control of the page shown, the tab row and Ok in reading
// order, Shift+Tab back, round the ends: the drop-downs, buttons and check
// boxes as well as the text fields, never a control of a hidden page.
// Escape still closes the window from a field.
TEST_F(CPrefsWindowTest, TabWalksEveryControlOfThePageShownAndEscapeStillCloses)
{
  m_window.Show();
  // Sends a key down and then the same event as a key up. The first dispatch relies on the event's
  // default kind.
  auto press = [this](int key, uint32_t modifiers = 0) {
    NG::SKeyEvent event;
    event.keyCode = key;
    event.modifiers = modifiers;
    event.characters = key == Korva::GUI::Keys::kKeyTab ? "\t" : "\x1b";
    Native().DispatchKey(event);
    event.kind = NG::EKeyEventKind::kKeyUp;
    // Escape closes the window on the key down, and then there is no native window left to take
    // the key up.
    if (m_window.HasNativeWindow())
      Native().DispatchKey(event);
  };
  auto focused = [this]() -> const Korva::GUI::IWidget* {
    return Korva::GUI::NativeUtilities::GetWidgetOfView(Native().GetFocusedView());
  };
  // One round of Tab from no focus, back at the first control.
  auto walk = [&](uint32_t modifiers) {
    std::vector<const Korva::GUI::IWidget*> visited;
    // The bound ends the walk if focus never returns to the first control, so a broken chain fails
    // a check instead of hanging.
    for (int step = 0; step < 200; ++step)
    {
      press(Korva::GUI::Keys::kKeyTab, modifiers);
      // Tested before recording, so the first control is listed once. With controls A, B and C it
      // takes four presses, and focus is left on A.
      if (!visited.empty() && focused() == visited.front())
        break;
      visited.push_back(focused());
    }
    return visited;
  };
  // Gives the widget's position, or the list's size when it is absent. Below the size therefore
  // means reached, and equal to it means never visited.
  auto at = [](const std::vector<const Korva::GUI::IWidget*>& order, const Korva::GUI::IWidget* widget) {
    return static_cast<int>(std::find(order.begin(), order.end(), widget) - order.begin());
  };
  auto& general = m_window.GetGeneralPane();
  const std::vector<const Korva::GUI::IWidget*> forward = walk(0);
  ASSERT_FALSE(forward.empty());
  EXPECT_EQ(forward.front(), &m_window.GetTabs()) << "the tab row first";
  EXPECT_EQ(forward.back(), &m_window.GetOkButton()) << "Ok last";
  // The fake system has one driver and no devices: no driver or device
  // lists, no channel maps.
  const std::vector<const Korva::GUI::IWidget*> inOrder = {&m_window.GetTabs(),
                                                           &general.GetSampleRateList(),
                                                           general.GetEditBox("Buffer Size:"),
                                                           general.GetEditBox("Tempo:"),
                                                           general.GetEditBox("Time Signature:", 0),
                                                           general.GetEditBox("Time Signature:", 1),
                                                           &general.GetTapTempoButton(),
                                                           &general.GetRestartButton(),
                                                           &m_window.GetOkButton()};
  for (size_t index = 0; index < inOrder.size(); ++index)
  {
    ASSERT_NE(inOrder[index], nullptr) << index;
    EXPECT_LT(at(forward, inOrder[index]), static_cast<int>(forward.size())) << "control " << index << " is reached";
    if (index > 0)
    {
      // Compares positions rather than neighbours, so other controls may sit between two listed
      // ones.
      EXPECT_LT(at(forward, inOrder[index - 1]), at(forward, inOrder[index])) << "control " << index << " in order";
    }
  }
  // The walk stops only on the first control, so a later one visited twice would make the set
  // smaller than the list.
  EXPECT_EQ(std::set<const Korva::GUI::IWidget*>(forward.begin(), forward.end()).size(), forward.size())
      << "each control once a round";

  const uint32_t shift = NG::ModifierBit(Korva::GUI::Keys::kModifierShift);
  // The forward walk left focus on the tab row, so one step back has to wrap round to Ok.
  press(Korva::GUI::Keys::kKeyTab, shift);
  EXPECT_EQ(focused(), &m_window.GetOkButton()) << "Shift+Tab from the first goes round to the last";
  // From Ok back round to Ok: the same controls the other way.
  std::vector<const Korva::GUI::IWidget*> backward = walk(shift);
  std::reverse(backward.begin(), backward.end());
  std::vector<const Korva::GUI::IWidget*> okFirst = forward;
  // Moves Ok from the end to the front. For A, B, Ok the backward walk records B, A, Ok, which
  // reversed is Ok, A, B, the same as the rotated forward list.
  std::rotate(okFirst.begin(), okFirst.end() - 1, okFirst.end());
  EXPECT_EQ(backward, okFirst);

  // The MIDI In page's controls replace the General page's.
  m_window.GetTabs().SelectTab(CPrefsWindow::kMIDIInTab);
  // Focus after a tab change is not assumed, so only membership is checked here, not order.
  const std::vector<const Korva::GUI::IWidget*> midi = walk(0);
  EXPECT_LT(at(midi, &m_window.GetMIDIInPane().GetModeList()), static_cast<int>(midi.size()));
  EXPECT_EQ(at(midi, &general.GetSampleRateList()), static_cast<int>(midi.size())) << "a hidden page's control";

  m_window.GetTabs().SelectTab(CPrefsWindow::kGeneralTab);
  // Tabs on until the Tempo field has focus, so that Escape is sent from a text field. The step
  // count bounds the search.
  for (int step = 0; step < 200 && focused() != general.GetEditBox("Tempo:"); ++step)
    press(Korva::GUI::Keys::kKeyTab);
  press(Korva::GUI::Keys::kKeyEsc);
  EXPECT_FALSE(m_window.HasNativeWindow()) << "Escape from a field closes the window";
}

TEST_F(CPrefsWindowTest, ClosingAWindowThatIsNotOpenSavesNothing)
{
  // Show was never called, so this Close has no open window to act on and must not write the setup
  // file.
  m_window.Close();
  EXPECT_FALSE(SetupWritten());
}
} // namespace

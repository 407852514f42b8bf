// The "MIDI In" and "MIDI Out" pages over fake MIDI ports, on the off-screen
// back end: the mode list, the check boxes and what they change in the
// engine and its setup.
#include <gtest/gtest.h>

#include <string>

#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CMIDIDevicesSelectPane.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CPrefsWindow.h"
#include "PrefsPicture.h"
#include "Support/TestFolder.h"
#include "../Engine/FakeDeviceSystems.h"

namespace {
using namespace Korva::Testing;
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;
using KorvaExt::StandAlonePlugin::CMIDIDevicesSelectPane;
using KorvaExt::StandAlonePlugin::CPrefsWindow;

// Drives the real engine and window over fake ports. A test picks a page with Open, acts on the
// mode list or a check box, then compares the rows with what the engine reports. The window is
// built in the member list but stays closed until Open shows it.
class CMIDIDevicesSelectPaneTest : public ::testing::Test
{
protected:
  CMIDIDevicesSelectPaneTest()
  {
    // The first flag makes an input and the second an output, so the inputs are Keys and Pads and
    // the outputs Pads and Synth.
    m_midi.AddDevice("Keys", true, false);
    m_midi.AddDevice("Pads", true, true);
    m_midi.AddDevice("Synth", false, true);
    // The engine was constructed before these ports were added, so it has to look for devices
    // again here.
    m_engine.InitializeDevices();
  }
  CMIDIDevicesSelectPane& Open(bool outputs)
  {
    // Show on an open window rebuilds nothing, so closing first is what makes each call a fresh
    // opening.
    m_window.Close();
    m_window.Show();
    m_window.GetTabs().SelectTab(outputs ? CPrefsWindow::kMIDIOutTab : CPrefsWindow::kMIDIInTab);
    return outputs ? m_window.GetMIDIOutPane() : m_window.GetMIDIInPane();
  }
  // One character per row in row order: "01" means two rows with only the second checked.
  static std::string Checks(CMIDIDevicesSelectPane& pane)
  {
    std::string checks;
    for (int device = 0; device < pane.GetDeviceRowCount(); ++device)
      checks += pane.GetCheckBox(device).IsChecked() ? '1' : '0';
    return checks;
  }

  // Declaration order matters: the engine takes both fake systems and the window takes the engine,
  // so each is built after what it uses and destroyed before it.
  CTestFolder m_folder;
  CFakeAudioSystem m_audio;
  CFakeMIDISystem m_midi;
  CAudioMIDIEngine m_engine{m_audio, m_midi};
  CPrefsWindow m_window{m_engine, m_folder.Join("audio-midi-setup.xml")};
};

TEST_F(CMIDIDevicesSelectPaneTest, EachDirectionListsItsDevicesUnderItsCaption)
{
  CMIDIDevicesSelectPane& inputs = Open(false);
  EXPECT_EQ(inputs.GetCaption(), "Active MIDI input devices:");
  ASSERT_EQ(inputs.GetDeviceRowCount(), 2);
  EXPECT_EQ(inputs.GetDeviceName(0), "Keys");
  EXPECT_EQ(inputs.GetDeviceName(1), "Pads");
  // Rows are numbered within one direction: Synth is the third port added but output row 1.
  CMIDIDevicesSelectPane& outputs = Open(true);
  EXPECT_EQ(outputs.GetCaption(), "Active MIDI output devices:");
  ASSERT_EQ(outputs.GetDeviceRowCount(), 2);
  EXPECT_EQ(outputs.GetDeviceName(1), "Synth");
}

TEST_F(CMIDIDevicesSelectPaneTest, ModesSetTheEngineAndTheBoxesFollowIt)
{
  // The engine's default for inputs is "All": no rows shown.
  CMIDIDevicesSelectPane& pane = Open(false);
  EXPECT_EQ(pane.GetModeList().GetSelectedIndex(), CMIDIDevicesSelectPane::kAllDevices);
  EXPECT_FALSE(pane.IsDeviceColumnShown());
  pane.GetModeList().Choose(CMIDIDevicesSelectPane::kSelectedDevices);
  EXPECT_TRUE(pane.IsDeviceColumnShown());
  EXPECT_EQ(Checks(pane), "11") << "Selection starts from what All left";
  SaveWindowPicture(m_window, "PrefsWindow-MIDIIn.png");
  EXPECT_TRUE(pane.GetCheckBox(0).IsVisible());

  pane.GetModeList().Choose(CMIDIDevicesSelectPane::kNoDevices);
  EXPECT_EQ(m_engine.GetMIDIInputsMode(), CAudioMIDIEngine::kNoPorts);
  // None cleared both inputs, so the rows come back unchecked and one click below leaves Pads as
  // the only active input.
  pane.GetModeList().Choose(CMIDIDevicesSelectPane::kSelectedDevices);
  EXPECT_EQ(Checks(pane), "00") << "and from what None left";

  pane.GetCheckBox(1).Click();
  EXPECT_FALSE(m_engine.IsMIDIInputDeviceActive(0));
  EXPECT_TRUE(m_engine.IsMIDIInputDeviceActive(1));
  EXPECT_EQ(m_engine.GetMIDIInputDevicesList(), "Pads");
  EXPECT_EQ(m_engine.GetMIDIOutputsMode(), CAudioMIDIEngine::kNoPorts) << "the other direction is untouched";
}

// Every opening builds the rows afresh from the engine: each device once,
// with the engine's flag.
TEST_F(CMIDIDevicesSelectPaneTest, ReopeningShowsEachDeviceOnceWithTheEnginesFlag)
{
  // The reference is taken once and used after the window closes and reopens, so the pane object
  // must outlive its native window.
  CMIDIDevicesSelectPane& pane = Open(true);
  pane.GetModeList().Choose(CMIDIDevicesSelectPane::kSelectedDevices);
  // Outputs start from no ports, so this single click gives "01".
  pane.GetCheckBox(1).Click();
  // Two rounds catch rows that pile up: appending instead of rebuilding would give four rows, then
  // six.
  for (int opening = 0; opening < 2; ++opening)
  {
    Open(true);
    ASSERT_EQ(pane.GetDeviceRowCount(), 2);
    EXPECT_EQ(pane.GetDeviceName(0), "Pads");
    EXPECT_EQ(Checks(pane), "01");
    EXPECT_TRUE(pane.IsDeviceColumnShown());
    ASSERT_NE(pane.GetContent(), nullptr);
    // Two short rows must still fill the page's height, with one unit allowed for rounding.
    EXPECT_GE(pane.GetContent()->GetSize().height, pane.GetSize().height - 1);
  }
  EXPECT_EQ(m_engine.GetMIDIOutputDevicesList(), "Synth");
}

TEST_F(CMIDIDevicesSelectPaneTest, ManyDevicesMakeThePageScroll)
{
  for (int device = 0; device < 40; ++device)
    m_midi.AddDevice("Port " + std::to_string(device), true, false);
  // The 40 new ports are inputs only and join Keys and Pads after this second look, which makes 42
  // rows.
  m_engine.InitializeDevices();
  // Set on the engine before the page opens, so the page has to take its mode from there to show
  // the rows.
  m_engine.SetMIDIInputsMode(CAudioMIDIEngine::kListedPorts);
  CMIDIDevicesSelectPane& pane = Open(false);
  EXPECT_EQ(pane.GetDeviceRowCount(), 42);
  EXPECT_GT(pane.GetContent()->GetSize().height, pane.GetSize().height);
  EXPECT_TRUE(pane.GetVerticalBar().IsVisible());
}
} // namespace

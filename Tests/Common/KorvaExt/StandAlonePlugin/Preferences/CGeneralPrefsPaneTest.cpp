// The "General" page of the preferences over fake devices, on the off-screen
// back end: which rows it shows, what its lists hold, and what each control
// changes in the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIActionTriggerSetupDialog.h"
#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCMessage.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CGeneralPrefsPane.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CPrefsWindow.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "PrefsPicture.h"
#include "SetupDialogClicks.h"
#include "Support/CTestCellPlugin.h"
#include "Support/TestFolder.h"
#include "../Engine/FakeDeviceSystems.h"

namespace {
using namespace Korva::Testing;
using Korva::Audio::DSP::CIOConfiguration;
using Korva::Audio::DSP::CProcessInfo;
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;
using KorvaExt::StandAlonePlugin::CGeneralPrefsPane;
using KorvaExt::StandAlonePlugin::CPrefsWindow;
using Korva::GUI::Widgets::CDropDownListWidgetBase;
using Strings = std::vector<std::string>;

// A test plug-in offering I/O configurations of its own.
class CConfigurablePlugin : public CTestCellPlugin
{
public:
  CConfigurablePlugin(std::vector<CIOConfiguration> configurations, int defaultIndex)
      : CTestCellPlugin(STestPluginShape{}, std::make_shared<STestPluginLog>()),
        m_info(static_cast<int>(configurations.size()), configurations.data(), defaultIndex)
  {}
  const Korva::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_info; }

private:
  CProcessInfo m_info;
};

Strings Items(const CDropDownListWidgetBase& list)
{
  Strings items;
  for (int index = 0; index < list.GetItemCount(); ++index)
    items.push_back(list.GetItemText(index));
  return items;
}

std::string Selected(const CDropDownListWidgetBase& list)
{
  return list.GetItemText(list.GetSelectedIndex());
}

class CGeneralPrefsPaneTest : public ::testing::Test
{
protected:
  CGeneralPrefsPaneTest()
  {
    CFakeSubSystem& cards = m_audio.AddSubSystem("Cards");
    cards.AddDevice("Mic", 2, 0);
    CFakeAudioDevice& duplex = cards.AddDevice("Duplex", 4, 4);
    duplex.inputNames = {"Left In", ""};
    duplex.outputNames = {"Main L", "Main R"};
    cards.AddDevice("Speakers", 0, 2);
    CFakeSubSystem& network = m_audio.AddSubSystem("Network");
    network.separateDevices = false;
    network.AddDevice("Remote", 2, 3).hasSettingsDialog = true;
    m_audio.AddSubSystem("Empty");
  }
  ~CGeneralPrefsPaneTest() override
  {
    m_window.reset();
    m_engine.StopProcessing();
    m_engine.SetAudioProcessor(nullptr);
  }

  // Opens the window on an engine driving the plug-in.
  CGeneralPrefsPane& Open(Korva::Audio::Plugin::IAudioProcessor& plugin)
  {
    m_engine.SetAudioProcessor(&plugin);
    return Reopen();
  }
  CGeneralPrefsPane& Reopen()
  {
    if (m_window == nullptr)
      m_window = std::make_unique<CPrefsWindow>(m_engine, m_folder.Join("audio-midi-setup.xml"), &m_lastMessage);
    m_window->Close();
    m_window->Show();
    return m_window->GetGeneralPane();
  }
  Korva::DataModel::GUIWidgets::CGUISysParamTextEditBox& Box(const char* row, int index = 0)
  {
    auto* box = dynamic_cast<Korva::DataModel::GUIWidgets::CGUISysParamTextEditBox*>(
      m_window->GetGeneralPane().GetEditBox(row, index));
    EXPECT_NE(box, nullptr) << row;
    return *box;
  }

  CTestFolder m_folder;
  CFakeAudioSystem m_audio;
  CFakeMIDISystem m_midi;
  CTestCellPlugin m_stereo{STestPluginShape{}, std::make_shared<STestPluginLog>()};
  CAudioMIDIEngine m_engine{m_audio, m_midi};
  // The plug-in's last received MIDI message, as its blocks store it.
  Korva::Audio::Plugin::CMIDICCMessage m_lastMessage;
  std::unique_ptr<CPrefsWindow> m_window;
};

TEST_F(CGeneralPrefsPaneTest, RowsFollowTheConfigurationsDriverTypesAndDevices)
{
  m_engine.SetSubSystemIndex(0);
  CGeneralPrefsPane& pane = Open(m_stereo);
  // One configuration: no "Configuration:" row; three driver types.
  EXPECT_EQ(pane.GetShownRows(), (Strings{"Driver Type:", "Audio Input:", "Audio Output:", "Sample Rate:",
                                          "Buffer Size:", "Audio Inputs", "01.", "02.", "Audio Outputs", "01.",
                                          "02.", "Tempo:", "Time Signature:"}));
  // Driver types without devices are not offered.
  EXPECT_EQ(Items(pane.GetDriverList()), (Strings{"None", "Cards", "Network"}));
  EXPECT_EQ(Selected(pane.GetDriverList()), "Cards");
  // Separate devices: only those with channels of each direction.
  EXPECT_EQ(Items(pane.GetInputDeviceList()), (Strings{"No Device", "Mic", "Duplex"}));
  EXPECT_EQ(Items(pane.GetOutputDeviceList()), (Strings{"No Device", "Duplex", "Speakers"}));
  EXPECT_GT(pane.GetColumnSize().height, 0);
  EXPECT_LE(pane.GetColumnSize().height, pane.GetSize().height) << "the page holds the column";
  SaveWindowPicture(*m_window, "PrefsWindow-General.png");

  // A driver type whose devices carry both directions: one device row.
  pane.GetDriverList().Choose(2);
  EXPECT_EQ(m_engine.GetSubSystemIndex(), 1);
  EXPECT_EQ(pane.GetShownRows()[1], "Audio Device:");
  EXPECT_EQ(Items(pane.GetInputDeviceList()), (Strings{"No Device", "Remote"}));
  pane.GetInputDeviceList().Choose(1);
  EXPECT_EQ(m_engine.GetInputDeviceIndex(), 0);
  // The outputs come from the one device.
  EXPECT_EQ(Items(pane.GetOutputMapList(0)), (Strings{"None", "Output 1", "Output 2", "Output 3"}));
  EXPECT_TRUE(pane.GetInputSetupButton().IsVisible()) << "its device has a settings dialog";
  pane.GetInputSetupButton().Click();
  EXPECT_EQ(static_cast<CFakeAudioDevice*>(m_audio.GetSubSystems().GetAt(1)->GetDevices().GetAt(0))
              ->settingsDialogsShown,
            1);

  // "None": no device lists, no channel lists.
  pane.GetDriverList().Choose(0);
  EXPECT_EQ(m_engine.GetSubSystemIndex(), -1);
  EXPECT_EQ(pane.GetInputDeviceList().GetItemCount(), 0);
  EXPECT_EQ(pane.GetInputMapList(0).GetItemCount(), 0);
  EXPECT_FALSE(pane.GetInputSetupButton().IsVisible());
}

TEST_F(CGeneralPrefsPaneTest, ChannelListsMapPluginChannelsToDeviceChannels)
{
  m_engine.SetSubSystemIndex(0);
  m_engine.SetInputDeviceIndex(1);
  m_engine.SetOutputDeviceIndex(1);
  CGeneralPrefsPane& pane = Open(m_stereo);
  // Named channels by name, unnamed ones by number; one-to-one from the
  // device choice, and filling the lists changed nothing.
  EXPECT_EQ(Items(pane.GetInputMapList(0)), (Strings{"None", "Left In", "Input 2", "Input 3", "Input 4"}));
  EXPECT_EQ(Selected(pane.GetInputMapList(1)), "Input 2");
  EXPECT_EQ(Selected(pane.GetOutputMapList(0)), "Main L");
  EXPECT_EQ(m_engine.GetInputMap(0), 0);
  EXPECT_EQ(m_engine.GetInputMap(1), 1);

  pane.GetInputMapList(0).Choose(0);
  EXPECT_EQ(m_engine.GetInputMap(0), -1) << "None";
  pane.GetInputMapList(1).Choose(2);
  EXPECT_EQ(m_engine.GetInputMap(1), 1) << "the third item is device channel 1";
  pane.GetOutputMapList(1).Choose(4);
  EXPECT_EQ(m_engine.GetOutputMap(1), 3);

  // A device the input list does not hold (it has no inputs) shows "No
  // Device", and its channel lists only "None".
  m_engine.SetInputDeviceIndex(2);
  Reopen();
  EXPECT_EQ(Selected(pane.GetInputDeviceList()), "No Device");
  EXPECT_EQ(Items(pane.GetInputMapList(0)), (Strings{"None"}));
}

TEST_F(CGeneralPrefsPaneTest, TheConfigurationChoosesTheChannelRows)
{
  CConfigurablePlugin plugin({CIOConfiguration(2, 2, "Main"), CIOConfiguration(0, 16, nullptr),
                              CIOConfiguration(16, 16, "Wide")},
                             0);
  m_engine.SetSubSystemIndex(0);
  CGeneralPrefsPane& pane = Open(plugin);
  ASSERT_NE(pane.GetConfigurationList(), nullptr);
  EXPECT_EQ(Items(*pane.GetConfigurationList()), (Strings{"Main (2 in-2 out)", "0 in-16 out", "Wide (16 in-16 out)"}));
  EXPECT_EQ(pane.GetInputMapCount(), 16);
  Strings rows = pane.GetShownRows();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "02."), 2);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "03."), 0);

  pane.GetConfigurationList()->Choose(1);
  EXPECT_EQ(m_engine.GetConfigIndex(), 1);
  rows = pane.GetShownRows();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Audio Inputs"), 0) << "no inputs";
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "16."), 1);
  // The plug-in goes before the fixture: the engine lets go of it first.
  m_window.reset();
  m_engine.StopProcessing();
  m_engine.SetAudioProcessor(nullptr);
}

TEST_F(CGeneralPrefsPaneTest, RateBlockSizeTempoAndSignatureReachTheEngineWithinTheirRanges)
{
  m_engine.SetSampleRate(22050.0);
  CGeneralPrefsPane& pane = Open(m_stereo);
  EXPECT_EQ(pane.GetSampleRateList().GetSelectedIndex(), -1) << "22050 Hz is not offered";
  pane.GetSampleRateList().Choose(3);
  EXPECT_EQ(m_engine.GetSampleRate(), 96000.0);

  struct SCase
  {
    const char* row;
    int index;
    const char* typed;
    double expected;
  };
  const std::vector<SCase> cases = {
    {"Buffer Size:", 0, "5000", 2048}, {"Buffer Size:", 0, "64", 64},  {"Time Signature:", 0, "0", 1},
    {"Time Signature:", 1, "8", 8},    {"Tempo:", 0, "133.5", 133.5}, {"Tempo:", 0, "900", 400},
  };
  for (const SCase& c : cases)
  {
    Box(c.row, c.index).GetTextControl().SetValue(c.typed);
    const double value = std::string(c.row) == "Buffer Size:" ? m_engine.GetBufferSize()
                         : std::string(c.row) == "Tempo:"     ? m_engine.GetTempo()
                         : c.index == 0                       ? m_engine.GetTimeSigTop()
                                                              : m_engine.GetTimeSigBottom();
    EXPECT_EQ(value, c.expected) << c.row << " " << c.typed;
  }
  EXPECT_EQ(m_engine.GetTimeSigTop(), 1) << "the bottom's write keeps the top";
}

// The buffer field shows the size the engine runs at, not what was typed:
// a size the engine refuses comes back as the one it took.
TEST_F(CGeneralPrefsPaneTest, TheBufferFieldShowsTheSizeInUse)
{
  Open(m_stereo);
  m_engine.OpenDevices(false);
  m_engine.StartProcessing();
  for (const char* typed : {"0", "3"})
  {
    Box("Buffer Size:").GetTextControl().SetValue(typed);
    EXPECT_EQ(m_engine.GetBufferSize(), CAudioMIDIEngine::kMinBufferSize) << typed;
    EXPECT_STREQ(Box("Buffer Size:").GetTextControl().GetValue(), "16") << typed;
  }
  Box("Buffer Size:").GetTextControl().SetValue("512");
  EXPECT_STREQ(Box("Buffer Size:").GetTextControl().GetValue(), "512");
  // A size the setup file or a device's own buffer gave.
  m_engine.SetBufferSize(4096);
  Reopen();
  EXPECT_STREQ(Box("Buffer Size:").GetTextControl().GetValue(), "4096");
}

// A driver type whose device runs at one rate (a JACK server): picking it
// selects its device, the engine takes the device's rate and the list
// offers only that rate.
TEST_F(CGeneralPrefsPaneTest, ADriverOfOneRateSelectsItsDeviceAndOffersOnlyItsRate)
{
  CFakeSubSystem& server = m_audio.AddSubSystem("Server");
  server.rates = {48000.0};
  server.AddDevice("system", 2, 2).defaultRate = 48000.0;
  CGeneralPrefsPane& pane = Open(m_stereo);
  m_engine.OpenDevices(false);
  m_engine.StartProcessing();
  EXPECT_EQ(Items(pane.GetSampleRateList()),
            (Strings{"44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz", "192000 Hz"}))
      << "without a device every rate";
  pane.GetDriverList().Choose(3);
  ASSERT_EQ(Selected(pane.GetDriverList()), "Server");
  EXPECT_EQ(Selected(pane.GetInputDeviceList()), "system");
  EXPECT_EQ(Selected(pane.GetOutputDeviceList()), "system");
  EXPECT_EQ(m_engine.GetSampleRate(), 48000.0);
  EXPECT_EQ(Items(pane.GetSampleRateList()), (Strings{"48000 Hz"}));
  EXPECT_EQ(Selected(pane.GetSampleRateList()), "48000 Hz");
  ASSERT_FALSE(server.openings.empty());
  EXPECT_EQ(server.openings.back().rate, 48000.0);
  EXPECT_EQ(server.openings.back().input, "system");
  m_engine.StopProcessing();
}

TEST_F(CGeneralPrefsPaneTest, StatusTextsAndRestartFollowTheEngine)
{
  CGeneralPrefsPane& pane = Open(m_stereo);
  EXPECT_EQ(pane.GetRunningText(), "Audio Engine Is NOT Running");
  EXPECT_NE(pane.GetLatencyText().find("Estimated I/O Latency: "), std::string::npos);
  EXPECT_NE(pane.GetLatencyText().find(" ms"), std::string::npos);
  // No device at all: the restart still opens (the device-less session) and
  // runs.
  pane.GetRestartButton().Click();
  EXPECT_TRUE(m_engine.IsRunning());
  EXPECT_EQ(pane.GetRunningText(), "Audio Engine Is Running");
  m_engine.StopProcessing();
}

// A device's own settings changed (from its dialog, any thread): the engine
// reopens on the main thread, also while the window is closed, and the
// device choice stays.
TEST_F(CGeneralPrefsPaneTest, ADeviceSettingsChangeRestartsTheEngineWhileTheWindowIsClosed)
{
  m_engine.SetSubSystemIndex(0);
  m_engine.SetInputDeviceIndex(1);
  m_engine.SetOutputDeviceIndex(1);
  Open(m_stereo);
  m_window->Close();
  auto& cards = *static_cast<CFakeSubSystem*>(m_audio.GetSubSystems().GetAt(0));
  const size_t before = cards.openings.size();
  dynamic_cast<Korva::Core::INotify&>(m_engine.GetDeviceSettingsChangedEvent()).Notify();
  Korva::Platform::NativeGUI::CRunLoop::GetMain().DispatchPending();
  EXPECT_GT(cards.openings.size(), before);
  EXPECT_TRUE(m_engine.IsRunning());
  EXPECT_EQ(m_engine.GetInputDeviceIndex(), 1);
  m_engine.StopProcessing();
}
// "Tap Tempo Setup..." opens the dialog of the engine's tap tempo trigger,
// the same one at every click, which learns from the plug-in's last
// message. Closing the preferences closes it and ends its learning.
TEST_F(CGeneralPrefsPaneTest, TapTempoSetupOpensOneDialogThatLearnsTheTrigger)
{
  CGeneralPrefsPane& pane = Open(m_stereo);
  EXPECT_TRUE(pane.GetTapTempoButton().IsEnabled());
  EXPECT_EQ(pane.GetTapTempoDialog(), nullptr) << "made at the first click";
  pane.GetTapTempoButton().Click();
  Korva::Audio::Plugin::CGUIActionTriggerSetupDialog* dialog = pane.GetTapTempoDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_EQ(std::string(dialog->GetTitle()), "\"Tap Tempo\" - MIDI Control Settings");
  ClickSetupBox(*dialog, "learn");
  ASSERT_TRUE(dialog->IsLearning());

  m_lastMessage.SetEvent(Korva::Audio::MIDI::CMIDIEvent::ChannelMessage(Korva::Audio::MIDI::kNoteOn, 4, 36, 100), true);
  PumpMainLoop(150);
  auto& trigger = m_engine.GetTapTempoSetting();
  EXPECT_EQ(trigger.GetType(), Korva::Audio::Plugin::IMIDIActionTriggerSetting::kNoteOn);
  EXPECT_EQ(trigger.GetChannel(), 4);
  EXPECT_EQ(trigger.GetNumber(), 36);
  EXPECT_FALSE(trigger.IsMIDIEnabled()) << "learning does not switch the trigger on";
  ClickSetupBox(*dialog, "midiEnabled");
  EXPECT_TRUE(trigger.IsMIDIEnabled());

  m_window->Close();
  EXPECT_FALSE(dialog->HasNativeWindow());
  EXPECT_FALSE(dialog->IsLearning());
  Reopen().GetTapTempoButton().Click();
  EXPECT_EQ(pane.GetTapTempoDialog(), dialog) << "one dialog for the pane's life";
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_FALSE(dialog->IsLearning());
  dialog->Close();
}
} // namespace

// The standalone application on the off-screen back end, with devices of
// the test's making: launch order, the first-start alert, the menus and
// actions, documents, and the setup written at quit and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/Filters/Utility/CGain.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/AppEngine/PluginEditor/ControlSetup/CGUIActionTriggerSetupDialog.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIController.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/State/CPresetsManager.h"
#include "Korva/DataModel/Objects/Actions/CActionInfo.h"
#include "Korva/GUI/Application/CApplication.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/GUI/Interfaces/IMenu.h"
#include "Korva/GUI/Menus/CMenuBase.h"
#include "Korva/GUI/Widgets/CPopupList.h"
#include "Platform/NativeGUI/Offscreen/COffscreenView.h"
#include "Korva/Serialization/History/CIncrementalHistoryManager.h"
#include "KorvaExt/StandAlonePlugin/CPluginApplication.h"
#include "KorvaExt/StandAlonePlugin/Preferences/CPrefsWindow.h"
#include "Korva/Audio/IO/Devices/IAudioSession.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"
#include "Platform/NativeGUI/Offscreen/COffscreenWindow.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"
#include "Support/TestFolder.h"
#include "Engine/FakeDeviceSystems.h"
#include "Preferences/SetupDialogClicks.h"

#include <fstream>
#include <sstream>

namespace {
using namespace Korva::Testing;
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;
using KorvaExt::StandAlonePlugin::CPluginApplication;
using KorvaExt::StandAlonePlugin::SApplicationEnvironment;
using KorvaExt::StandAlonePlugin::SPluginDefinition;
namespace NG = Korva::Platform::NativeGUI;

Korva::Audio::DSP::IFilter* CreateGainCore()
{
  Korva::Audio::DSP::Filters::CGain::Create create;
  create.channelsCount = 2;
  return new Korva::Audio::DSP::Filters::CGain(create);
}

const Korva::Audio::Plugin::IPackageInfo& GetTestPackage()
{
  static const Korva::Audio::Plugin::CPackageInfo package("Vantrel Audio", "Standalone Tests", "");
  return package;
}

SPluginDefinition TestDefinition()
{
  SPluginDefinition definition;
  definition.createCore = CreateGainCore;
  definition.getPackageInfo = GetTestPackage;
  return definition;
}

// Runs a function of the test when an event fires.
class CCallCommand : public Korva::Core::ICommand
{
public:
  explicit CCallCommand(std::function<void()> call) : m_call(std::move(call)) {}
  void Execute() override { m_call(); }

private:
  std::function<void()> m_call;
};

// A main window that notes whether the engine ran when it was shown.
struct SShowOrder
{
  bool shown = false;
  bool engineRunningWhenShown = false;
};

class CPluginApplicationTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_audio.AddSubSystem("Fake").AddDevice("Card", 2, 2);
    NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  }

  std::unique_ptr<CPluginApplication> MakeApplication(const std::string& dataFolder = "")
  {
    SApplicationEnvironment environment;
    environment.audioSystem = &m_audio;
    environment.midiSystem = &m_midi;
    environment.setupPath = m_folder.Join("audio-midi-setup.xml");
    environment.dataFolder = dataFolder;
    environment.log = &m_log;
    return std::make_unique<CPluginApplication>(TestDefinition(), environment);
  }

  // Launches with the first-start alert answered by answer.
  bool Launch(CPluginApplication& application, int answer)
  {
    NG::COffscreenGUI::GetInstance().QueueMessageBoxAnswer(answer);
    return application.Launch(m_gui);
  }

  CTestFolder m_folder;
  CFakeAudioSystem m_audio;
  CFakeMIDISystem m_midi;
  Korva::CoreUtilities::CMemMessageLog m_log;
  Korva::GUI::CApplication m_gui{nullptr, nullptr};
};

TEST_F(CPluginApplicationTest, FirstStartShowsTheWindowThenStartsTheEngineAndOffersThePreferences)
{
  auto application = MakeApplication();
  SShowOrder order;
  CCallCommand onShown([&] {
    if (!order.shown && application->GetMainWindow().IsVisible())
    {
      order.shown = true;
      order.engineRunningWhenShown = application->GetEngine().IsRunning();
    }
  });
  application->GetMainWindow().GetVisibilityChangedEvent().AddListener(onShown);
  ASSERT_TRUE(Launch(*application, 1));
  application->GetMainWindow().GetVisibilityChangedEvent().RemoveListener(&onShown);

  EXPECT_TRUE(order.shown);
  EXPECT_FALSE(order.engineRunningWhenShown) << "without a splash the window comes before the engine";
  EXPECT_TRUE(application->GetEngine().IsRunning());
  EXPECT_EQ(m_gui.GetMainWindow(), &application->GetMainWindow());
  EXPECT_EQ(m_gui.GetMainMenu(), application->GetMenuBar());
  EXPECT_STREQ(application->GetMainWindow().GetTitle(), application->GetName());
  const auto& alerts = NG::COffscreenGUI::GetInstance().GetShownAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Configure Audio Interface?");
  EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Ok", "Cancel"}));
  EXPECT_FALSE(application->GetPrefsWindow()->HasNativeWindow()) << "Cancel leaves the preferences closed";

  EXPECT_EQ(application->Quit(), 0);
  EXPECT_EQ(application->GetMenuBar(), nullptr);
  EXPECT_FALSE(application->GetEngine().IsRunning());
  EXPECT_TRUE(std::filesystem::exists(m_folder.Join("audio-midi-setup.xml")));
}

TEST_F(CPluginApplicationTest, OkOpensThePreferencesAndTheSavedSetupIsReadAtTheNextStart)
{
  {
    auto application = MakeApplication();
    ASSERT_TRUE(Launch(*application, 0));
    EXPECT_TRUE(application->GetPrefsWindow()->HasNativeWindow());
    EXPECT_TRUE(application->GetPrefsWindow()->IsVisible());
    application->GetEngine().SetBufferSize(512);
    EXPECT_EQ(application->Quit(), 0);
    EXPECT_FALSE(application->GetPrefsWindow()->HasNativeWindow());
  }
  NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  auto again = MakeApplication();
  ASSERT_TRUE(again->Launch(m_gui));
  EXPECT_TRUE(NG::COffscreenGUI::GetInstance().GetShownAlerts().empty());
  EXPECT_EQ(again->GetEngine().GetBufferSize(), 512);
  EXPECT_EQ(again->Quit(), 0);
}

// The device the setup names cannot be opened at the next start (busy, or
// gone): the program still starts, says so in its log, and the user picks
// a device in the preferences; the setup keeps naming the device until then.
TEST_F(CPluginApplicationTest, ADeviceThatCannotOpenAtLaunchLeavesTheProgramRunningToChooseAnother)
{
  {
    auto application = MakeApplication();
    ASSERT_TRUE(Launch(*application, 1));
    application->GetEngine().SetInputDeviceIndex(0);
    application->GetEngine().SetOutputDeviceIndex(0);
    ASSERT_TRUE(application->GetEngine().IsRunning());
    EXPECT_EQ(application->Quit(), 0);
  }
  auto& fake = dynamic_cast<CFakeSubSystem&>(*m_audio.GetSubSystems().GetAt(0));
  fake.refuseSessions = true;
  const int logged = m_log.GetMessageCount();
  NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  auto again = MakeApplication();
  ASSERT_TRUE(again->Launch(m_gui)) << "the program stays";
  EXPECT_TRUE(again->GetMainWindow().IsVisible());
  EXPECT_FALSE(again->GetEngine().IsRunning());
  bool said = false;
  for (int index = logged; index < m_log.GetMessageCount(); ++index)
    said = said || std::string(m_log.GetMessageText(index)).rfind("The audio engine did not start", 0) == 0;
  EXPECT_TRUE(said);

  fake.refuseSessions = false;
  again->GetPrefsAction()->Execute();
  ASSERT_TRUE(again->GetPrefsWindow()->IsVisible());
  again->GetPrefsWindow()->GetGeneralPane().GetRestartButton().Click();
  EXPECT_TRUE(again->GetEngine().IsRunning()) << "the device came back";
  EXPECT_EQ(again->Quit(), 0);
  std::ifstream saved(m_folder.Join("audio-midi-setup.xml"));
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("inputDeviceName=\"Card\""), std::string::npos) << text;
}

TEST_F(CPluginApplicationTest, TheEditMenuHoldsUndoRedoAndPreferencesFollowingTheHistory)
{
  auto application = MakeApplication();
  ASSERT_TRUE(Launch(*application, 1));
  Korva::GUI::IMenu* menuBar = application->GetMenuBar();
  ASSERT_NE(menuBar, nullptr);
  EXPECT_EQ(menuBar->GetItemCount(), 2) << "the application menu and \"Edit\"";
  EXPECT_STREQ(application->GetUndoAction().GetInfo().GetName(), "Undo");
  EXPECT_STREQ(application->GetRedoAction().GetInfo().GetName(), "Redo");
  ASSERT_NE(application->GetPrefsAction(), nullptr);
  EXPECT_STREQ(application->GetPrefsAction()->GetInfo().GetName(), "Audio/MIDI Preferences");

  auto& history = application->GetPlugin().GetInternals().GetHistory();
  history.ClearHistory();
  EXPECT_FALSE(application->GetUndoAction().IsEnabled());
  int undoChanges = 0;
  CCallCommand countUndo([&] { ++undoChanges; });
  application->GetUndoAction().GetEnabledChangedEvent().AddListener(countUndo);
  // Each step needs a state of its own: the gain's parameter moves.
  auto& parameters = application->GetPlugin().GetAudioProcessor().GetParameters();
  ASSERT_GT(parameters.GetCount(), 1);
  parameters.GetAt(1)->SetValue(0.25);
  history.AddState();
  parameters.GetAt(1)->SetValue(0.75);
  history.AddState();
  EXPECT_GT(undoChanges, 0);
  EXPECT_TRUE(application->GetUndoAction().IsEnabled());
  EXPECT_FALSE(application->GetRedoAction().IsEnabled());
  application->GetUndoAction().Execute();
  EXPECT_TRUE(application->GetRedoAction().IsEnabled());
  application->GetUndoAction().GetEnabledChangedEvent().RemoveListener(&countUndo);

  application->GetPrefsAction()->Execute();
  EXPECT_TRUE(application->GetPrefsWindow()->IsVisible());
  EXPECT_EQ(application->Quit(), 0);
}

// X11 has no menu bar of the system's: the main window shows the main menu
// along its top, and its keys reach the items from the window.
TEST_F(CPluginApplicationTest, TheMainWindowShowsTheMenuAndItsKeysOpenThePreferences)
{
  auto application = MakeApplication();
  ASSERT_TRUE(Launch(*application, 1));
  Korva::GUI::CMenuBarWidget& bar = application->GetMainWindow().GetMenuBar();
  ASSERT_EQ(bar.GetTitleCount(), 2);
  EXPECT_EQ(bar.GetTitle(0), application->GetName());
  EXPECT_EQ(bar.GetTitle(1), "Edit");
  EXPECT_TRUE(bar.IsVisible());
  EXPECT_EQ(bar.GetPosition().y, 0);
  EXPECT_FALSE(application->GetPrefsWindow()->HasNativeWindow());
  auto& window = *static_cast<NG::COffscreenWindow*>(application->GetMainWindow().GetNativeWindow());
  const auto ctrl = [](const char* characters) {
    NG::SKeyEvent key;
    key.kind = NG::EKeyEventKind::kKeyDown;
    key.characters = characters;
    key.modifiers = NG::ModifierBit(3);
    return key;
  };
  window.DispatchKey(ctrl("p"));
  EXPECT_TRUE(application->GetPrefsWindow()->IsVisible()) << "Ctrl+P";
  application->GetPrefsWindow()->Close();
  window.DispatchKey(ctrl(","));
  EXPECT_TRUE(application->GetPrefsWindow()->IsVisible()) << "Ctrl+, (the application menu's Preferences...)";
  EXPECT_EQ(application->Quit(), 0);
  EXPECT_EQ(bar.GetTitleCount(), 0) << "the menu goes with the application's quit";
}

// The menu bar by the keys alone: F10 opens the application menu with its
// first item lit, and a lone Alt does so whichever view of the window has
// the focus (the view hands the modifier on to its window).
TEST_F(CPluginApplicationTest, TheMainWindowsMenusOpenFromF10AndALoneAltWhereverTheFocusIs)
{
  auto application = MakeApplication();
  ASSERT_TRUE(Launch(*application, 1));
  Korva::GUI::CMenuBarWidget& bar = application->GetMainWindow().GetMenuBar();
  auto& window = *static_cast<NG::COffscreenWindow*>(application->GetMainWindow().GetNativeWindow());
  const auto key = [](NG::EKeyEventKind kind, int code, uint32_t modifiers = 0) {
    NG::SKeyEvent event;
    event.kind = kind;
    event.keyCode = code;
    event.modifiers = modifiers;
    return event;
  };
  // In the application menu (About, Preferences..., Hide, Quit): Down and
  // Return choose "Preferences...".
  const auto choosePreferences = [&] {
    NG::COffscreenGUI::GetInstance().Post([&] {
      NG::INativeWindow* list = Korva::GUI::Widgets::CPopupList::GetOpenWindow();
      ASSERT_NE(list, nullptr);
      auto& items = static_cast<NG::COffscreenView&>(*list->GetContentView().GetSubview(0));
      items.DispatchKey(key(NG::EKeyEventKind::kKeyDown, Korva::GUI::Keys::kKeyArrowDown));
      items.DispatchKey(key(NG::EKeyEventKind::kKeyDown, Korva::GUI::Keys::kKeyEnter));
    });
  };
  const struct
  {
    const char* how;
    bool focusInAView;
    std::vector<NG::SKeyEvent> keys;
  } cases[] = {
      {"F10", false, {key(NG::EKeyEventKind::kKeyDown, Korva::GUI::Keys::kKeyF1 + 9)}},
      {"a lone Alt, a view focused",
       true,
       {key(NG::EKeyEventKind::kModifiersChanged, Korva::GUI::Keys::kKeyAlt, NG::ModifierBit(0)),
        key(NG::EKeyEventKind::kModifiersChanged, Korva::GUI::Keys::kKeyAlt)}},
  };
  for (const auto& c : cases)
  {
    window.SetFocusedView(c.focusInAView ? bar.GetNativeView() : nullptr);
    choosePreferences();
    for (const NG::SKeyEvent& event : c.keys)
      window.DispatchKey(event);
    EXPECT_EQ(NG::COffscreenGUI::GetInstance().RunPosted(), 0) << c.how << ": no menu opened";
    EXPECT_TRUE(application->GetPrefsWindow()->IsVisible()) << c.how;
    application->GetPrefsWindow()->Close();
  }
  EXPECT_EQ(application->Quit(), 0);
}

TEST_F(CPluginApplicationTest, OnlyPresetDocumentsAreOpened)
{
  auto application = MakeApplication();
  auto* presets = application->GetPlugin().GetInternals().GetPresetsManager();
  ASSERT_NE(presets, nullptr);
  const std::string saved = m_folder.Join("song.preset");
  ASSERT_TRUE(presets->SavePreset(saved.c_str(), "Preset"));
  std::filesystem::copy_file(saved, m_folder.Join("song.preset.bak"));
  std::filesystem::copy_file(saved, m_folder.Join("SONG.PRESET"));
  std::filesystem::copy_file(saved, m_folder.Join("song"));

  struct SCase
  {
    const char* name;
    bool opened;
  };
  const SCase cases[] = {
      {"song.preset", true}, {"song.preset.bak", false}, {"SONG.PRESET", false},
      {"song", false},       {"missing.preset", false},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(application->OpenDocument(m_folder.Join(c.name).c_str()), c.opened);
  }
  EXPECT_FALSE(application->OpenDocument(nullptr));
}

std::string ReadText(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// What is not a preset, named as one, is refused with the reason in the log,
// throws nothing out of the load and leaves the plug-in's state as it was.
TEST_F(CPluginApplicationTest, DocumentsThatAreNoPresetsAreRefusedAndTheStateIsKept)
{
  auto application = MakeApplication();
  auto* presets = application->GetPlugin().GetInternals().GetPresetsManager();
  ASSERT_NE(presets, nullptr);
  const std::string before = m_folder.Join("before.preset");
  ASSERT_TRUE(presets->SavePreset(before.c_str(), "Preset"));

  std::filesystem::create_directory(m_folder.Join("folder.preset"));
  std::ofstream(m_folder.Join("foo.preset")) << "<?xml version=\"1.0\"?><Foo/>";
  std::ofstream(m_folder.Join("empty.preset")) << "";
  std::ofstream(m_folder.Join("binary.preset"), std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0", 10);
  // Larger than any preset: refused before a byte is read (the file is
  // sparse, so it costs no disk).
  std::filesystem::resize_file((std::ofstream(m_folder.Join("huge.preset")), m_folder.Join("huge.preset")),
                               200ull << 20);
  struct SCase
  {
    const char* name;
    const char* reason;
  };
  const SCase cases[] = {
      {"folder.preset", "folder"},
      {"foo.preset", "not a preset (its root element is <Foo>)"},
      {"empty.preset", "empty"},
      {"binary.preset", "not UTF-8"},
      {"huge.preset", "too large"},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const int messages = m_log.GetMessageCount();
    EXPECT_FALSE(application->OpenDocument(m_folder.Join(c.name).c_str()));
    ASSERT_EQ(m_log.GetMessageCount(), messages + 1);
    const std::string message = m_log.GetMessageText(messages);
    EXPECT_NE(message.find("The preset could not be opened"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  const std::string after = m_folder.Join("after.preset");
  ASSERT_TRUE(presets->SavePreset(after.c_str(), "Preset"));
  std::string expected = ReadText(before);
  const std::string::size_type name = expected.find("before");
  if (name != std::string::npos)
    expected.replace(name, 6, "after");
  EXPECT_EQ(ReadText(after), expected) << "a refused document leaves the state as it was";
}

// A setup that is not one (a folder, truncated, empty, binary, too large,
// another root) is said in the log and in the start's message, and kept
// aside instead of being overwritten at quit; a setup that cannot be saved
// is said and the exit code tells.
// What the program refuses at its start (documents from the command line or
// a file manager) and a device that stops under the running engine reach
// the user in alerts over the main window, not in the log alone; those of
// the start wait until the window is there to own them.
TEST_F(CPluginApplicationTest, RefusedDocumentsAndAStoppedDeviceAreSaidInAlertsOverTheMainWindow)
{
  auto application = MakeApplication();
  std::ofstream(m_folder.Join("broken.preset")) << "";
  std::ofstream(m_folder.Join("notes.txt")) << "notes";
  EXPECT_FALSE(application->OpenDocument(m_folder.Join("notes.txt").c_str()));
  EXPECT_FALSE(application->OpenDocument(m_folder.Join("broken.preset").c_str()));
  auto& gui = NG::COffscreenGUI::GetInstance();
  EXPECT_TRUE(gui.GetShownAlerts().empty()) << "an alert before the main window has nothing to stay above";
  ASSERT_TRUE(Launch(*application, 1));
  const NG::INativeWindow* main = application->GetMainWindow().GetNativeWindow();
  ASSERT_NE(main, nullptr);
  const auto alerts = gui.GetShownAlerts();
  ASSERT_GE(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].title, "Load Preset Error");
  EXPECT_EQ(alerts[0].message, "Not a preset, not opened: " + m_folder.Join("notes.txt"));
  EXPECT_EQ(alerts[1].title, "Load Preset Error");
  EXPECT_EQ(alerts[1].message.rfind("The preset could not be opened: " + m_folder.Join("broken.preset"), 0), 0u)
      << alerts[1].message;
  for (const auto& alert : alerts)
    EXPECT_EQ(alert.owner, main) << alert.title;

  application->GetEngine().SetInputDeviceIndex(0);
  application->GetEngine().SetOutputDeviceIndex(0);
  ASSERT_TRUE(application->GetEngine().IsRunning());
  gui.ClearShownAlerts();
  // The device goes away under the engine, as a JACK server that stops.
  ASSERT_NE(application->GetEngine().GetSession(), nullptr);
  application->GetEngine().GetSession()->Stop();
  for (int turn = 0; turn < 50 && gui.GetShownAlerts().empty(); ++turn)
    NG::CRunLoop::GetMain().RunOnce(NG::kRunLoopDefaultMode, 20);
  ASSERT_EQ(gui.GetShownAlerts().size(), 1u) << "the stop is said once";
  EXPECT_EQ(gui.GetShownAlerts()[0].title, "Audio Engine Stopped");
  EXPECT_EQ(gui.GetShownAlerts()[0].message.rfind("The audio device stopped (Fake: Card)", 0), 0u)
      << gui.GetShownAlerts()[0].message;
  EXPECT_EQ(gui.GetShownAlerts()[0].owner, main);
  for (int turn = 0; turn < 5; ++turn)
    NG::CRunLoop::GetMain().RunOnce(NG::kRunLoopDefaultMode, 20);
  EXPECT_EQ(gui.GetShownAlerts().size(), 1u);
  EXPECT_EQ(application->Quit(), 0);
}

TEST_F(CPluginApplicationTest, AnUnreadableSetupIsSaidAndKeptAsideAndAnUnsavedOneIsSaid)
{
  const std::string setup = m_folder.Join("audio-midi-setup.xml");
  struct SCase
  {
    const char* name;
    std::function<void()> make;
    const char* reason;
  };
  const SCase cases[] = {
      {"folder", [&] { std::filesystem::create_directories(setup + "/inside"); }, "folder"},
      {"truncated", [&] { std::ofstream(setup) << "<Config bufferSize=\"64\""; }, "no XML document"},
      {"empty", [&] { std::ofstream(setup) << ""; }, "empty"},
      {"binary", [&] { std::ofstream(setup, std::ios::binary) << std::string("\0\1\2\3", 4); }, "no XML document"},
      {"huge", [&] { std::filesystem::resize_file((std::ofstream(setup), setup), 300ull << 20); }, "too large"},
      {"another root", [&] { std::ofstream(setup) << "<Preset bufferSize=\"64\"/>"; }, "<Preset>"},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(setup);
    std::filesystem::remove_all(setup + ".unreadable");
    c.make();
    const bool folder = std::filesystem::is_directory(setup);
    const auto size = folder ? 0 : std::filesystem::file_size(setup);
    const std::string original = folder || size > 4096 ? std::string() : ReadText(setup);
    NG::COffscreenGUI::GetInstance().ClearShownAlerts();
    const int messages = m_log.GetMessageCount();
    {
      auto application = MakeApplication();
      ASSERT_TRUE(Launch(*application, 1));
      ASSERT_GT(m_log.GetMessageCount(), messages);
      const std::string message = m_log.GetMessageText(messages);
      EXPECT_NE(message.find("could not be read"), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_NE(message.find("kept as " + setup + ".unreadable"), std::string::npos) << message;
      const auto& alerts = NG::COffscreenGUI::GetInstance().GetShownAlerts();
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_NE(alerts[0].message.find("could not be read"), std::string::npos) << alerts[0].message;
      EXPECT_EQ(application->Quit(), 0);
    }
    EXPECT_EQ(std::filesystem::is_directory(setup + ".unreadable"), folder);
    if (!folder && size <= 4096)
    {
      EXPECT_EQ(ReadText(setup + ".unreadable"), original) << "the unreadable file is kept as it was";
    }
    else if (!folder)
    {
      EXPECT_EQ(std::filesystem::file_size(setup + ".unreadable"), size);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(setup)) << "the new setup is saved in its place";
  }

  // Nowhere to save: the folder of the setup is gone and a file has its name.
  std::filesystem::remove_all(m_folder.Join("blocked"));
  std::ofstream(m_folder.Join("blocked")) << "a file, not a folder";
  SApplicationEnvironment environment;
  environment.audioSystem = &m_audio;
  environment.midiSystem = &m_midi;
  environment.setupPath = m_folder.Join("blocked/audio-midi-setup.xml");
  environment.log = &m_log;
  CPluginApplication blocked(TestDefinition(), environment);
  ASSERT_TRUE(Launch(blocked, 1));
  const int messages = m_log.GetMessageCount();
  NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  EXPECT_EQ(blocked.Quit(), 1);
  ASSERT_EQ(m_log.GetMessageCount(), messages + 1);
  EXPECT_NE(std::string(m_log.GetMessageText(messages)).find("could not be saved"), std::string::npos)
      << m_log.GetMessageText(messages);
  // The log may be in the folder that refused the setup: an alert says it
  // before the window goes.
  const auto& alerts = NG::COffscreenGUI::GetInstance().GetShownAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message, m_log.GetMessageText(messages));
}

// A setup read in part (another version's, or a damaged one) is said in the
// log and the start's message, which does not claim a first start; the
// user's file is kept as it was beside the setup the quit writes.
TEST_F(CPluginApplicationTest, ASetupReadInPartIsSaidAndKeptAsItWas)
{
  const std::string setup = m_folder.Join("audio-midi-setup.xml");
  const std::string original = "<Config bufferSize=\"128\" futureSetting=\"1\"/>";
  std::ofstream(setup) << original;
  NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  const int messages = m_log.GetMessageCount();
  {
    auto application = MakeApplication();
    ASSERT_TRUE(Launch(*application, 1));
    EXPECT_EQ(application->GetEngine().GetBufferSize(), 128);
    ASSERT_GT(m_log.GetMessageCount(), messages);
    const std::string message = m_log.GetMessageText(messages);
    EXPECT_NE(message.find("was read only in part"), std::string::npos) << message;
    EXPECT_NE(message.find("kept as " + setup + ".incomplete"), std::string::npos) << message;
    const auto& alerts = NG::COffscreenGUI::GetInstance().GetShownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("read only in part"), std::string::npos) << alerts[0].message;
    EXPECT_EQ(alerts[0].message.find("not been configured"), std::string::npos) << alerts[0].message;
    EXPECT_EQ(application->Quit(), 0);
  }
  EXPECT_EQ(ReadText(setup + ".incomplete"), original);
  EXPECT_NE(ReadText(setup).find("configIndex"), std::string::npos) << "the quit wrote the whole setup";
}

// The tap tempo dialog of the preferences learns from the plug-in's own
// last message; the trigger set there is written at quit and read at the
// next start. The editor is handed the engine's transport controls.
TEST_F(CPluginApplicationTest, TheTapTempoTriggerSetInItsDialogIsWrittenAtQuit)
{
  {
    auto application = MakeApplication();
    ASSERT_TRUE(Launch(*application, 1));
    CAudioMIDIEngine& engine = application->GetEngine();
    auto& internals = application->GetPlugin().GetInternals();
    EXPECT_EQ(internals.GetGUIConnections().GetTransportControlSettings(), &engine);
    application->GetPrefsAction()->Execute();
    auto& pane = application->GetPrefsWindow()->GetGeneralPane();
    pane.GetTapTempoButton().Click();
    Korva::Audio::Plugin::CGUIActionTriggerSetupDialog* dialog = pane.GetTapTempoDialog();
    ASSERT_NE(dialog, nullptr);
    ClickSetupBox(*dialog, "learn");
    // As the plug-in's block stores a controller it received.
    internals.GetMIDIController().GetLastMessageItem().Store(
        Korva::Audio::MIDI::CMIDIEvent::ChannelMessage(Korva::Audio::MIDI::kControlChange, 3, 70, 127), true);
    PumpMainLoop(150);
    EXPECT_EQ(engine.GetTapTempoSetting().GetChannel(), 3);
    EXPECT_EQ(engine.GetTapTempoSetting().GetNumber(), 70);
    ClickSetupBox(*dialog, "midiEnabled");
    EXPECT_EQ(application->Quit(), 0);
  }
  std::ifstream file(m_folder.Join("audio-midi-setup.xml"));
  std::stringstream saved;
  saved << file.rdbuf();
  EXPECT_NE(saved.str().find("<tapTempoSetting channel=\"3\" number=\"70\" midiEnabled=\"1\" type=\"CC\"/>"),
            std::string::npos)
    << saved.str();

  auto again = MakeApplication();
  ASSERT_TRUE(again->Launch(m_gui));
  const auto& trigger = again->GetEngine().GetTapTempoSetting();
  EXPECT_EQ(trigger.GetChannel(), 3);
  EXPECT_EQ(trigger.GetNumber(), 70);
  EXPECT_TRUE(trigger.IsMIDIEnabled());
  EXPECT_EQ(again->Quit(), 0);
}
} // namespace

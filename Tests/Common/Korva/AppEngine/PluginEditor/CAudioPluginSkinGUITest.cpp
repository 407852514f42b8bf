/*
 * Drives the plug-in's skin editor with an offscreen host that records loaded skins, scales,
 * dialogs and menus. The fixture prepares a temporary folder with skins and a set of connections;
 * a test connects the editor, opens it, changes something and looks at the host. Posted work waits
 * in the host's queue until the test runs it, so the test decides when the GUI thread gets its
 * turn and can check the state before and after. The editor owns the host, and the fixture's
 * pointer to it is valid only while the editor lives.
 */
#include "CFakeConnections.h"
#include "CFakePresets.h"
#include "COffscreenSkinHost.h"
#include "EditorTestSupport.h"

#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/AppEngine/PluginEditor/CPluginSkinEditor.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/History/IHistoryManager.h"
#include "Korva/System/Processes/CDesktopPortal.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Support/CTestCellPlugin.h"
#include "Support/IncrementalStreamView.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace Korva::Audio::Plugin {
namespace {
using Korva::Testing::CFakeConnections;
using Korva::Testing::COffscreenSkinHost;
using Korva::Testing::CTestDataPaths;
using Korva::Testing::CTestFolder;
using Korva::Testing::MakeContext;

// A history that counts the steps it is asked for.
class CCountingHistory : public Serialization::IHistoryManager
{
public:
  bool CanRedo() const override { return false; }
  bool CanUndo() const override { return false; }
  void Redo() override {}
  void Undo() override {}
  // The zoom test reads this count to tell undo steps from reloads.
  void AddState() override { ++steps; }
  void UpdateCurrentState() override {}
  void ClearHistory() override {}
  bool IsRestoring() const override { return restoring; }
  // The three getters can share one event because this history never raises it.
  Core::IEventProvider& GetCanRedoChangedEvent() override { return m_event; }
  Core::IEventProvider& GetCanUndoChangedEvent() override { return m_event; }
  Core::IEventProvider& GetStateAddedEvent() override { return m_event; }
  int steps = 0;
  bool restoring = false;

private:
  Core::CEventProvider m_event;
};

// A target for commands: a test binds Count to an event and reads how often it was raised.
class CCounter
{
public:
  void Count() { ++count; }
  int count = 0;
};

class SkinEditorTest : public ::testing::Test
{
protected:
  // The paths are built from the folder and the settings from the paths, so these members must
  // stay declared in that order.
  SkinEditorTest() : paths(folder.GetPath()), globals(paths)
  {
    // Streams do not create folders, so without these the skin files below would silently not be
    // written.
    for (const char* dir : {"data/Skins", "user/Skins", "data/Presets", "user/Presets"})
      std::filesystem::create_directories(folder.Join(dir));
    Touch("data/Skins/default.xml");
    Touch("user/Skins/mine.xml");
    Touch("user/Skins/other.xml");
    // Its text is the same as that of the other skins. What sets it apart for the offscreen host
    // is its name, so renaming it would break the tests of failing skins.
    Touch("user/Skins/broken.xml");
    auto owned = std::make_unique<COffscreenSkinHost>();
    // Taken before the move, after which the local pointer is empty and the editor is the owner.
    host = owned.get();
    editor = std::make_unique<CAudioPluginSkinGUI>(std::move(owned));
    // The connections hold plain pointers to fixture members, and tests add pointers to their own
    // locals.
    connections.globals = &globals;
    connections.paths = &paths;
    connections.history = &history;
  }
  void Touch(const std::string& name) { std::ofstream(folder.Join(name)) << "<SKIN/>"; }
  // The settings hand out a new character array that the caller must free, so it is copied into a
  // string and deleted here.
  std::string GlobalSkin()
  {
    char* text = nullptr;
    globals.GetSkinFile(text);
    const std::string skin(text);
    delete[] text;
    return skin;
  }
  // Connecting comes first because opening needs the settings and paths to choose a skin. Tests
  // that must act between the two steps call them separately.
  bool OpenEditor()
  {
    editor->Connect(&connections);
    return editor->Open(&parent);
  }

  CTestFolder folder;
  CTestDataPaths paths;
  CAudioPluginDefaultSettings globals;
  CCountingHistory history;
  CFakeConnections connections;
  COffscreenSkinHost* host = nullptr;
  // Declared after the settings, history and connections, so it is destroyed before the objects it
  // may still use.
  std::unique_ptr<CAudioPluginSkinGUI> editor;
  // Only its address is used, as the parent window.
  int parent = 0;
};

// A skin file that is absent is handled quietly: the default opens without a dialog and the user's
// choice stays in the settings. The next test shows the other case, a file that exists but fails
// to load.
TEST_F(SkinEditorTest, AMissingGlobalSkinOpensTheDefaultWithoutSavingTheSettings)
{
  globals.SetSkinFile(folder.Join("user/Skins/missing.xml").c_str());
  ASSERT_TRUE(OpenEditor());
  EXPECT_EQ(host->loadedPath, folder.Join("data/Skins/default.xml"));
  EXPECT_TRUE(editor->IsUsingGlobalSkin());
  EXPECT_TRUE(editor->IsSkinReady());
  EXPECT_EQ(GlobalSkin(), folder.Join("user/Skins/missing.xml"));
  // The preferences file was never written, so the fallback did not save anything.
  EXPECT_FALSE(std::filesystem::exists(paths.GetGlobalPreferencesFilePath()));
  EXPECT_TRUE(host->dialogs.empty());
}

// The failed load raises an error and then a file chooser. No choice is scripted, which counts as
// a cancel, so the default is loaded and, unlike with a missing file, written to the settings.
TEST_F(SkinEditorTest, AFailingGlobalSkinFallsBackToTheDefaultAndStoresIt)
{
  globals.SetSkinFile(folder.Join("user/Skins/broken.xml").c_str());
  ASSERT_TRUE(OpenEditor());
  EXPECT_EQ(host->loadedPath, folder.Join("data/Skins/default.xml"));
  // Guards the two indexed reads below.
  ASSERT_EQ(host->dialogs.size(), 2u);
  EXPECT_EQ(host->dialogs[0], "Error: Could not load skin. Please choose a valid skin file or cancel to load default.");
  EXPECT_EQ(host->dialogs[1], "choose: Choose global skin");
  EXPECT_EQ(GlobalSkin(), folder.Join("data/Skins/default.xml"));
  EXPECT_TRUE(std::filesystem::exists(paths.GetGlobalPreferencesFilePath())) << "the settings were saved";
}

TEST_F(SkinEditorTest, ACancelledChoiceOverAPresetSkinTriesTheGlobalSkinFirst)
{
  globals.SetSkinFile(folder.Join("user/Skins/other.xml").c_str());
  editor->Connect(&connections);
  // Set between connecting and opening, so the first load already tries the preset's own skin. It
  // fails, the choice is cancelled, and the global skin is taken before the factory default would
  // be.
  editor->SetSkinFile(folder.Join("user/Skins/broken.xml").c_str());
  ASSERT_TRUE(editor->Open(&parent));
  EXPECT_EQ(host->loadedPath, folder.Join("user/Skins/other.xml"));
  EXPECT_TRUE(editor->IsUsingGlobalSkin());
}

TEST_F(SkinEditorTest, NoSkinAtAllLeavesTheEditorNotReady)
{
  // Takes away the last fallback, so that after the broken global skin nothing is left to load.
  std::filesystem::remove(folder.Join("data/Skins/default.xml"));
  globals.SetSkinFile(folder.Join("user/Skins/broken.xml").c_str());
  CCounter ready;
  Core::TCommand<CCounter> countReady(&ready, &CCounter::Count);
  // Attached before opening, as the ready event would otherwise be missed if it were raised during
  // Open.
  editor->GetReadyEvent().AddListener(countReady);
  EXPECT_FALSE(OpenEditor());
  EXPECT_FALSE(editor->IsSkinReady());
  EXPECT_EQ(ready.count, 0);
  EXPECT_EQ(host->dialogs.back(), "Error: Could not load factory default skin. Please reinstall the software.");
}

// Each change records its own history step, but the reload is posted and done once with the last
// values. Three changes thus give three steps and one load at 150 percent, a scale of 1.5.
TEST_F(SkinEditorTest, ZoomChangesBeforeTheGUIThreadRunsGiveOneReload)
{
  ASSERT_TRUE(OpenEditor());
  // Opening has already loaded a skin, so the test counts from here.
  const int loads = host->loads;
  editor->SetZoomPercent(120);
  editor->SetZoomPercent(150);
  editor->SetFollowHostZoom(false);
  EXPECT_EQ(host->loads, loads);
  host->queue.RunAll();
  EXPECT_EQ(host->loads, loads + 1);
  EXPECT_DOUBLE_EQ(host->loadedScale, 1.5);
  EXPECT_EQ(history.steps, 3);
  // 1000 lies outside the range and is cut to its upper end, 200.
  editor->SetZoomPercent(1000);
  host->queue.RunAll();
  EXPECT_DOUBLE_EQ(editor->GetZoomPercent(), 200.0) << "the zoom control's range";
}

// The standalone's window on a small screen: a zoom whose editor would pass
// the room becomes the largest step of ten that fits, measured from the size
// the skin has at its current zoom; smaller zooms are taken as they are.
TEST_F(SkinEditorTest, ZoomsTooLargeForTheRoomBecomeTheLargestStepThatFits)
{
  ASSERT_TRUE(OpenEditor());
  // The cases place the limit for this width between 145 and 148 percent. 145 fits and is kept
  // although it is no step of ten; 148 does not fit and drops to 140.
  editor->SetRoom(Core::C2DSize(585, 500));
  const struct
  {
    double asked;
    double taken;
  } cases[] = {{150, 140}, {200, 140}, {130, 130}, {145, 145}, {148, 140}, {120, 120}, {70, 70}, {160, 140}};
  for (const auto& zoom : cases)
  {
    editor->SetZoomPercent(zoom.asked);
    // The zoom is applied to the skin by a posted reload, so the size below is only current after
    // the queue has run.
    host->queue.RunAll();
    EXPECT_DOUBLE_EQ(editor->GetZoomPercent(), zoom.taken) << zoom.asked;
    EXPECT_LE(editor->GetSize().width, 585) << zoom.asked;
  }
  // A room smaller than the smallest zoom's editor leaves the smallest.
  editor->SetRoom(Core::C2DSize(100, 100));
  // Asks for 90, but even the smallest zoom does not fit a room of 100 by 100, so the result is
  // the bottom of the range, 70.
  editor->SetZoomPercent(90);
  host->queue.RunAll();
  EXPECT_DOUBLE_EQ(editor->GetZoomPercent(), 70.0);
  // Without a room (a plug-in's editor: the host sizes its window) every
  // zoom of the range is taken.
  editor->SetRoom(Core::C2DSize(0, 0));
  editor->SetZoomPercent(200);
  host->queue.RunAll();
  EXPECT_DOUBLE_EQ(editor->GetZoomPercent(), 200.0);
}

TEST_F(SkinEditorTest, TheHostZoomReloadsOnceAndIsAnnouncedToTheNextSkin)
{
  ASSERT_TRUE(OpenEditor());
  // Until the host states a zoom, the skin is told that there is none.
  EXPECT_EQ(host->lastDefines.front(), std::make_pair(std::string("PLUGIN_HAS_HOST_ZOOM"), std::string("0")));
  const int loads = host->loads;
  editor->SetHostZoom(2.0);
  // The repeated value is no change, so it causes no second reload.
  editor->SetHostZoom(2.0);
  host->queue.RunAll();
  EXPECT_EQ(host->loads, loads + 1);
  EXPECT_DOUBLE_EQ(host->loadedScale, 2.0);
  // The define is handed over at loading, so the skin learns of the host's zoom with this reload.
  EXPECT_EQ(host->lastDefines.front().second, "1");

  // Not following: stored, no reload, the actual zoom stays.
  editor->SetFollowHostZoom(false);
  host->queue.RunAll();
  // Counted after the reload that switching off may cause, so the next check sees only the effect
  // of the host's new zoom.
  const int after = host->loads;
  editor->SetHostZoom(1.5);
  host->queue.RunAll();
  EXPECT_EQ(host->loads, after);
  EXPECT_DOUBLE_EQ(editor->GetActualZoomPercent(), 100.0);

  // An editor of a hosted plug-in always applies the host's zoom and tells
  // the skin it has none of its own.
  editor->SetAlwaysApplyHostZoom(true);
  editor->ReloadSkin();
  host->queue.RunAll();
  // The 1.5 that was only stored while the editor did not follow the host is used now.
  EXPECT_DOUBLE_EQ(host->loadedScale, 1.5);
  EXPECT_EQ(host->lastDefines.front().second, "0");
}

// An edit counts as the user's only while the mouse is captured. The first notification comes
// without a capture, like automation from the host, and leaves the preset unmodified; the second
// lies between begin and end.
TEST_F(SkinEditorTest, AGestureMarksThePresetAndAutomationDoesNot)
{
  ASSERT_TRUE(OpenEditor());
  CCounter modified;
  Core::TCommand<CCounter> countModified(&modified, &CCounter::Count);
  editor->GetModifiedChangedEvent().AddListener(countModified);
  connections.parameterEdited.Notify();
  // Lets timer-driven work run, so a mark that is merely delayed would show up before the check.
  host->timers.Tick();
  EXPECT_FALSE(editor->IsModified());
  host->capture.BeginCapture();
  connections.parameterEdited.Notify();
  host->capture.EndCapture();
  EXPECT_TRUE(editor->IsModified());
  EXPECT_EQ(modified.count, 1);
}

// The action is posted and not run inside Execute, so it keeps the capture open past EndCapture.
// Edits it makes later then still belong to the user's gesture.
TEST_F(SkinEditorTest, AnAsynchronousActionHoldsTheGestureUntilItRuns)
{
  ASSERT_TRUE(OpenEditor());
  host->capture.BeginCapture();
  editor->GetAboutAction().Execute();
  host->capture.EndCapture();
  EXPECT_TRUE(host->capture.IsCapturing());
  host->queue.RunAll();
  EXPECT_FALSE(host->capture.IsCapturing());
  // A search backwards from position 0 can only match at the start, so this compares the beginning
  // of the text.
  EXPECT_EQ(host->dialogs.back().rfind("About This Plug-in: This Plug-in", 0), 0u) << host->dialogs.back();
}

// Both spellings reduce to the same path: "Skins/./mine.xml" and "Skins/x/../mine.xml" give
// "Skins/mine.xml". The folder "x" does not exist, so the reduction cannot depend on it. The
// second call therefore finds no difference and raises no event.
TEST_F(SkinEditorTest, TheSameSkinFileTwiceIsOneChange)
{
  editor->Connect(&connections);
  CCounter modified;
  Core::TCommand<CCounter> countModified(&modified, &CCounter::Count);
  editor->GetModifiedChangedEvent().AddListener(countModified);
  editor->SetSkinFile(folder.Join("user/Skins/./mine.xml").c_str());
  editor->SetSkinFile(folder.Join("user/Skins/x/../mine.xml").c_str());
  EXPECT_STREQ(editor->GetSkinFile(), folder.Join("user/Skins/mine.xml").c_str());
  EXPECT_FALSE(editor->IsUsingGlobalSkin());
  EXPECT_EQ(modified.count, 1);
}

TEST_F(SkinEditorTest, TheSkinStateOfAClosedViewComesBackAtTheNextOpen)
{
  ASSERT_TRUE(OpenEditor());
  // The knob belongs to the live skin, whose state has to be collected before closing destroys the
  // view.
  host->knob = 0.75;
  editor->Close();
  EXPECT_EQ(editor->GetNativeView(), nullptr);
  // Written without a view: the state kept at closing.
  Serialization::CMemDataObject written;
  ASSERT_TRUE(editor->SerializeTo(written));
  ASSERT_TRUE(editor->Open(&parent));
  EXPECT_DOUBLE_EQ(host->knob, 0.75);

  // Moves the live knob away from the saved 0.75, so the read has something to put back.
  host->knob = 0.1;
  editor->DeSerializeFrom(written);
  EXPECT_DOUBLE_EQ(host->knob, 0.75) << "read on the GUI thread, applied at once";
}

TEST_F(SkinEditorTest, AStateReadOnAHostThreadIsAppliedLaterOnTheGUIThread)
{
  ASSERT_TRUE(OpenEditor());
  host->knob = 0.25;
  editor->SetZoomPercent(150);
  host->queue.RunAll();
  // The object holds the context through a pointer, so these attributes must outlive the state
  // written with them.
  const Containers::CNamedAttributes undo = MakeContext("Undo");
  const Containers::IConstNamedAttributes* context = &undo;
  Serialization::CMemDataObject state(context);
  ASSERT_TRUE(editor->SerializeTo(state));

  editor->SetZoomPercent(100);
  host->queue.RunAll();
  host->knob = 0.9;
  // Joined at once, so the checks that follow never run alongside the thread and the outcome does
  // not depend on timing.
  std::thread hostThread([&] { EXPECT_TRUE(editor->DeSerializeFrom(state)); });
  hostThread.join();
  EXPECT_DOUBLE_EQ(host->knob, 0.9) << "nothing applied off the GUI thread";
  EXPECT_DOUBLE_EQ(editor->GetZoomPercent(), 100.0);
  // The first run applies the state, including the zoom. A zoom change reloads the skin through a
  // post of its own, so the queue runs once more before the scale is checked.
  host->queue.RunAll();
  EXPECT_DOUBLE_EQ(editor->GetZoomPercent(), 150.0);
  EXPECT_DOUBLE_EQ(host->knob, 0.25);
  host->queue.RunAll();
  EXPECT_DOUBLE_EQ(host->loadedScale, 1.5);
}

// One thread saves the state 200 times while this one keeps changing the knob. The saving thread
// must use the snapshot from the last finished gesture, because reading the knob itself would race
// with the writes here.
TEST_F(SkinEditorTest, StateWrittenOnAHostThreadNeverTouchesTheLiveSkin)
{
  ASSERT_TRUE(OpenEditor());
  // Written by one thread and read by the other, so it has to be atomic.
  std::atomic<bool> done{false};
  std::thread hostThread([&] {
    for (int i = 0; i < 200; ++i)
    {
      Serialization::CMemDataObject chunk;
      EXPECT_TRUE(editor->SerializeTo(chunk));
    }
    done = true;
  });
  // The GUI thread goes on with gestures, each handing a snapshot over.
  double value = 0.0;
  while (!done)
  {
    host->capture.BeginCapture();
    // A plain write on the GUI thread without any lock, which is allowed only because no other
    // thread reads the live skin.
    host->knob = value += 0.001;
    host->capture.EndCapture();
  }
  hostThread.join();
  Serialization::CMemDataObject last;
  ASSERT_TRUE(editor->SerializeTo(last));
}

TEST_F(SkinEditorTest, CommandsPostedThroughTheEditorAreCancelledWithIt)
{
  CCounter runs;
  Core::TCommand<CCounter> count(&runs, &CCounter::Count);
  // Posted before Open, and never run while the editor lives.
  EXPECT_TRUE(editor->InvokeAsync(&count, false)) << "the GUI thread takes it before any view exists";
  EXPECT_TRUE(editor->IsCurrentThread());
  bool otherThread = true;
  std::thread other([&] { otherThread = editor->IsCurrentThread(); });
  other.join();
  EXPECT_FALSE(otherThread) << "the editor's thread is the GUI thread, not any caller";
  editor->SetZoomPercent(150);
  // Shared ownership keeps the queue alive after the editor has destroyed its host, so the test
  // can still run what was posted.
  const std::shared_ptr<COffscreenSkinHost::CThreadQueue> queue = host->sharedQueue;
  editor.reset();
  // The host went with the editor; clearing the pointer prevents a stale use.
  host = nullptr;
  // The queue may still hold the counted command and the zoom's reload. Neither may reach the
  // destroyed editor, and the count of 0 shows that the command was cancelled.
  queue->RunAll();
  EXPECT_EQ(runs.count, 0);
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {

TEST_F(SkinEditorTest, TheMainMenuListsTheSkinsAndFollowsTheGlobalSkin)
{
  std::filesystem::create_directories(folder.Join("user/Skins/Packs"));
  Touch("user/Skins/Packs/one.xml");
  Touch("user/Skins/Packs/two.xml");
  // Removed so that the list contains just the skins that the expected lines name.
  std::filesystem::remove(folder.Join("user/Skins/broken.xml"));
  ASSERT_TRUE(OpenEditor());
  // The host picks this entry as soon as the menu is shown, which is how the dialog checked below
  // comes about.
  host->menuChoice = "About";
  editor->OpenMenu();
  ASSERT_NE(host->shownMenu, nullptr);
  // In these lines two spaces mark one level of nesting, ">" a submenu, "[x]" a ticked entry and
  // "(-)" a disabled one. Undo and Redo are disabled because the counting history never offers
  // either.
  const std::vector<std::string> expected = {
      // A folder's sub-folders come before its loose skins.
      "Preset Skin >", "  Default", "  ---", "  Packs >", "    One", "    Two", "  Mine", "  Other", "  ---",
      "  [x] (-) Use Global Skin", "  Load...", "  ---", "  (-) Save As Global Skin", "---", "(-) Undo",
      "(-) Redo", "---", "Preset Settings...", "Global Settings...", "---", "About"};
  std::vector<std::string> lines = host->shownMenu->Lines();
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(host->dialogs.back().rfind("About This Plug-in", 0), 0u) << "the chosen entry ran";

  // Choosing a listed skin: the preset has a skin of its own.
  host->shownMenu.reset();
  // Loads at once, without a run of the queue, unlike SetSkinFile on an open editor.
  editor->LoadListedSkin(folder.Join("user/Skins/Packs/two.xml").c_str());
  EXPECT_EQ(host->loadedPath, folder.Join("user/Skins/Packs/two.xml"));
  EXPECT_FALSE(editor->IsUsingGlobalSkin());
  EXPECT_TRUE(editor->IsModified());
  // Without a choice the menu is only shown, so "About" does not run a second time.
  host->menuChoice.clear();
  editor->OpenMenu();
  lines = host->shownMenu->Lines();
  // The plain lines, without tick or disabled mark, show that both entries can be chosen once the
  // preset has its own skin.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  Use Global Skin"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  Save As Global Skin"), lines.end());
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {

// The saved state holds a skin and its knob, 0.6 in other.xml, while mine.xml is live at 0.2.
// Reading it must load the skin first and apply the knob afterwards, or the new skin would start
// without the saved value.
TEST_F(SkinEditorTest, APresetWithAnotherSkinReloadsWithItsStateOverTheLiveOne)
{
  ASSERT_TRUE(OpenEditor());
  const Containers::CNamedAttributes preset = MakeContext("Preset");
  const Containers::IConstNamedAttributes* context = &preset;
  editor->SetSkinFile(folder.Join("user/Skins/other.xml").c_str());
  host->queue.RunAll();
  host->knob = 0.6;
  Serialization::CMemDataObject saved(context);
  ASSERT_TRUE(editor->SerializeTo(saved));

  editor->SetSkinFile(folder.Join("user/Skins/mine.xml").c_str());
  host->queue.RunAll();
  ASSERT_EQ(host->loadedPath, folder.Join("user/Skins/mine.xml"));
  host->knob = 0.2;
  // Called on the GUI thread, so the checks follow directly without running the queue.
  editor->DeSerializeFrom(saved);
  EXPECT_EQ(host->loadedPath, folder.Join("user/Skins/other.xml"));
  EXPECT_DOUBLE_EQ(host->knob, 0.6);
  EXPECT_TRUE(editor->IsSkinReady());
}

// A preset made on another machine names a skin not installed here: the
// global skin stands in, the log says which skin is missing, and the preset
// saved here still names its skin, until the user chooses another.
TEST_F(SkinEditorTest, APresetsSkinMissingHereIsSaidAndStaysNamedWhenSavedAgain)
{
  globals.SetSkinFile(folder.Join("user/Skins/mine.xml").c_str());
  ASSERT_TRUE(OpenEditor());
  const Containers::CNamedAttributes preset = MakeContext("Preset");
  const Containers::IConstNamedAttributes* context = &preset;
  Serialization::CMemDataObject madeElsewhere(context);
  // The state is written by hand with the keys that the editor reads, so it can name a skin that
  // was never on this machine.
  madeElsewhere.WriteInt("version", 1);
  madeElsewhere.WriteBool("useDefault", false);
  madeElsewhere.WriteString("skinFile", "%USER_SKINS_PATH%/Theirs/Skin.xml");
  // Messages from opening would disturb the count and the index used below.
  host->log.Clear();
  editor->DeSerializeFrom(madeElsewhere);
  host->queue.RunAll();

  EXPECT_EQ(host->loadedPath, folder.Join("user/Skins/mine.xml"));
  EXPECT_TRUE(editor->IsSkinReady());
  EXPECT_TRUE(host->dialogs.empty());
  ASSERT_EQ(host->log.GetMessageCount(Core::IMessageLog::kWarning), 1);
  EXPECT_EQ(std::string(host->log.GetMessageText(0)),
            "Skin file not found: " + folder.Join("user/Skins/Theirs/Skin.xml") +
                " (the global skin is shown in its place)");
  // Saves the preset afresh at each call and tells what it names: "global" when it uses the
  // default, otherwise the stored path with its placeholder. The text is allocated by the read and
  // freed here; if there is none the pointer stays null, which delete[] accepts.
  const auto savedSkin = [&] {
    Serialization::CMemDataObject saved(context);
    EXPECT_TRUE(editor->SerializeTo(saved));
    bool useDefault = true;
    EXPECT_TRUE(saved.ReadBool("useDefault", useDefault));
    char* text = nullptr;
    const std::string skin = saved.ReadString("skinFile", text) ? text : "<none>";
    delete[] text;
    return useDefault ? "global" : skin;
  };
  EXPECT_EQ(savedSkin(), "%USER_SKINS_PATH%/Theirs/Skin.xml");
  // A zoom change reloads the stand-in, and the preset still names its own.
  editor->SetZoomPercent(120.0);
  host->queue.RunAll();
  EXPECT_EQ(savedSkin(), "%USER_SKINS_PATH%/Theirs/Skin.xml");

  // An explicit choice by the user ends the hold on the missing skin, so the next save no longer
  // names it.
  editor->UseGlobalSkin();
  host->queue.RunAll();
  EXPECT_EQ(savedSkin(), "global");
  EXPECT_EQ(host->loadedPath, folder.Join("user/Skins/mine.xml"));
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {

// On the GUI thread, pausing and resuming act at once. From another thread the call only posts,
// and the model changes when the queue runs.
TEST_F(SkinEditorTest, PausingFromAHostThreadIsPostedToTheGUIThread)
{
  ASSERT_TRUE(OpenEditor());
  editor->PauseSkinModel();
  EXPECT_FALSE(host->modelActive);
  editor->ResumeSkinModel();
  EXPECT_TRUE(host->modelActive);
  std::thread hostThread([&] { editor->PauseSkinModel(); });
  hostThread.join();
  EXPECT_TRUE(host->modelActive) << "nothing touched off the GUI thread";
  host->queue.RunAll();
  EXPECT_FALSE(host->modelActive);
  // Pausing makes the model inactive but does not disable it; the two flags are separate.
  EXPECT_TRUE(host->modelEnabled);
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {

TEST(PluginSkinEditorTest, AHostedPluginsEditorAlwaysFollowsTheHostZoomAndNamesThePlugin)
{
  CTestFolder folder;
  std::filesystem::create_directories(folder.Join("skins"));
  std::ofstream(folder.Join("skins/generic.xml")) << "<SKIN/>";
  Korva::Testing::CTestCellPlugin plugin(Korva::Testing::STestPluginShape{},
                                         std::make_shared<Korva::Testing::STestPluginLog>());
  auto owned = std::make_unique<COffscreenSkinHost>();
  COffscreenSkinHost* host = owned.get();
  // The host's zoom of 1.5 is given at construction. The editor is declared after the plug-in it
  // will name, so it is destroyed first.
  CPluginSkinEditor editor(nullptr, 1.5, std::move(owned));
  editor.SetPlugin(&plugin);
  // Tries to switch following off, which must have no effect in this kind of editor: the scale
  // below is still 1.5.
  editor.GetSkinEditor().SetFollowHostZoom(false);
  editor.SetSkinFile(folder.Join("skins/generic.xml").c_str());
  int parent = 0;
  ASSERT_TRUE(editor.GetEditor()->Open(&parent));
  EXPECT_EQ(host->loadedPath, folder.Join("skins/generic.xml"));
  EXPECT_DOUBLE_EQ(host->loadedScale, 1.5) << "the host's zoom applies even when not followed";
  EXPECT_EQ(host->lastDefines.front().second, "0");
  editor.GetSkinEditor().DisplayAbout();
  EXPECT_EQ(host->dialogs.back().rfind("About Test Plug-in: Test Plug-in (v1.0), by Tests", 0), 0u)
      << host->dialogs.back();
  editor.GetEditor()->Close();
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {

// The opener is a plain function without a context of its own, so it records into a global. Tests
// must clear it before they count on its content.
std::vector<std::string> g_opened;
// Opens nothing: it notes "application:path", with an empty application for null, and reports
// success so that the editor raises no error.
System::COpenReport RecordOpen(const char* path, const char* application)
{
  g_opened.push_back(std::string(application != nullptr ? application : "") + ":" + path);
  return {true, {}};
}

// Holds no data; both directions succeed, which is enough for the menu to have a state to work
// with.
class CGainStateForMenu : public virtual Serialization::ISerializable
{
public:
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }
};

class CProgramChange : public Core::TIValue<int>
{
public:
  int GetValue() const override { return channel; }
  // Stores the channel without raising the changed event, so a test has to read the value itself.
  void SetValue(int value) override { channel = value; }
  Core::IEventProvider& GetValueChangedEvent() override { return m_changed; }
  int channel = 0;

private:
  Core::CEventProvider m_changed;
};

// Opens the same menu twice, first as a VST3 plug-in and then as the standalone, and expects the
// same call to the opener each time. The numbers are bank and program: loose factory presets form
// bank 000, and the user's folder "Mine" becomes bank 001.
TEST_F(SkinEditorTest, ThePresetsMenuNumbersTheBanksAndOpensThePresetsFolderInAHostAndTheStandalone)
{
  Korva::Testing::CFakePresets presets;
  presets.factoryList.Fill(2, "F");
  // The folder refers to presets by their index in the filled list.
  presets.factoryFolder.AddItem(0);
  presets.factoryFolder.AddItem(1);
  presets.userList.Fill(1, "U");
  presets.userFolder.AddSubFolder("Mine").AddItem(0);
  // The opener is expected to receive this preset's path.
  presets.currentPath = folder.Join("user/Presets/U0.preset");
  CProgramChange programChange;
  connections.presets = &presets;
  connections.programChange = &programChange;
  CGainStateForMenu state;
  connections.state = &state;
  g_opened.clear();
  editor->SetOpener(&RecordOpen);
  // Inside a host the plug-in's opener goes to the desktop portal, which
  // starts the file manager: the item is there as in the standalone.
  connections.formatName = "VST3";
  ASSERT_TRUE(OpenEditor());
  host->menuChoice = "Open Containing Folder";
  editor->OpenPresetsMenu();
  const std::vector<std::string> pluginLines = host->shownMenu->Lines();
  EXPECT_EQ(std::count(pluginLines.begin(), pluginLines.end(), "Open Containing Folder"), 1);
  EXPECT_EQ(g_opened, std::vector<std::string>{"Finder:" + folder.Join("user/Presets/U0.preset")});
  g_opened.clear();
  // The standalone program opens the preset's folder.
  connections.formatName = "App";
  // Connecting again after the format name has changed puts the new one before the editor.
  editor->Connect(&connections);
  editor->OpenPresetsMenu();
  const std::vector<std::string> lines = host->shownMenu->Lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "000/000 - F0");
  EXPECT_EQ(lines[1], "000/001 - F1");
  EXPECT_EQ(lines[2], "001 - Mine >");
  EXPECT_EQ(lines[3], "  001/000 - U0");
  EXPECT_EQ(lines[5], "MIDI Program Change >");
  EXPECT_EQ(lines[7], "  [x] All Channels");
  EXPECT_EQ(g_opened, std::vector<std::string>{"Finder:" + folder.Join("user/Presets/U0.preset")});

  // Channel 5 in the standalone program is also the global channel.
  editor->SetProgramChangeChannel(5);
  EXPECT_EQ(programChange.channel, 5);
  // The channel also reaches the global settings, which differ from the connected value and would
  // otherwise stay as they were.
  EXPECT_EQ(globals.GetProgramChangeChannel(), 5);
  // The plug-in disconnects its editor before its objects go.
  editor->Connect(nullptr);
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {

// The alert of a failed save goes once it is answered: the log keeps the
// file and the reason.
TEST_F(SkinEditorTest, AFailedPresetSaveIsAlertedAndLoggedWithItsFileAndReason)
{
  Korva::Testing::CFakePresets presets;
  CGainStateForMenu state;
  connections.presets = &presets;
  connections.state = &state;
  ASSERT_TRUE(OpenEditor());
  host->log.Clear();
  host->dialogs.clear();
  // The folder "Gone" is never created, so writing the file must fail with the system's own
  // reason.
  const std::string path = folder.Join("user/Presets/Gone/Mine.preset");
  // Answers the file chooser that "Save As..." opens.
  host->choices = {path};
  host->menuChoice = "Save As...";
  editor->OpenPresetsMenu();
  const std::string said = "Could not save preset file \"" + path + "\": No such file or directory.";
  EXPECT_EQ(host->dialogs.back(), "Save Preset Error: " + said);
  ASSERT_EQ(host->log.GetMessageCount(Core::IMessageLog::kError), 1);
  EXPECT_EQ(std::string(host->log.GetMessageText(0)), "Save Preset Error: " + said);
  // The presets and the state are locals that end before the fixture's editor, so the editor has
  // to let go of them first.
  editor->Connect(nullptr);
}

// Inside a host the desktop portal opens the help menu's pages: with none
// on the session bus (the test program's bus address leads nowhere) the page
// stays closed and the log says why.
TEST_F(SkinEditorTest, InsideAHostWithoutADesktopPortalTheWebsiteIsNotOpenedAndTheLogSaysWhy)
{
  ASSERT_TRUE(OpenEditor());
  host->log.Clear();
  {
    // The scope sets no process owner for the duration of the call, which is how the test puts the
    // editor in the position of a plug-in inside a host.
    const System::CProcessOwnerScope guest(nullptr);
    editor->OpenWebsite();
  }
  ASSERT_EQ(host->log.GetMessageCount(Core::IMessageLog::kError), 1);
  // Only the middle of the message is compared, so the check does not depend on the page's address
  // before it.
  EXPECT_NE(std::string(host->log.GetMessageText(0)).find(std::string("was not opened: ") + System::kNoDesktopPortal),
            std::string::npos)
      << host->log.GetMessageText(0);
}

TEST_F(SkinEditorTest, AnAboutSkinShowsWithTheSkinsNamesOrThePlainTextWhenItCannotOpen)
{
  std::filesystem::create_directories(folder.Join("data/About"));
  // The presence of this file is what makes the about action show a skin instead of plain text.
  Touch("data/About/about.xml");
  const DSP::CFilterProductInfo product("Vantrel Audio", "Trellion", "2.0", "");
  connections.product = &product;
  ASSERT_TRUE(OpenEditor());
  editor->DisplayAbout();
  EXPECT_EQ(host->dialogs.back(), "about skin: " + folder.Join("data/About/about.xml"));
  // The skin file is an empty element without an author, so the editor hands over "Unknown" for
  // it.
  const IEditorSkinHost::CDefines expected = {
      {"SKIN_NAME", "Test"}, {"SKIN_AUTHOR", "Unknown"}, {"SKIN_ENGINE_VERSION", "3"}};
  EXPECT_EQ(host->aboutVariables, expected);

  // Makes the host refuse the about skin, so the same action must fall back to the text dialog,
  // which still names product and skin.
  host->aboutOpens = false;
  editor->DisplayAbout();
  EXPECT_EQ(host->dialogs.back().rfind("About Trellion: Trellion (v2.0), by Vantrel Audio\nSkin: Test", 0), 0u)
      << host->dialogs.back();
  EXPECT_EQ(host->dialogs.back().find("Copyright"), std::string::npos) << "no legal text, no copyright line";
}

} // namespace
} // namespace Korva::Audio::Plugin

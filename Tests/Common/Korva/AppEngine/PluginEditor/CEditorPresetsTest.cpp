/*
 * Runs CEditorPresets against a recording host, a fake presets manager and a real folder on disk.
 * The base fixture creates a user and a data preset folder, connects the editor to them and counts
 * its modified events. Tests then load, save, navigate or edit, and read the outcome from the
 * host's counters and texts, the manager's vectors and the editor's flags. A second fixture
 * connects the same editor again with a state and a clipboard for copy and paste. The fake judges
 * files by whether a path exists or can be opened, so what a test creates or removes on disk
 * decides success.
 */
#include "CFakePresets.h"
#include "EditorTestSupport.h"

#include "Korva/AppEngine/PluginEditor/CEditorPresets.h"
#include "Korva/AppEngine/PluginEditor/IEditorPresetsHost.h"
#include "Korva/Audio/Plugin/State/IPresetsManager.h"
#include "Korva/Containers/Folder.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Platform/AppKit/CPasteboard.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {
using Korva::Testing::CTestDataPaths;
using Korva::Testing::CFakePresets;
using Korva::Testing::CTestFolder;

// Answers the editor's callbacks without a window: calls are counted, texts are kept, and the file
// dialog is answered from choice.
class CRecordingHost : public IEditorPresetsHost
{
public:
  // Begin and end share one counter, so zero afterwards means the gestures were balanced, not that
  // there were none.
  void BeginPresetGesture() override { ++gestures; }
  void EndPresetGesture() override { --gestures; }
  void OnPresetStateChanged() override { ++stateChanges; }
  void RequestHistoryStep() override { ++historySteps; }
  void ShowError(const char* text, const char* title) override { errors.push_back(std::string(title) + ": " + text); }
  bool ChoosePresetFile(bool, const char* title, const char* proposed, Core::CCharString& chosen) override
  {
    // Recorded before choice is looked at, so a cancelled dialog is listed too.
    dialogs.push_back(std::string(title) + " @ " + proposed);
    // An empty choice plays the user cancelling; chosen is then left untouched.
    if (choice.empty())
      return false;
    chosen = choice.c_str();
    return true;
  }
  int gestures = 0;
  int stateChanges = 0;
  int historySteps = 0;
  std::vector<std::string> errors;
  std::vector<std::string> dialogs;
  std::string choice;
};

class EditorPresetsTest : public ::testing::Test
{
protected:
  // Relies on the declaration order of the members: folder is built before paths takes its path,
  // and host before the editor that refers to it.
  EditorPresetsTest() : paths(folder.GetPath()), editor(host)
  {
    std::filesystem::create_directories(folder.Join("data/Presets"));
    std::filesystem::create_directories(folder.Join("user/Presets"));
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the editor is connected.
    std::ofstream(folder.Join("user/Presets/Mine.preset")) << "<Preset/>";
    std::ofstream(folder.Join("data/Presets/Factory.preset")) << "<Preset/>";
    // Listening starts before Connect, so the exact event counts in the tests also show that
    // connecting raises none.
    editor.GetModifiedChangedEvent().AddListener(countModified);
    EditorPresetObjects objects;
    objects.presets = &presets;
    objects.paths = &paths;
    editor.Connect(objects);
  }
  void CountModified() { ++modifiedEvents; }

  CTestFolder folder;
  CTestDataPaths paths;
  CFakePresets presets;
  CRecordingHost host;
  CEditorPresets editor;
  int modifiedEvents = 0;
  Core::TCommand<EditorPresetsTest> countModified{this, &EditorPresetsTest::CountModified};
};

TEST_F(EditorPresetsTest, ALoadClearsModifiedOnlyWhenItSucceeded)
{
  // Missing.preset was never created, so the fake's existence check refuses the load.
  editor.SetModified(true);
  EXPECT_FALSE(editor.LoadPresetFile(folder.Join("user/Presets/Missing.preset").c_str(), nullptr));
  EXPECT_TRUE(editor.IsModified()) << "the changes are still there";
  EXPECT_EQ(host.gestures, 0);
  // The failed load still notifies the host, exactly once.
  EXPECT_EQ(host.stateChanges, 1);

  EXPECT_TRUE(editor.LoadPresetFile(folder.Join("user/Presets/Mine.preset").c_str(), "Preset"));
  EXPECT_FALSE(editor.IsModified());
  // One event for SetModified(true) and one for the load that cleared it; the failed load between
  // them added none.
  EXPECT_EQ(modifiedEvents, 2);
  EXPECT_FALSE(editor.IsLoadingPreset());
}

// A preset chosen in the menu that cannot be read (made on another machine
// in an encoding not read, say) is alerted with its name and the reason,
// and the state keeps its changes.
TEST_F(EditorPresetsTest, APresetOfTheMenuThatDoesNotLoadIsReported)
{
  class CUnreadablePreset : public IPreset
  {
  public:
    const char* GetName() const override { return "Theirs"; }
    bool Load() override { return false; }
  };
  CUnreadablePreset unreadable;
  // Set by hand because this load goes through the preset's own Load; the manager's LoadPreset
  // would overwrite the text.
  presets.loadError = "the document's encoding \"x-mac-roman\" is not one this program reads";
  editor.SetModified(true);
  editor.LoadPreset(&unreadable);
  EXPECT_TRUE(editor.IsModified());
  ASSERT_EQ(host.errors.size(), 1u);
  // The name comes from the preset and the reason from the manager; the closing full stop is added
  // to the reason.
  EXPECT_EQ(host.errors[0], "Load Preset Error: Could not load preset \"Theirs\": the document's encoding "
                            "\"x-mac-roman\" is not one this program reads.");
  Korva::Testing::CNamedPreset readable("Mine");
  editor.LoadPreset(&readable);
  EXPECT_FALSE(editor.IsModified());
  EXPECT_EQ(host.errors.size(), 1u);
}

TEST_F(EditorPresetsTest, SavePathsFollowThePresetFolders)
{
  struct Case
  {
    const char* file;
    const char* presetPath;
    bool saveEnabled;
  };
  for (const Case& c : {Case{"user/Presets/Mine.preset", "Mine.preset", true},
                        Case{"data/Presets/Factory.preset", "Factory.preset", false}})
  {
    SCOPED_TRACE(c.file);
    // Assigning the field raises no event, so the editor has to be told to look again.
    presets.currentPath = folder.Join(c.file);
    editor.RefreshPresetState();
    // The path is given relative to the preset folder that holds the file, for user files and
    // factory files alike.
    EXPECT_STREQ(editor.GetPresetPath(), c.presetPath);
    EXPECT_EQ(editor.IsSaveEnabled(), c.saveEnabled);
    // Emptied each round so that the count below belongs to this case alone.
    presets.saved.clear();
    editor.SaveCurrentPreset();
    // The data folder exists and the fake would write there, so an empty list for the factory
    // preset shows that the editor did not ask it to.
    EXPECT_EQ(presets.saved.size(), c.saveEnabled ? 1u : 0u);
  }
}

TEST_F(EditorPresetsTest, SavesClearModifiedOnlyWhenTheyWrote)
{
  presets.currentPath = folder.Join("user/Presets/Mine.preset");
  editor.RefreshPresetState();
  editor.SetModified(true);
  // Without its folder the file cannot be opened for writing, which is what makes the fake's
  // SavePreset fail.
  std::filesystem::remove_all(folder.Join("user/Presets"));
  editor.SaveCurrentPreset();
  EXPECT_TRUE(editor.IsModified());
  ASSERT_EQ(host.errors.size(), 1u);
  // The file and the reason: a full disk is not a missing folder.
  EXPECT_EQ(host.errors[0], "Save Preset Error: Could not save preset file \"" + presets.currentPath +
                                "\": No such file or directory.");

  std::filesystem::create_directories(folder.Join("user/Presets"));
  // The choice has no extension: ".../New" is expected to reach the manager as ".../New.preset".
  host.choice = folder.Join("user/Presets/New");
  editor.SavePresetAs();
  EXPECT_FALSE(editor.IsModified());
  ASSERT_EQ(presets.saved.size(), 1u);
  EXPECT_EQ(presets.saved[0], folder.Join("user/Presets/New.preset")) << "the default extension is added";
  // One step over both saves, so the failed one asked for none.
  EXPECT_EQ(host.historySteps, 1);
}

TEST_F(EditorPresetsTest, ASaveAsUserDefaultThatFailsIsReported)
{
  editor.SetModified(true);
  // The fake's default preset is not a file; this switch alone decides whether saving it works.
  presets.defaultSaves = false;
  editor.SaveAsUserDefault();
  EXPECT_TRUE(editor.IsModified());
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Save Preset Error: Could not save the user default preset: No space left on device.");
  presets.defaultSaves = true;
  editor.SaveAsUserDefault();
  EXPECT_FALSE(editor.IsModified());
  EXPECT_EQ(host.errors.size(), 1u);
}

TEST_F(EditorPresetsTest, TheLoadDialogProposesTheUserPresetsFolder)
{
  // choice is still empty, so this dialog is cancelled; the single error counted further down
  // shows that cancelling reports nothing.
  editor.LoadPresetWithDialog();
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0], "Load Preset @ " + folder.Join("user/Presets/Preset File"));
  host.choice = folder.Join("user/Presets/Nothing.preset");
  editor.LoadPresetWithDialog();
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Load Preset Error: Could not load preset file \"" + host.choice +
                                "\": the file is missing.");
}

TEST_F(EditorPresetsTest, AGestureMarksThePresetAndAutomationDoesNot)
{
  // Automation: edits outside any gesture.
  editor.OnParameterEdited();
  // With both arguments false the edit leaves the flag alone; the thread test below passes true
  // first and there the edits count.
  editor.PollModifications(false, false);
  EXPECT_FALSE(editor.IsModified());
  // Edits during an undo do not count either.
  editor.OnGestureBegin();
  editor.OnParameterEdited();
  // The argument true marks the gesture as part of an undo.
  editor.OnGestureEnd(true);
  EXPECT_FALSE(editor.IsModified());
  // A gesture that changed a parameter does.
  editor.OnGestureBegin();
  editor.OnParameterEdited();
  editor.OnGestureEnd(false);
  EXPECT_TRUE(editor.IsModified());
  // A single event, so neither the automation nor the undo raised one.
  EXPECT_EQ(modifiedEvents, 1);
}

TEST_F(EditorPresetsTest, ParameterEditsFromOtherThreadsAreSeenByThePoll)
{
  std::thread audio([this] {
    for (int i = 0; i < 1000; ++i)
      editor.OnParameterEdited();
  });
  // Joining first puts all 1000 edits before the poll, so the outcome does not depend on timing.
  audio.join();
  editor.PollModifications(true, false);
  EXPECT_TRUE(editor.IsModified());
}

TEST_F(EditorPresetsTest, ClipboardTypeNamesThePlugin)
{
  EXPECT_STREQ(editor.MakePresetClipboardType().GetString(), "Preset_Vantrel_Audio_Trellion");
  // An editor with nothing connected has no names to add, so only the prefix remains.
  CEditorPresets alone(host);
  EXPECT_STREQ(alone.MakePresetClipboardType().GetString(), "Preset_");
}

TEST_F(EditorPresetsTest, NavigationAndRevertRunAsLoads)
{
  editor.SetModified(true);
  editor.NextPreset();
  editor.PreviousPreset();
  // The fake counts both directions in one number: one next and one previous make 2.
  EXPECT_EQ(presets.navigations, 2);
  EXPECT_FALSE(editor.IsModified());
  presets.currentPath = folder.Join("user/Presets/Mine.preset");
  editor.RefreshPresetState();
  editor.SetModified(true);
  // Revert is offered here with a path known and changes made; after it has run it is off again
  // although the path is the same.
  EXPECT_TRUE(editor.IsRevertEnabled());
  editor.RevertPreset();
  EXPECT_EQ(presets.loaded.back(), presets.currentPath);
  EXPECT_FALSE(editor.IsRevertEnabled());
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {

// A plug-in state of one value, as the plug-in state document is to the
// clipboard: written and read under "gain".
class CGainState : public virtual Serialization::ISerializable
{
public:
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteDouble("gain", gain); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return stream.ReadDouble("gain", gain); }
  double gain = 0.0;
};

// Connects the base fixture's editor a second time, now with a state and a clipboard.
class PresetClipboardTest : public EditorPresetsTest
{
protected:
  PresetClipboardTest() : pasteboard(Platform::CPasteboard::Create()), clipboard(pasteboard)
  {
    // Gives up the fixture's own reference once the clipboard has been built; the raw pointer must
    // not be released again.
    pasteboard->Release();
    // Starting from the objects already connected keeps the presets and paths set by the base
    // fixture.
    EditorPresetObjects objects = editor.GetObjects();
    objects.state = &state;
    objects.clipboard = &clipboard;
    editor.Connect(objects);
  }
  // Declared before clipboard, whose initialiser reads it.
  Platform::CPasteboard* pasteboard;
  System::CClipboard clipboard;
  CGainState state;
};

TEST_F(PresetClipboardTest, CopyAndPasteCarryTheStateOfThisPluginOnly)
{
  EXPECT_FALSE(editor.CanPastePreset());
  state.gain = 0.75;
  editor.CopyPreset();
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(editor.CanPastePreset());
  // Overwritten so that 0.75 can only come back from the clipboard.
  state.gain = 0.0;
  editor.PastePreset();
  EXPECT_EQ(state.gain, 0.75);
  EXPECT_EQ(host.historySteps, 1);

  // Another plug-in's preset on the clipboard: nothing to paste.
  CEditorPresets other(host);
  // Same state and clipboard but no paths, so this editor's clipboard type differs from the one
  // the copy was made under.
  EditorPresetObjects otherObjects;
  otherObjects.state = &state;
  otherObjects.clipboard = &clipboard;
  other.Connect(otherObjects);
  EXPECT_FALSE(other.CanPastePreset()) << "the type names the plug-in";
  other.PastePreset();
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Paste Preset Error: Could not paste preset from clipboard.");
}

} // namespace
} // namespace Korva::Audio::Plugin

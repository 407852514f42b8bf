/*
 * Checks how the editor's GUI state is saved to a data object and restored from it, and how the
 * context attached to the document decides which values travel. The fixture builds a throwaway
 * folder tree with two skin files, and most tests then either write a state and read it back or
 * fill a document key by key and read that. The returned change flags are checked along with the
 * values, since they report separately whether a skin reload is wanted. Further tests cover skin
 * path encoding, the skin state serializer, the skin state list and one fuzz seed file.
 */
#include "EditorTestSupport.h"

#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/PluginEditor/CEditorGUIState.h"
#include "Korva/AppEngine/PluginEditor/CSkinStateList.h"
#include "Korva/AppEngine/PluginEditor/CSkinStateSerializer.h"
#include "Korva/AppEngine/PluginEditor/SkinPathCodec.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Support/IncrementalStreamView.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <fstream>
#include <iterator>
#include <string>

namespace Korva::Audio::Plugin {
namespace {
using Korva::Testing::CTestDataPaths;
using Korva::Testing::CTestFolder;
using Korva::Testing::MakeContext;

// The tests share a real folder on disk because some results depend on whether a skin file exists:
// the constructor creates default.xml and mine.xml, while missing.xml is deliberately never made.
class EditorGUIStateTest : public ::testing::Test
{
protected:
  EditorGUIStateTest() : paths(folder.GetPath()), globals(paths)
  {
    // The folders must come before the Touch calls, as std::ofstream does not create missing
    // parent directories.
    for (const char* dir : {"data/Skins", "user/Skins", "data/Presets", "user/Presets"})
      std::filesystem::create_directories(folder.Join(dir));
    Touch("data/Skins/default.xml");
    Touch("user/Skins/mine.xml");
  }
  // The temporary stream closes at the end of the statement, so the content is on disk when the
  // call returns.
  void Touch(const std::string& name) { std::ofstream(folder.Join(name)) << "<SKIN/>"; }
  // The result points at the fixture's paths member, so it must not outlive the fixture.
  SkinPathFolders Folders() const { return {&paths, paths.GetDataFolder()}; }

  // Writes state in a document of that context and reads it into a fresh
  // state; returns the fresh state's changes.
  GUIStateChanges RoundTrip(const CEditorGUIState& state, const char* context, CEditorGUIState& read,
                            bool hasView = false)
  {
    // The attributes are a named local declared before the document, so the pointer handed to the
    // document stays valid for both the write and the read.
    const Containers::CNamedAttributes attributes = MakeContext(context);
    const Containers::IConstNamedAttributes* contextPointer = &attributes;
    Serialization::CMemDataObject document(contextPointer);
    AppEngine::CModelState skin;
    // EXPECT is needed here because a fatal ASSERT can't be used in a function that returns a
    // value; after a failed write the read still runs.
    EXPECT_TRUE(state.Write(document, Folders(), skin));
    return read.ReadValues(document, Folders(), &globals, hasView, &log);
  }

  // Declaration order matters: paths is built from folder and globals from paths, so moving one of
  // them up would initialise it from an unconstructed member.
  CTestFolder folder;
  CTestDataPaths paths;
  CAudioPluginDefaultSettings globals;
  CoreUtilities::CMemMessageLog log;
};

// The values differ from those the tests expect of a fresh state (global skin, zoom 1.0, following
// the host, not modified), so a value that fails to travel shows up. Zoom 1.5 lies inside the
// accepted range and is exact in binary, so it can be compared with EXPECT_EQ.
CEditorGUIState PresetSkinState(const std::string& skin)
{
  CEditorGUIState state;
  state.useGlobalSkin = false;
  state.skinFile = skin.c_str();
  state.skinZoom = 1.5;
  state.followHostZoom = false;
  state.modified = true;
  return state;
}

TEST_F(EditorGUIStateTest, RoundTripKeepsTheValuesTheContextCarries)
{
  struct Case
  {
    const char* context;
    bool zoomTravels;
  };
  for (const Case& c : {Case{"Preset", false}, Case{"Init", true}, Case{"Undo", true}})
  {
    SCOPED_TRACE(c.context);
    const CEditorGUIState written = PresetSkinState(folder.Join("user/Skins/mine.xml"));
    CEditorGUIState read;
    const GUIStateChanges changes = RoundTrip(written, c.context, read);
    EXPECT_FALSE(read.useGlobalSkin);
    EXPECT_STREQ(read.skinFile.GetString(), written.skinFile.GetString());
    EXPECT_TRUE(read.modified);
    EXPECT_TRUE(changes.modifiedChanged);
    // A "Preset" document leaves both zoom values out, so the fresh state still has 1.0 and
    // follows the host; "Init" and "Undo" bring over 1.5 and false.
    EXPECT_EQ(read.skinZoom, c.zoomTravels ? 1.5 : 1.0);
    EXPECT_EQ(read.followHostZoom, c.zoomTravels ? false : true);
    EXPECT_FALSE(changes.reloadSkin) << "no view, no reload";
  }
}

TEST_F(EditorGUIStateTest, SkinPathsUsePlaceholdersAndComeBackAbsolute)
{
  // No such file is created, so encoding and decoding have to work on the path text without the
  // skin being present.
  const std::string factory = folder.Join("data/Skins/Dark/dark.xml");
  EXPECT_STREQ(EncodeSkinPath(factory.c_str(), Folders()).GetString(), "%FACTORY_SKINS_PATH%/Dark/dark.xml");
  // The "a/.." part must be folded away before the folder is replaced by its placeholder, although
  // no folder "a" exists.
  EXPECT_STREQ(EncodeSkinPath(folder.Join("user/Skins/a/../mine.xml").c_str(), Folders()).GetString(),
               "%USER_SKINS_PATH%/mine.xml");
  Core::CCharString decoded;
  ASSERT_TRUE(DecodeSkinPath("%FACTORY_SKINS_PATH%/Dark/dark.xml", Folders(), decoded));
  EXPECT_STREQ(decoded.GetString(), factory.c_str());
  // Without data paths the path is kept relative to the data folder.
  const SkinPathFolders dataOnly{nullptr, paths.GetDataFolder()};
  EXPECT_STREQ(EncodeSkinPath(factory.c_str(), dataOnly).GetString(), "Skins/Dark/dark.xml");
  ASSERT_TRUE(DecodeSkinPath("Skins/Dark/dark.xml", dataOnly, decoded));
  EXPECT_STREQ(decoded.GetString(), factory.c_str());
}

TEST_F(EditorGUIStateTest, SkinPathsFromOutsideTheSkinFoldersAreRefused)
{
  // The cases include placeholders followed by enough ".." to leave the skin folder, an absolute
  // path, a relative climb and a placeholder with no file name after it. For example,
  // "%USER_SKINS_PATH%/../../x.xml" climbs from user/Skins up to the root of the test folder.
  for (const char* stored : {"%FACTORY_SKINS_PATH%/../../../etc/passwd", "%USER_SKINS_PATH%/../../x.xml", "/etc/x.xml",
                             "../../outside.xml", "", "%USER_SKINS_PATH%/"})
  {
    SCOPED_TRACE(stored);
    // Starting with text in the output proves that a refusal clears it instead of leaving the old
    // value behind.
    Core::CCharString decoded("unchanged");
    EXPECT_FALSE(DecodeSkinPath(stored, Folders(), decoded));
    EXPECT_TRUE(decoded.IsEmpty());
  }
}

TEST_F(EditorGUIStateTest, ARefusedSkinFileKeepsTheSkinInUseAndIsLogged)
{
  CEditorGUIState state = PresetSkinState(folder.Join("user/Skins/mine.xml"));
  Serialization::CMemDataObject document;
  document.WriteInt("version", 1);
  document.WriteBool("useDefault", false);
  document.WriteString("skinFile", "%USER_SKINS_PATH%/../../../../tmp/evil.xml");
  // A view is reported as present, so the missing reload request can't be put down to having no
  // view.
  const GUIStateChanges changes = state.ReadValues(document, Folders(), &globals, true, &log);
  EXPECT_TRUE(changes.skinFileRefused);
  EXPECT_FALSE(changes.reloadSkin);
  EXPECT_STREQ(state.skinFile.GetString(), folder.Join("user/Skins/mine.xml").c_str());
  EXPECT_EQ(log.GetMessageCount(0), 1);
}

TEST_F(EditorGUIStateTest, UseDefaultTakesTheGlobalSkinOrTheDefaultOne)
{
  globals.SetSkinFile(folder.Join("user/Skins/mine.xml").c_str());
  CEditorGUIState written;
  // Starts from a private skin, so both the switch to the global one and the new file name are
  // visible.
  CEditorGUIState read = PresetSkinState(folder.Join("data/Skins/default.xml"));
  RoundTrip(written, "Preset", read);
  EXPECT_TRUE(read.useGlobalSkin);
  EXPECT_STREQ(read.skinFile.GetString(), folder.Join("user/Skins/mine.xml").c_str());

  // This file does not exist, so the read has to fall back to the default skin path. The same read
  // state is used again and still holds mine.xml, which shows that the fallback replaces it.
  globals.SetSkinFile(folder.Join("user/Skins/missing.xml").c_str());
  RoundTrip(written, "Preset", read);
  EXPECT_STREQ(read.skinFile.GetString(), paths.GetDefaultSkinFilePath());
}

TEST_F(EditorGUIStateTest, MissingKeysAndOldVersions)
{
  // A version-0 state (no "version") never changes the modified flag; a full
  // state without "followHostZoom" follows the host only in "Init".
  for (const char* context : {"Undo", "Init"})
  {
    SCOPED_TRACE(context);
    const Containers::CNamedAttributes attributes = MakeContext(context);
    const Containers::IConstNamedAttributes* contextPointer = &attributes;
    Serialization::CMemDataObject document(contextPointer);
    document.WriteBool("useDefault", true);
    document.WriteBool("changedSincePresetLoaded", true);
    CEditorGUIState state;
    // Starts at the opposite of the expected result, so the change flag must be set in both
    // contexts: "Init" goes from false to true, "Undo" from true to false.
    state.followHostZoom = std::string(context) != "Init";
    const GUIStateChanges changes = state.ReadValues(document, Folders(), nullptr, false, nullptr);
    EXPECT_FALSE(state.modified);
    EXPECT_FALSE(changes.modifiedChanged);
    EXPECT_EQ(state.followHostZoom, std::string(context) == "Init");
    EXPECT_TRUE(changes.followHostZoomChanged);
  }
  // An incremental stream keeps what it does not carry.
  Serialization::CMemDataObject partial;
  // There is no "version" here either, yet the modified flag is taken over, so the version-0 rule
  // above must not be applied to an incremental stream.
  partial.WriteBool("changedSincePresetLoaded", true);
  CEditorGUIState state = PresetSkinState(folder.Join("user/Skins/mine.xml"));
  state.modified = false;
  state.ReadValues(Testing::CIncrementalStreamView(partial), Folders(), &globals, false, nullptr);
  EXPECT_TRUE(state.modified);
  EXPECT_FALSE(state.useGlobalSkin);
  EXPECT_FALSE(state.followHostZoom);
  EXPECT_EQ(state.skinZoom, 1.5);
}

TEST_F(EditorGUIStateTest, ZoomFromOutsideIsKeptWithinTheZoomRange)
{
  struct Case
  {
    double stored;
    double expected;
  };
  // Finite values are clamped to the nearer end, so 1e300 gives 2.0 and both -4.0 and 0.0 give
  // 0.7. NaN and infinity carry no usable size and give 1.0 instead; infinity must not end up at
  // 2.0.
  for (const Case& c : {Case{1.25, 1.25}, Case{1e300, 2.0}, Case{-4.0, 0.7}, Case{0.0, 0.7},
                        Case{std::numeric_limits<double>::quiet_NaN(), 1.0},
                        Case{std::numeric_limits<double>::infinity(), 1.0}})
  {
    SCOPED_TRACE(c.stored);
    Serialization::CMemDataObject document;
    document.WriteDouble("skinZoom", c.stored);
    CEditorGUIState state;
    state.ReadValues(document, Folders(), nullptr, false, nullptr);
    EXPECT_EQ(state.skinZoom, c.expected);
  }
}

TEST_F(EditorGUIStateTest, WithAViewOnlyAnotherSkinOrActualZoomAsksForAReload)
{
  CEditorGUIState current = PresetSkinState(folder.Join("user/Skins/mine.xml"));
  struct Case
  {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(CEditorGUIState&);
    bool reload;
  };
  const Case cases[] = {
      {"same", [](CEditorGUIState&) {}, false},
      {"zoom", [](CEditorGUIState& s) { s.skinZoom = 1.0; }, true},
      {"global skin", [](CEditorGUIState& s) { s.useGlobalSkin = true; }, true},
      {"modified only", [](CEditorGUIState& s) { s.modified = false; }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    CEditorGUIState written = current;
    c.change(written);
    // Reading over a copy of the current state leaves the case's single change as the difference
    // that can trigger a reload.
    CEditorGUIState read = current;
    // "Undo" is used because it carries the zoom; a "Preset" document would drop the value changed
    // by the "zoom" case.
    EXPECT_EQ(RoundTrip(written, "Undo", read, true).reloadSkin, c.reload);
  }
}

TEST(SkinStateSerializerTest, WritesVersionTwoAndReadsAsTheStreamAllows)
{
  AppEngine::CModelState state;
  Serialization::CMemDataObject document;
  ASSERT_TRUE(CSkinStateSerializer(state).SerializeTo(document));
  int version = 0;
  EXPECT_TRUE(document.ReadInt("version", version));
  EXPECT_EQ(version, 2);

  AppEngine::CModelState kept;
  kept.GetParams().emplace_back("knob", 0.5);
  Serialization::CMemDataObject withoutState;
  // An empty incremental stream counts as success and leaves the parameter in place.
  EXPECT_TRUE(CSkinStateSerializer(kept).DeSerializeFrom(Testing::CIncrementalStreamView(withoutState)));
  EXPECT_EQ(kept.GetParams().size(), 1u);
  // The same empty document read as a full stream fails and also clears the parameters, so this
  // check has to come after the one that expects the knob to survive.
  EXPECT_FALSE(CSkinStateSerializer(kept).DeSerializeFrom(withoutState));
  EXPECT_TRUE(kept.GetParams().empty());
}

TEST(SkinStateListTest, APresetReadGetsAStateOfItsOwnOverAnotherKind)
{
  CSkinStateList list;
  list.Trim(nullptr);
  EXPECT_TRUE(list.IsEmpty());
  list.EnsureCurrent();
  const Containers::CNamedAttributes preset = MakeContext("Preset");
  // Each Trim works on the list the previous step left, so the order matters: the count must be 2
  // after the "Preset" read and back to 1 after "Undo".
  list.Trim(&preset);
  EXPECT_EQ(list.GetCount(), 2);
  const Containers::CNamedAttributes undo = MakeContext("Undo");
  list.Trim(&undo);
  EXPECT_EQ(list.GetCount(), 1);
}

} // namespace
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::Plugin {
namespace {

// The fuzz target's seeds are documents the editor reads as meant.
TEST(EditorGUIStateSeedTest, TheUserSkinSeedReadsAsWritten)
{
  std::ifstream file(std::string(KORVA_TEST_SOURCE_DIR) + "/../Fuzz/Corpus/EditorGUIState/seed-user-skin-xml");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string seed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file that could not be opened gives an empty string and stops here, before size() - 1 could
  // wrap around to a huge length.
  ASSERT_GT(seed.size(), 1u);
  Serialization::CXmlDataObject document("GUI");
  // The first byte of the seed is not part of the XML, so parsing starts at the second.
  ASSERT_TRUE(document.LoadFromString(seed.c_str() + 1, seed.size() - 1));
  // A fixed root makes the decoded path predictable, so it can be compared with a literal below.
  const Testing::CTestDataPaths paths("/fuzz");
  const SkinPathFolders folders{&paths, paths.GetDataFolder()};
  CEditorGUIState state;
  state.ReadValues(document, folders, nullptr, false, nullptr);
  EXPECT_FALSE(state.useGlobalSkin);
  EXPECT_STREQ(state.skinFile.GetString(), "/fuzz/user/Skins/mine.xml");
  EXPECT_EQ(state.skinZoom, 1.5);
  EXPECT_FALSE(state.followHostZoom);
  EXPECT_TRUE(state.modified);
  AppEngine::CModelState skin;
  CSkinStateSerializer serializer(skin);
  ASSERT_TRUE(document.ReadObject("skin", serializer));
  // This must be an ASSERT, since the next line indexes the first element.
  ASSERT_EQ(skin.GetParams().size(), 1u);
  EXPECT_EQ(skin.GetParams()[0].GetValue(), 0.5);
}

} // namespace
} // namespace Korva::Audio::Plugin

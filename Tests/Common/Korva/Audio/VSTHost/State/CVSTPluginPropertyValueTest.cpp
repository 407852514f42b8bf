#include "Common/Korva/Audio/VSTHost/VSTTestPlugin.h"

#include "Korva/Audio/PluginHost/Loaders/CPluginPathCache.h"
#include "Korva/Audio/VSTHost/Scanning/CVSTPluginFileChecker.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Korva/Audio/VSTHost/Scanning/VSTMovedBundleSearch.h"
#include "Korva/Audio/VSTHost/Scanning/VSTScanRecords.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/CStringInfo.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Threads/CThread.h"
#include "Support/EditorScalingChecks.h"
#include "Support/LogLines.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace Korva::Audio::VSTHost {
namespace {

namespace fs = std::filesystem;

// Two plug-in folders (as the preferences list them) holding copies of the
// test plug-in, and a value connected to them.
class CVSTPluginPropertyValueTest : public ::testing::Test
{
protected:
  CVSTPluginPropertyValueTest()
  {
    fs::create_directories(First() + "/Sub");
    fs::create_directories(Second() + "/Deep/Sub");
    fs::create_directories(Second() + "/Sub");
    preferences.AddConstString("vst_plugins_path",
                               DataModel::Objects::CStringInfo("VST", nullptr, (First() + ";" + Second()).c_str()));
    SetVSTSearchProgram(KORVA_RUNLIB_TEST_HOST);
  }
  ~CVSTPluginPropertyValueTest() override { ClearScannedVSTPaths(); }

  std::string First() const { return folder.Join("First"); }
  std::string Second() const { return folder.Join("Second"); }
  std::string CopyPlugin(const std::string& path)
  {
    // Each test has its own folder, so no copy is written over a loaded one.
    fs::copy_file(Tests::VST2TestPluginPath(), path);
    return path;
  }
  std::unique_ptr<CVSTPluginPropertyValue> MakeValue()
  {
    auto value = std::make_unique<CVSTPluginPropertyValue>();
    value->ConnectPreferences(&preferences);
    return value;
  }
  double Param(CVSTPluginPropertyValue& value, int index)
  {
    return value.GetAdapter()->GetAudioProcessor().GetParameters().GetAt(index)->GetValue();
  }

  Testing::CTestFolder folder;
  DataModel::Objects::CMTSharedMetadata preferences;
};

TEST_F(CVSTPluginPropertyValueTest, StoredPathIsRelativeToTheFolders)
{
  System::CPathList folders;
  folders.AddPaths((First() + ";" + Second()).c_str(), ';');
  const std::string inside = CopyPlugin(Second() + "/Sub/Name.so");
  EXPECT_EQ(CVSTPluginPropertyValue::ToStoredPath(inside, folders), "Sub/Name");
  EXPECT_EQ(CVSTPluginPropertyValue::FromStoredPath("Sub/Name", folders), inside);
  const std::string outside = folder.Join("Elsewhere.so");
  EXPECT_EQ(CVSTPluginPropertyValue::ToStoredPath(outside, folders), folder.Join("Elsewhere"));
  EXPECT_EQ(CVSTPluginPropertyValue::FromStoredPath(folder.Join("Elsewhere"), folders), outside);
}

TEST_F(CVSTPluginPropertyValueTest, DocumentRoundTripRestoresTheState)
{
  const std::string path = CopyPlugin(First() + "/Sub/Gain.so");
  auto value = MakeValue();
  value->OpenPlugin(path, 0);
  ASSERT_NE(value->GetAdapter(), nullptr);
  EXPECT_EQ(value->GetUniqueID(), 1234); // a plain module opened with id 0
  value->GetAdapter()->GetAudioProcessor().GetParameters().GetAt(1)->SetValue(0.125);
  Serialization::CMemDataObject document;
  ASSERT_TRUE(value->SerializeTo(document));
  int id = 0;
  EXPECT_TRUE(document.ReadInt("pluginID", id));
  EXPECT_EQ(id, 1234);
  EXPECT_TRUE(document.HasValue("plugin1234"));
  char* stored = nullptr;
  ASSERT_TRUE(document.ReadString("path", stored));
  EXPECT_STREQ(stored, "Sub/Gain");
  delete[] stored;

  auto read = MakeValue();
  EXPECT_TRUE(read->DeSerializeFrom(document));
  ASSERT_NE(read->GetAdapter(), nullptr);
  EXPECT_EQ(read->GetPluginPath(), path);
  EXPECT_FLOAT_EQ(static_cast<float>(Param(*read, 1)), 0.125f);
}

// The plug-in a value opens plays its first block of silence where the value
// is set up for audio, whichever of the two comes first, and after a
// document's saved state for it: a second one when it settled its latency
// in the first. A clone made before the set-up shares a plug-in that may be
// running elsewhere by then, so neither plays it.
TEST_F(CVSTPluginPropertyValueTest, APluginItOpensPlaysItsFirstBlocksWhereItIsSetUp)
{
  const std::string path = CopyPlugin(First() + "/Gain.so");
  VST2Test::SControl& control = Tests::ResetVST2TestPlugin(path.c_str());
  const DSP::AudioInitSettings audio{48000.0, 256, 2, 2, 0, 0, false};
  Serialization::CMemDataObject document;
  {
    auto saved = MakeValue();
    ASSERT_TRUE(saved->OpenPlugin(path, 0));
    saved->GetAdapter()->GetAudioProcessor().GetParameters().GetAt(1)->SetValue(0.25);
    ASSERT_TRUE(saved->SerializeTo(document));
  }
  struct SCase
  {
    const char* order;
    std::function<void(CVSTPluginPropertyValue&)> setUp;
    int blocks;
  };
  const SCase cases[] = {
      {"opened, then set up",
       [&](CVSTPluginPropertyValue& value) {
         value.OpenPlugin(path, 0);
         value.InitAudio(audio);
       },
       2},
      {"set up, then opened",
       [&](CVSTPluginPropertyValue& value) {
         value.InitAudio(audio);
         value.OpenPlugin(path, 0);
       },
       2},
      {"set up, then read from a document",
       [&](CVSTPluginPropertyValue& value) {
         value.InitAudio(audio);
         EXPECT_TRUE(value.DeSerializeFrom(document));
         EXPECT_FLOAT_EQ(static_cast<float>(Param(value, 1)), 0.25f);
       },
       2},
      {"cloned, then both set up",
       [&](CVSTPluginPropertyValue& value) {
         value.OpenPlugin(path, 0);
         std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
         dynamic_cast<CVSTPluginPropertyValue&>(*clone).InitAudio(audio);
         value.InitAudio(audio);
       },
       0},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.order);
    control.state.processCalls = 0;
    control.state.nextInitialDelay = 24;
    auto value = MakeValue();
    c.setUp(*value);
    ASSERT_NE(value->GetAdapter(), nullptr);
    EXPECT_EQ(control.state.processCalls, c.blocks);
    if (c.blocks == 0)
      continue;
    EXPECT_EQ(control.state.processSizes[0], 256);
    EXPECT_EQ(value->GetAdapter()->GetAudioProcessor().GetLatency(), 24);
  }
}

TEST_F(CVSTPluginPropertyValueTest, TheEditorScalingFlagIsReachedThroughItsInterface)
{
  Testing::ExpectEditorScalingThroughItsInterface<CVSTPluginPropertyValue>([this] { return MakeValue(); });
}

TEST_F(CVSTPluginPropertyValueTest, WithoutLoadingTheStateIsKeptAndWrittenBack)
{
  const std::string path = CopyPlugin(First() + "/Gain.so");
  auto value = MakeValue();
  value->OpenPlugin(path, 0);
  value->GetAdapter()->GetAudioProcessor().GetParameters().GetAt(2)->SetValue(0.75);
  Serialization::CMemDataObject document;
  ASSERT_TRUE(value->SerializeTo(document));

  Containers::CNamedAttributes context;
  context.SetValue("loadExternalResources", "false");
  Serialization::CMemDataObject offline(&context);
  ASSERT_TRUE(document.WriteTo(offline));
  auto read = MakeValue();
  EXPECT_TRUE(read->DeSerializeFrom(offline));
  EXPECT_EQ(read->GetAdapter(), nullptr);
  EXPECT_TRUE(read->HasStateData());
  Serialization::CMemDataObject written;
  ASSERT_TRUE(read->SerializeTo(written));
  bool savedState = false;
  EXPECT_TRUE(written.ReadBool("savedState", savedState) && savedState);

  // Loaded later, the kept state reaches the plug-in.
  auto reopened = MakeValue();
  EXPECT_TRUE(reopened->DeSerializeFrom(written));
  ASSERT_NE(reopened->GetAdapter(), nullptr);
  EXPECT_FLOAT_EQ(static_cast<float>(Param(*reopened, 2)), 0.75f);
}

TEST_F(CVSTPluginPropertyValueTest, ADocumentCannotLoadAModuleOutsideTheFoldersOrTheScanRecords)
{
  const std::string outside = CopyPlugin(folder.Join("Outside.so"));
  Serialization::CMemDataObject document;
  document.WriteString("path", folder.Join("Outside").c_str());
  document.WriteInt("pluginID", 1234);
  document.WriteBool("savedState", false);
  auto value = MakeValue();
  (void)value->DeSerializeFrom(document);
  EXPECT_EQ(value->GetAdapter(), nullptr);
  EXPECT_FALSE(value->GetLoadError().empty());
  EXPECT_EQ(value->GetPluginPath(), outside); // kept for writing back

  AddScannedVSTPath(outside);
  auto scanned = MakeValue();
  (void)scanned->DeSerializeFrom(document);
  EXPECT_NE(scanned->GetAdapter(), nullptr);
}

// A document naming a module that does not load (here cut short): the
// process's message log says which file and why, and the reference is
// written back as it was read.
TEST_F(CVSTPluginPropertyValueTest, ADocumentsModuleThatDoesNotLoadIsLoggedWithWhyAndKept)
{
  const std::string cut = CopyPlugin(First() + "/Sub/Cut.so");
  // Its headers are there, its code is not (the debugging sections at the
  // end of a whole file are never mapped: a cut through them would load).
  fs::resize_file(cut, 4096);
  Serialization::CMemDataObject document;
  document.WriteString("path", "Sub/Cut");
  document.WriteInt("pluginID", 1234);
  document.WriteBool("savedState", false);
  document.WriteString("pluginName", "Gain");
  CoreUtilities::CMemMessageLog log;
  System::SetThreadMessageLog(&log);
  auto value = MakeValue();
  (void)value->DeSerializeFrom(document);
  System::SetThreadMessageLog(nullptr);
  EXPECT_EQ(value->GetAdapter(), nullptr);

  // The process's log may first pass on a line an earlier test left kept.
  const std::vector<std::string> lines = Testing::LogLinesStartingWith(log, 0, "Error, the plug-in \"Cut.so\"");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Error, the plug-in \"Cut.so\" could not be loaded: the file is cut short: ", 0), 0u)
      << lines[0];
  EXPECT_NE(value->GetLoadError().find("the file is cut short"), std::string::npos) << value->GetLoadError();

  Serialization::CMemDataObject written;
  ASSERT_TRUE(value->SerializeTo(written));
  char* stored = nullptr;
  ASSERT_TRUE(written.ReadString("path", stored));
  EXPECT_STREQ(stored, "Sub/Cut");
  delete[] stored;
  int id = 0;
  EXPECT_TRUE(written.ReadInt("pluginID", id));
  EXPECT_EQ(id, 1234);
  EXPECT_STREQ(value->GetPluginName(), "Gain");
}

TEST_F(CVSTPluginPropertyValueTest, AModuleThatIsThereIsNeverTradedForOneOfTheSameNameInTheFolders)
{
  fs::create_directories(folder.Join("Elsewhere"));
  const std::string outside = CopyPlugin(folder.Join("Elsewhere/Same.so"));
  CopyPlugin(First() + "/Same.so");
  Serialization::CMemDataObject document;
  document.WriteString("path", folder.Join("Elsewhere/Same").c_str());
  document.WriteInt("pluginID", 1234);
  document.WriteBool("savedState", false);
  auto value = MakeValue();
  (void)value->DeSerializeFrom(document);
  EXPECT_EQ(value->GetAdapter(), nullptr);
  EXPECT_EQ(value->GetPluginPath(), outside);
}

TEST_F(CVSTPluginPropertyValueTest, ReadWithoutLoadingALostModuleKeepsItsPathAndNoEmptyState)
{
  CopyPlugin(First() + "/Lost.so");
  Containers::CNamedAttributes context;
  context.SetValue("loadExternalResources", "false");
  Serialization::CMemDataObject document(&context);
  document.WriteString("path", folder.Join("Gone/Lost").c_str());
  document.WriteInt("pluginID", 1234);
  document.WriteBool("savedState", false);
  auto value = MakeValue();
  EXPECT_TRUE(value->DeSerializeFrom(document));
  EXPECT_EQ(value->GetPluginPath(), folder.Join("Gone/Lost.so"));
  std::string cached;
  EXPECT_FALSE(PluginHost::GetVSTPathCache().TryGet(folder.Join("Gone/Lost.so"), cached));

  // Written back, it reads again: no empty state record is written.
  Serialization::CMemDataObject written;
  ASSERT_TRUE(value->SerializeTo(written));
  bool savedState = true;
  EXPECT_TRUE(written.ReadBool("savedState", savedState));
  EXPECT_FALSE(savedState);
  EXPECT_TRUE(MakeValue()->DeSerializeFrom(written));
}

// A stored path that names a folder, not a file, refers to no plug-in: the
// value keeps no path and no state record, as when it reads an empty path.
TEST_F(CVSTPluginPropertyValueTest, AStoredPathWithoutAFileNameNamesNoPlugin)
{
  for (const char* stored : {"Sub/../", "Sub\\..\\", "./", "Sub/"})
  {
    Containers::CNamedAttributes context;
    context.SetValue("loadExternalResources", "false");
    Serialization::CMemDataObject document(&context);
    document.WriteString("path", stored);
    document.WriteInt("pluginID", 1234);
    auto value = MakeValue();
    (void)value->DeSerializeFrom(document);
    EXPECT_STREQ(value->GetPluginPath(), "") << stored;
    EXPECT_FALSE(value->HasStateData()) << stored;
  }
}

TEST_F(CVSTPluginPropertyValueTest, AMovedModuleIsFoundByNameAndCached)
{
  const std::string moved = CopyPlugin(Second() + "/Deep/Sub/Moved.so");
  Serialization::CMemDataObject document;
  document.WriteString("path", "Moved"); // once directly in a folder
  document.WriteInt("pluginID", 1234);
  document.WriteBool("savedState", false);
  auto value = MakeValue();
  (void)value->DeSerializeFrom(document);
  ASSERT_NE(value->GetAdapter(), nullptr);
  EXPECT_EQ(value->GetPluginPath(), moved);
  std::string cached;
  // Keyed by the lost text as the document had it (unresolved).
  EXPECT_TRUE(PluginHost::GetVSTPathCache().TryGet("Moved.so", cached));
  EXPECT_EQ(cached, moved);
}

TEST_F(CVSTPluginPropertyValueTest, ARenamedModuleIsFoundByItsIdInTheChildProcess)
{
  const std::string renamed = CopyPlugin(Second() + "/SynthX.so");
  CopyPlugin(Second() + "/Sy.so");
  Serialization::CMemDataObject document;
  document.WriteString("path", "Synth");
  document.WriteInt("pluginID", 1234);
  document.WriteBool("savedState", false);
  auto value = MakeValue();
  (void)value->DeSerializeFrom(document);
  ASSERT_NE(value->GetAdapter(), nullptr);
  EXPECT_EQ(value->GetPluginPath(), renamed);
  // The candidates were opened in the child, not here.
  EXPECT_EQ(Tests::ResetVST2TestPlugin(renamed.c_str()).state.instances, 1);
}

TEST_F(CVSTPluginPropertyValueTest, FileCheckNameRules)
{
  CVSTPluginFileChecker check("/gone/Synth.so", 1234);
  EXPECT_EQ(check.GetThreshold(), 2);
  EXPECT_TRUE(check.NameMatches("SynthX.so"));
  EXPECT_FALSE(check.NameMatches("Sy.so"));
  EXPECT_FALSE(check.NameMatches("Synth.component"));
  CVSTPluginFileChecker bare("/gone/Synthesizer", 1);
  EXPECT_FALSE(bare.NameMatches("Synthesizer2.so"));
  EXPECT_TRUE(bare.NameMatches("Synthesizer2"));
}

TEST_F(CVSTPluginPropertyValueTest, AMissingModuleKeepsItsStateAndName)
{
  CVSTStateData stateData;
  Serialization::CMemDataObject& state = stateData.GetData();
  state.WriteInt("version", 2);
  state.WriteBool("bypassed", false);
  state.WriteInt("uniqueID", 4321);
  state.WriteInt("programNumber", 0);
  state.WriteString("programName", "Init");
  state.WriteDouble("p0", 0.3);
  Serialization::CMemDataObject document;
  document.WriteString("path", "Nowhere");
  document.WriteInt("pluginID", 4321);
  document.WriteBool("savedState", true);
  document.WriteObject("plugin4321", stateData);
  document.WriteString("pluginName", "Lost Synth");
  auto value = MakeValue();
  EXPECT_TRUE(value->DeSerializeFrom(document));
  EXPECT_EQ(value->GetAdapter(), nullptr);
  EXPECT_STREQ(value->GetPluginName(), "Lost Synth");
  Serialization::CMemDataObject written;
  ASSERT_TRUE(value->SerializeTo(written));
  CVSTStateData nested;
  ASSERT_TRUE(written.ReadObject("plugin4321", nested));
  double p0 = 0.0;
  EXPECT_TRUE(nested.GetData().ReadDouble("p0", p0));
  EXPECT_EQ(p0, 0.3);
}

// A document written by hand or by another tool may name the module whole,
// extension and all: it is the file meant, and a missing one is named as
// written, not with its extension doubled.
TEST_F(CVSTPluginPropertyValueTest, AStoredPathWithItsExtensionNamesThatFile)
{
  const std::string whole = CopyPlugin(First() + "/Sub/Whole.so");
  const std::string missing = folder.Join("Gone/NoSuchPlugin-vst.so");
  for (const std::string& path : {whole, missing, First() + "/Sub/Whole.SO"})
  {
    Serialization::CMemDataObject document;
    document.WriteString("path", path.c_str());
    document.WriteInt("pluginID", 1234);
    document.WriteBool("savedState", false);
    auto value = MakeValue();
    (void)value->DeSerializeFrom(document);
    if (path == missing)
    {
      EXPECT_EQ(value->GetAdapter(), nullptr);
      EXPECT_EQ(value->GetLoadError(), "Not found: \"" + missing + "\"");
    }
    else
    {
      EXPECT_NE(value->GetAdapter(), nullptr) << path << ": " << value->GetLoadError();
      EXPECT_EQ(value->GetPluginPath(), whole);
    }
  }
}

// A preset whose state is stored under another id than the one it names
// (edited by hand, or merged from another preset): the missing plug-in's
// path, id and name stay, so the next save writes the cell as it was read.
TEST_F(CVSTPluginPropertyValueTest, AMissingModuleWhoseStateIsUnderAnotherIdKeepsItsReference)
{
  CVSTStateData stateData;
  stateData.GetData().WriteDouble("p0", 0.3);
  Serialization::CMemDataObject document;
  document.WriteString("path", "Nowhere/Lost Synth");
  document.WriteInt("pluginID", 4321);
  document.WriteBool("savedState", true);
  document.WriteObject("plugin1234", stateData);
  document.WriteString("pluginName", "Lost Synth");
  auto value = MakeValue();
  EXPECT_TRUE(value->DeSerializeFrom(document));
  EXPECT_EQ(value->GetAdapter(), nullptr);
  EXPECT_STREQ(value->GetPluginName(), "Lost Synth");
  EXPECT_STREQ(value->GetPluginId(), "4321");

  Serialization::CMemDataObject written;
  ASSERT_TRUE(value->SerializeTo(written));
  auto reread = MakeValue();
  ASSERT_TRUE(reread->DeSerializeFrom(written));
  EXPECT_STREQ(reread->GetPluginName(), "Lost Synth");
  EXPECT_STREQ(reread->GetPluginId(), "4321");
  EXPECT_EQ(std::string(reread->GetPluginPath()), std::string(value->GetPluginPath()));
  EXPECT_NE(std::string(reread->GetPluginPath()).find("Lost Synth"), std::string::npos);
}

} // namespace
} // namespace Korva::Audio::VSTHost

namespace Korva::Audio::VSTHost {
namespace {

TEST_F(CVSTPluginPropertyValueTest, RelocateOnlyToTheSamePlugin)
{
  const std::string first = CopyPlugin(First() + "/A.so");
  const std::string same = CopyPlugin(Second() + "/B.so");
  const std::string other = CopyPlugin(Second() + "/C.so");
  Tests::ResetVST2TestPlugin(other.c_str()).config.uniqueID = 77;
  auto value = MakeValue();
  value->OpenPlugin(first, 0);
  ASSERT_NE(value->GetAdapter(), nullptr);
  EXPECT_FALSE(value->Relocate(other));
  EXPECT_EQ(value->GetPluginPath(), first);
  EXPECT_EQ(Tests::ResetVST2TestPlugin(other.c_str()).state.instances, 0); // opened and closed again
  EXPECT_TRUE(value->Relocate(same));
  EXPECT_EQ(value->GetPluginPath(), same);
  EXPECT_EQ(value->GetUniqueID(), 1234);
}

} // namespace
} // namespace Korva::Audio::VSTHost

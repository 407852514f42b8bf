/*
 * Checks how a document's reference to a VST3 bundle is stored, found again and loaded, and what
 * is written back when the bundle cannot be loaded. The fixture makes two search folders and
 * registers them for the whole process, then clears them when the test ends. A typical test copies
 * the test bundle to some place, builds a document with a path and a class id, reads it into a
 * property value and looks at the adapter, the path and the load error. A path that leads nowhere
 * starts a search by name and class in the folders, and the checks on mapped files show that
 * rejected bundles stay out of this process.
 */
#include "Common/Korva/Audio/VST3Host/VST3TestModules.h"

#include "Support/EditorScalingChecks.h"
#include "Support/TestFolder.h"

#include "Korva/Audio/PluginHost/Loaders/CPluginPathCache.h"
#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginAdapter.h"
#include "Korva/Audio/VST3Host/Module/CVST3PluginFileChecker.h"
#include "Korva/Audio/VST3Host/Module/CVST3PluginIterator.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyLoader.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValue.h"
#include "Korva/Audio/VST3Host/Module/VST3BundleClasses.h"
#include "Korva/Audio/VST3Host/Module/VST3Folders.h"
#include "Korva/Audio/VST3Host/Module/VST3MovedBundleSearch.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace Korva::Testing::VST3 {
namespace {
using namespace Audio::VST3Host;
namespace fs = std::filesystem;

// The text form of the class id serves both as the "pluginID" of a document and as the suffix of
// the key that holds the plug-in's state.
std::string TestClassIdText()
{
  using namespace KorvaTests::VST3;
  return ClassIdToText(Steinberg::FUID(kComponentUid[0], kComponentUid[1], kComponentUid[2], kComponentUid[3]).toTUID());
}

// A key that is not there gives "(absent)", so a failed comparison tells it apart from an empty
// string. The text read is an array owned by the caller, copied and then freed.
std::string ReadString(const Serialization::CMemDataObject& document, const char* key)
{
  char* text = nullptr;
  if (!document.ReadString(key, text))
    return "(absent)";
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// Whether this process has mapped a file of that bundle.
bool IsMappedHere(const std::string& bundle)
{
  // Linux lists each mapped file here with its path. The bundle is a folder, so its path is found
  // as part of the path of the library inside it. If the list cannot be opened, the answer is
  // false.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(bundle) != std::string::npos)
      return true;
  return false;
}

// Two VST3 folders in a test folder; the test module's bundle is copied
// into them as a test needs.
class CVST3PluginPropertyValueTest : public ::testing::Test
{
protected:
  CVST3PluginPropertyValueTest()
  {
    // Both folders get a "Sub", so a stored path "Sub/Name" could belong to either one, and the
    // bundle itself has to decide.
    fs::create_directories(First() + "/Sub");
    fs::create_directories(Second() + "/Deep/Sub");
    fs::create_directories(Second() + "/Sub");
    // The order counts: a relative path found in neither folder is taken to lie in the first. The
    // setting outlives the fixture, so the destructor has to undo it.
    SetVST3Folders({First(), Second()});
    // The program that runs as the child process and checks candidates by loading them there.
    SetVST3SearchProgram(KORVA_RUNLIB_TEST_HOST);
  }
  ~CVST3PluginPropertyValueTest() override
  {
    // Folders and scan records are shared by the whole process; left in place, they would let a
    // later test load bundles that it expects to be refused.
    SetVST3Folders({});
    ClearScannedVST3Paths();
  }
  std::string First() const { return m_folder.Join("First"); }
  std::string Second() const { return m_folder.Join("Second"); }
  // Copies the test bundle to the given path and returns that path for later comparison. The
  // parent folder must exist already, since the copy creates just the last level.
  std::string CopyBundle(const std::string& path)
  {
    // Each test has its own folder, so no copy is written over a loaded one.
    fs::copy(KORVA_VST3_TEST_BUNDLE, path, fs::copy_options::recursive);
    // A VST3 bundle's library carries the bundle's own name: in "Moved.vst3" it must be
    // "Moved.so", or the copy could not be loaded under its new name.
    fs::rename(fs::path(path) / "Contents/x86_64-linux/KorvaVST3TestPlugin.so",
               fs::path(path) / "Contents/x86_64-linux" / (fs::path(path).stem().string() + ".so"));
    return path;
  }
  // Makes the smallest document a value can be read from. The path is given in its stored form,
  // without ".vst3", and no state is promised.
  Serialization::CMemDataObject Document(const std::string& path, const std::string& classId = TestClassIdText())
  {
    Serialization::CMemDataObject document;
    document.WriteString("path", path.c_str());
    document.WriteString("pluginID", classId.c_str());
    document.WriteBool("savedState", false);
    return document;
  }

  CTestFolder m_folder;
};

TEST_F(CVST3PluginPropertyValueTest, StoredPathIsRelativeToTheFolders)
{
  const std::vector<std::string> folders = {First(), Second()};
  // Storing drops the folder and the extension: "Second/Sub/Name.vst3" becomes "Sub/Name". On the
  // way back the second folder is chosen because the bundle is there, although "Sub" exists in the
  // first as well.
  const std::string inside = CopyBundle(Second() + "/Sub/Name.vst3");
  EXPECT_EQ(CVST3PluginPropertyValue::ToStoredPath(inside, folders), "Sub/Name");
  EXPECT_EQ(CVST3PluginPropertyValue::FromStoredPath("Sub/Name", folders), inside);
  // No such bundle exists, so making the stored path works on the text alone.
  EXPECT_EQ(CVST3PluginPropertyValue::ToStoredPath(First() + "/Name.vst3", folders), "Name");
  // Outside both folders there is nothing to be relative to, so the full path is kept and just the
  // extension is dropped and restored.
  const std::string outside = m_folder.Join("Elsewhere.vst3");
  EXPECT_EQ(CVST3PluginPropertyValue::ToStoredPath(outside, folders), m_folder.Join("Elsewhere"));
  EXPECT_EQ(CVST3PluginPropertyValue::FromStoredPath(m_folder.Join("Elsewhere"), folders), outside);
}

TEST_F(CVST3PluginPropertyValueTest, TheEditorScalingFlagIsReachedThroughItsInterface)
{
  ExpectEditorScalingThroughItsInterface<CVST3PluginPropertyValue>(
      [] { return std::make_unique<CVST3PluginPropertyValue>(); });
}

TEST_F(CVST3PluginPropertyValueTest, DocumentRoundTripRestoresTheState)
{
  STestModule module = STestModule::Open();
  ASSERT_NE(module.control, nullptr);
  KorvaTests::VST3::STestParam gain;
  gain.id = 0;
  gain.title = "Gain";
  // One parameter, so that the component's state is one count and one double, as laid out below.
  module.control->config.params = {gain};
  const std::string folder = fs::path(KORVA_VST3_TEST_BUNDLE).parent_path().string();
  // The bundle's own folder replaces the fixture's two, which both allows the document to load it
  // and makes the stored path the bare bundle name.
  SetVST3Folders({folder});

  CVST3PluginPropertyValue value;
  ASSERT_TRUE(value.OpenPlugin(KORVA_VST3_TEST_BUNDLE, TestClassIdText()));
  EXPECT_STREQ(value.GetPluginName(), "Korva VST3 Test");
  EXPECT_EQ(value.GetPluginId(), TestClassIdText());
  // The component's state: its values (count, then doubles).
  const struct
  {
    // Packed, the count takes bytes 0 to 3 and the double bytes 4 to 11, 12 in all. With normal
    // alignment the double would start at byte 8 and be read wrongly.
    Steinberg::int32 count = 1;
    double gain = 0.125;
  } __attribute__((packed)) saved;
  TVST3Ptr<CVST3MemoryStream> state(new CVST3MemoryStream(&saved, sizeof saved));
  // The state goes to the component alone, past the controller, so the value must come from the
  // component when the document is written.
  ASSERT_EQ(value.GetAdapter()->GetComponent()->setState(state.Get()), Steinberg::kResultOk);
  Serialization::CMemDataObject document;
  ASSERT_TRUE(value.SerializeTo(document));
  EXPECT_EQ(ReadString(document, "path"), "KorvaVST3TestPlugin");
  EXPECT_EQ(ReadString(document, "type"), "vst3");
  EXPECT_EQ(ReadString(document, "pluginID"), TestClassIdText());
  EXPECT_TRUE(document.HasValue(("plugin" + TestClassIdText()).c_str()));

  CVST3PluginPropertyValue read;
  EXPECT_TRUE(read.DeSerializeFrom(document));
  ASSERT_NE(read.GetAdapter(), nullptr);
  EXPECT_EQ(read.GetPluginPath(), std::string(KORVA_VST3_TEST_BUNDLE));
  // Read from the controller, though the state was set on the first component: opening from a
  // document must bring both halves of the plug-in up to date.
  EXPECT_DOUBLE_EQ(read.GetAdapter()->GetController()->getParamNormalized(0), 0.125);

  // Read without loading, the state is kept and written back; read again
  // with loading, the plug-in gets it.
  Containers::CNamedAttributes context;
  context.SetValue("loadExternalResources", "false");
  // The attribute travels with the data object, so the same content is copied into one that
  // carries it.
  Serialization::CMemDataObject offline(&context);
  ASSERT_TRUE(document.WriteTo(offline));
  CVST3PluginPropertyValue unloaded;
  EXPECT_TRUE(unloaded.DeSerializeFrom(offline));
  EXPECT_EQ(unloaded.GetAdapter(), nullptr);
  EXPECT_TRUE(unloaded.HasStateData());
  // This object has no such attribute, so the value read from it below opens the plug-in again.
  Serialization::CMemDataObject written;
  ASSERT_TRUE(unloaded.SerializeTo(written));
  CVST3PluginPropertyValue reopened;
  EXPECT_TRUE(reopened.DeSerializeFrom(written));
  ASSERT_NE(reopened.GetAdapter(), nullptr);
  EXPECT_DOUBLE_EQ(reopened.GetAdapter()->GetController()->getParamNormalized(0), 0.125);
}

TEST_F(CVST3PluginPropertyValueTest, ADocumentCannotLoadABundleOutsideTheFoldersOrTheScanRecords)
{
  // Beside the two folders, not in them, so the document has to name it by its full path.
  const std::string outside = CopyBundle(m_folder.Join("Outside.vst3"));
  Serialization::CMemDataObject document = Document(m_folder.Join("Outside"));
  CVST3PluginPropertyValue value;
  (void)value.DeSerializeFrom(document);
  EXPECT_EQ(value.GetAdapter(), nullptr);
  EXPECT_NE(value.GetLoadError().find("Not in the VST3 folders"), std::string::npos) << value.GetLoadError();
  EXPECT_EQ(value.GetPluginPath(), outside); // kept for writing back
  // The refusal has to come before the library is loaded, since loading alone would already run
  // its code. This must be checked before the scan record below allows the load.
  EXPECT_FALSE(IsMappedHere(outside));

  // One scan record for exactly this path is enough: the same document now loads.
  AddScannedVST3Path(outside);
  CVST3PluginPropertyValue scanned;
  (void)scanned.DeSerializeFrom(document);
  EXPECT_NE(scanned.GetAdapter(), nullptr);
}

// A bundle that is there is the one the document names: trading it for one
// of the same name in the folders would point a scan record at another
// bundle, and the record's clean-up would delete it.
TEST_F(CVST3PluginPropertyValueTest, ABundleThatIsThereIsNeverTradedForOneOfTheSameNameInTheFolders)
{
  // Made first because copying a bundle does not create missing parent folders.
  fs::create_directories(m_folder.Join("Elsewhere"));
  const std::string outside = CopyBundle(m_folder.Join("Elsewhere/Same.vst3"));
  // The tempting candidate: same name, same class, and in a folder from which loading is allowed.
  CopyBundle(First() + "/Same.vst3");
  CVST3PluginPropertyValue value;
  (void)value.DeSerializeFrom(Document(m_folder.Join("Elsewhere/Same")));
  EXPECT_EQ(value.GetAdapter(), nullptr);
  EXPECT_EQ(value.GetPluginPath(), outside);
}

// A document read without loading opens nothing: a lost bundle is looked
// for only by a read that loads it (the search starts a child and checks
// candidates).
TEST_F(CVST3PluginPropertyValueTest, ReadWithoutLoadingALostBundleLooksForNothing)
{
  // A bundle that a search by name would find, so that finding nothing below means that no search
  // took place.
  CopyBundle(First() + "/Lost.vst3");
  Containers::CNamedAttributes context;
  context.SetValue("loadExternalResources", "false");
  Serialization::CMemDataObject document(&context);
  document.WriteString("path", m_folder.Join("Gone/Lost").c_str());
  document.WriteString("pluginID", TestClassIdText().c_str());
  document.WriteBool("savedState", false);
  CVST3PluginPropertyValue value;
  EXPECT_TRUE(value.DeSerializeFrom(document));
  // The path stays the one in the document, with its extension restored, so it can be written back
  // unchanged.
  EXPECT_EQ(value.GetPluginPath(), m_folder.Join("Gone/Lost.vst3"));
  std::string cached;
  // A successful search leaves an entry under the lost path; none may be here.
  EXPECT_FALSE(Audio::PluginHost::GetVST3PathCache().TryGet(m_folder.Join("Gone/Lost.vst3"), cached));
}

TEST_F(CVST3PluginPropertyValueTest, AMovedBundleIsFoundByNameAndCached)
{
  // Two levels below the second folder, so looking directly in each folder is not enough to find
  // it.
  const std::string moved = CopyBundle(Second() + "/Deep/Sub/Moved.vst3");
  CVST3PluginPropertyValue value;
  (void)value.DeSerializeFrom(Document("Moved")); // once directly in a folder
  ASSERT_NE(value.GetAdapter(), nullptr);
  EXPECT_EQ(value.GetPluginPath(), moved);
  std::string cached;
  // The key is the path where the bundle was expected. "Moved" is in neither folder directly, so
  // that is the first folder's "Moved.vst3".
  EXPECT_TRUE(Audio::PluginHost::GetVST3PathCache().TryGet(First() + "/Moved.vst3", cached));
  EXPECT_EQ(cached, moved);
}

// The class check loads bundles, so it runs in the RunLib child: a
// candidate of another class is never mapped into the host.
TEST_F(CVST3PluginPropertyValueTest, ARenamedBundleIsFoundByItsClassInTheChildProcess)
{
  // The name differs from the lost "MyDelay" by one character, so it is a candidate, and its class
  // id then confirms it.
  const std::string renamed = CopyBundle(Second() + "/MyDelay2.vst3");
  CVST3PluginPropertyValue value;
  (void)value.DeSerializeFrom(Document("MyDelay"));
  ASSERT_NE(value.GetAdapter(), nullptr);
  EXPECT_EQ(value.GetPluginPath(), renamed);

  // A similar name of another class is checked in the child only and not
  // taken; the lost path stays.
  const std::string similar = CopyBundle(Second() + "/Reverb2.vst3");
  // 32 hexadecimal digits, so it is a well-formed class id, but one the copied bundle does not
  // offer.
  const std::string otherClass(32, 'A');
  CVST3PluginPropertyValue lost;
  (void)lost.DeSerializeFrom(Document("Reverb", otherClass));
  EXPECT_EQ(lost.GetAdapter(), nullptr);
  EXPECT_EQ(lost.GetPluginPath(), First() + "/Reverb.vst3");
  EXPECT_EQ(lost.GetPluginId(), otherClass);
  EXPECT_FALSE(IsMappedHere(similar));
}

TEST_F(CVST3PluginPropertyValueTest, FileCheckNameRulesAndTheClassTest)
{
  Steinberg::TUID classId{};
  ASSERT_TRUE(ClassIdFromText(TestClassIdText(), classId));
  // The path need not exist: the name rules use just the text of the lost path and the candidate's
  // file name.
  CVST3PluginFileChecker check("/gone/MyDelay.vst3", classId);
  EXPECT_EQ(check.GetThreshold(), 3);
  EXPECT_TRUE(check.NameMatches("MyDelay2.vst3"));
  EXPECT_FALSE(check.NameMatches("Other.vst3"));
  // The stem is the same as in the accepted name; the extension alone rules it out.
  EXPECT_FALSE(check.NameMatches("MyDelay2.so"));
  EXPECT_TRUE(VST3BundleHasClass(KORVA_VST3_TEST_BUNDLE, classId));
  Steinberg::TUID other{};
  EXPECT_FALSE(VST3BundleHasClass(KORVA_VST3_TEST_BUNDLE, other));
  // A class id is exactly 32 hexadecimal digits. These are empty, 8 digits, 33 digits, and 32
  // characters with two that are not hexadecimal.
  for (const char* bad : {"", "4B6F7276", "4B6F727661543301436F6D706F6E656E0", "ZZ6F727661543301436F6D706F6E656E"})
    EXPECT_FALSE(ClassIdFromText(bad, other)) << bad;
}

// What the scanner lists and what a dropped bundle becomes.
TEST_F(CVST3PluginPropertyValueTest, TheIteratorListsTheAudioClassesAndTheLoaderOpensOne)
{
  CVST3PluginIterator classes(KORVA_VST3_TEST_BUNDLE);
  // The entries are kept by value and used after the iterator is closed.
  std::vector<CVST3PluginPropertyValueFactory> found;
  for (classes.Start(); !classes.IsDone(); classes.Next())
    found.push_back(classes.GetCurrent());
  classes.Close();
  ASSERT_EQ(found.size(), 1u); // the controller class is not listed
  EXPECT_STREQ(found[0].GetName(), "Korva VST3 Test");
  EXPECT_STREQ(found[0].GetVendor(), "Korva Tests");
  EXPECT_EQ(found[0].GetUniqueId(), std::string(CVST3PluginPropertyValue::GetClassId()) + "-" + TestClassIdText());
  // The caller owns the value. With false it is made without opening the plug-in, yet it already
  // has the name that the iterator read from the bundle.
  std::unique_ptr<CVST3PluginPropertyValue> described(found[0].CreateValue(false));
  ASSERT_NE(described, nullptr);
  EXPECT_EQ(described->GetPlugin(), nullptr);
  EXPECT_STREQ(described->GetPluginName(), "Korva VST3 Test");

  CVST3PluginPropertyLoader loader;
  std::unique_ptr<Korva::DataModel::Objects::IDynamicPropertyValue> loaded(loader.Load(KORVA_VST3_TEST_BUNDLE));
  ASSERT_NE(loaded, nullptr);
  // The loader returns the general property value interface; the concrete value is asked for by
  // its class id, and the plug-in is already open in it.
  EXPECT_NE(static_cast<CVST3PluginPropertyValue*>(loaded->GetInterface(CVST3PluginPropertyValue::GetClassId()))
                ->GetAdapter(),
            nullptr);
  EXPECT_EQ(loader.Load(m_folder.Join("None.vst3").c_str()), nullptr);
  // The message quotes the bundle by its bare name, without folder or extension.
  EXPECT_NE(loader.GetLastError().find("\"None\""), std::string::npos) << loader.GetLastError();
}

TEST_F(CVST3PluginPropertyValueTest, AMissingBundleKeepsItsStateAndName)
{
  // The state is put together by hand, because no plug-in is there to write one.
  CVST3StateData stateData;
  Serialization::CMemDataObject& state = stateData.GetData();
  state.WriteInt("version", 1);
  state.WriteBool("bypassed", true);
  state.WriteData("chunk", "abc", 3);
  state.WriteData("controllerChunk", "de", 2);
  Serialization::CMemDataObject document = Document("Nowhere");
  // Replaces the false written by Document, so that the reader looks for the state.
  document.WriteBool("savedState", true);
  // An older document: the state under "plugin" alone.
  document.WriteObject("plugin", stateData);
  document.WriteString("pluginName", "Lost Delay");
  CVST3PluginPropertyValue value;
  // A bundle that is not found does not make the read fail; the trouble is reported through the
  // load error instead.
  EXPECT_TRUE(value.DeSerializeFrom(document));
  EXPECT_EQ(value.GetAdapter(), nullptr);
  EXPECT_STREQ(value.GetPluginName(), "Lost Delay");
  // Position 0 means that the message begins with these words, not just that it contains them.
  EXPECT_EQ(value.GetLoadError().find("Not found"), 0u) << value.GetLoadError();
  Serialization::CMemDataObject written;
  ASSERT_TRUE(value.SerializeTo(written));
  CVST3StateData nested;
  // Read from the old key, the state is written back under the key that includes the class id.
  ASSERT_TRUE(written.ReadObject(("plugin" + TestClassIdText()).c_str(), nested));
  char buffer[8] = {};
  // Given a buffer, ReadData fills it, and size goes in as the capacity, 8, and comes out as the
  // number of bytes read, 2.
  uint64_t size = sizeof buffer;
  EXPECT_TRUE(nested.GetData().ReadData("controllerChunk", static_cast<void* const&>(buffer), size));
  EXPECT_EQ(std::string(buffer, size), "de");
  bool bypassed = false;
  EXPECT_TRUE(nested.GetData().ReadBool("bypassed", bypassed) && bypassed);
}

TEST_F(CVST3PluginPropertyValueTest, AMissingBundleReadWithoutStateIsWrittenBackWithoutAnEmptyOne)
{
  CVST3PluginPropertyValue value;
  EXPECT_TRUE(value.DeSerializeFrom(Document("Nowhere")));
  EXPECT_EQ(value.GetAdapter(), nullptr);
  Serialization::CMemDataObject written;
  ASSERT_TRUE(value.SerializeTo(written));
  // Starts as true, so that the false checked below must have been read from the document.
  bool savedState = true;
  EXPECT_TRUE(written.ReadBool("savedState", savedState));
  EXPECT_FALSE(savedState);
  // What was written must be readable in turn: with "savedState" false, a document without a state
  // is complete.
  CVST3PluginPropertyValue reread;
  EXPECT_TRUE(reread.DeSerializeFrom(written));
}
} // namespace
} // namespace Korva::Testing::VST3

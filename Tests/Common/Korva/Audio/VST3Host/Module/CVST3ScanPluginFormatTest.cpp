// The VST3 format under the scanner: our test module and the JUCE-built peer,
// copied as bundles into a temporary VST3 folder, scanned through the RunLib
// child into a temporary scan cache, scanned again after they stayed,
// changed and went, and their records read back into values that open.

#include "Common/Korva/Audio/PluginHost/Scanning/ChildScanCache.h"
#include "Common/Korva/Audio/PluginHost/Scanning/ScanRecordSeeds.h"
#include "Korva/Audio/PluginHost/Loaders/PluginBundles.h"
#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/Audio/PluginHost/Scanning/ScanRecords.h"
#include "Korva/Audio/VST3Host/Values/CVST3PluginPropertyValue.h"
#include "Korva/Audio/VST3Host/Module/CVST3ScanPluginFormat.h"
#include "Korva/Audio/VST3Host/Module/VST3Folders.h"
#include "Support/CRecordingPluginHostDialogs.h"
#include "Support/ScopedVariable.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::VST3Host {
namespace {

namespace fs = std::filesystem;
using PluginHost::CScannedList;
using PluginHost::EPluginScanOutcome;
using PluginHost::Testing::IsWellFormedXml;
using PluginHost::Testing::StatSignature;

// The module a bundle copy holds (the file whose signature the list keeps).
std::string ModuleOf(const std::string& bundle)
{
  // The signature tests compare against this file and not the bundle folder, because a rebuilt
  // module can change while the folder's own time stamps stay the same.
  return PluginHost::FindBundleExecutable(bundle.c_str()).GetString();
}

// The child scans the VST3 folders of its own process: with HOME pointing
// into the test folder, "~/.vst3" is the test's (the system folders hold
// no bundles here, and their records would only be extra). This process
// reads the records with the same folders, as a host reads its own scan:
// a record names a bundle in "~/.vst3" relative to it.
class VST3ScanTest : public ::testing::Test
{
protected:
  // Each bundle is copied under its own file name into the test's ".vst3" folder, so tests may
  // change or delete the copies without touching the built modules.
  void SetUp() override
  {
    for (const char* bundle : {KORVA_VST3_TEST_BUNDLE, KORVA_JUCE_VST3_PEER})
    {
      const fs::path copy = fs::path(m_vst3) / fs::path(bundle).filename();
      fs::create_directories(copy);
      fs::copy(bundle, copy, fs::copy_options::recursive);
      m_bundles.push_back(copy.string());
    }
    // RecordedFiles() is compared with this vector as a whole, so the order matters. Sorting also
    // fixes which bundle the rescan test changes (index 0) and which it removes (index 1).
    std::sort(m_bundles.begin(), m_bundles.end());
    // The scanned paths are state of the whole process and outlive a fixture. They are cleared
    // before and after each test so that paths from one temporary folder do not show up in the
    // next test.
    ClearScannedVST3Paths();
  }
  void TearDown() override
  {
    ClearScannedVST3Paths();
  }

  EPluginScanOutcome Scan() { return m_cache.Scan(KORVA_RUNLIB_TEST_HOST, ""); }
  CScannedList List() const { return m_cache.List(); }
  std::string Log() const { return m_cache.Log(); }
  bool Logged(const std::string& line) const { return m_cache.Logged(line); }

  // The order of these members matters: HOME, the VST3 folder and the cache folder are all
  // initialized from m_folder, so it must come first. Destruction runs the other way round, so the
  // HOME variable's guard goes before the folder it points to.
  Korva::Testing::CTestFolder m_folder;
  const Korva::Testing::CScopedVariable m_home{"HOME", m_folder.GetPath()};
  const std::string m_vst3 = m_folder.Join(".vst3");
  const std::string m_out = m_folder.Join("out");
  const PluginHost::Testing::CChildScanCache m_cache{m_out, PluginHost::ScanCache::kVST3ListFile, "VST3"};
  std::vector<std::string> m_bundles;
};

TEST(VST3ScanFormat, IsTheRegisteredVST3FormatAndTakesBundlesThatHoldAModule)
{
  EXPECT_EQ(PluginHost::GetScanPluginFormat(PluginHost::EScanFormat::kVST3), &CVST3ScanPluginFormat::Get());
  const CVST3ScanPluginFormat& format = CVST3ScanPluginFormat::Get();
  EXPECT_STREQ(format.GetExtension(), "vst3");
  const std::string folders = format.GetDefaultFolders();
  EXPECT_NE(folders.find("/.vst3"), std::string::npos) << folders;
  EXPECT_NE(folders.find("/usr/lib/vst3"), std::string::npos) << folders;

  Korva::Testing::CTestFolder folder;
  // A folder with the right extension and a Contents folder is still no plug-in while it holds no
  // module. Its signature is then an empty text and not an error.
  fs::create_directories(folder.Join("Empty.vst3/Contents"));
  EXPECT_FALSE(format.IsPluginFile(folder.Join("Empty.vst3").c_str()));
  EXPECT_FALSE(format.IsPluginFile(folder.Join("missing.vst3").c_str()));
  EXPECT_TRUE(format.IsPluginFile(KORVA_VST3_TEST_BUNDLE));
  EXPECT_STREQ(format.GetFileSignature(folder.Join("Empty.vst3").c_str()).GetString(), "");
  EXPECT_EQ(std::string(format.GetFileSignature(KORVA_VST3_TEST_BUNDLE).GetString()),
            StatSignature(ModuleOf(KORVA_VST3_TEST_BUNDLE)));

  const std::unique_ptr<PluginHost::IAudioPluginFactoryIterator> classes(
      format.CreateIterator(KORVA_VST3_TEST_BUNDLE));
  // The iterator has to be started before its first use. The test bundle yields one entry, so a
  // single Next() ends the walk, and GetCurrent() then answers null.
  classes->Start();
  ASSERT_FALSE(classes->IsDone());
  const PluginHost::IAudioPluginPropertyValueFactory* current = classes->GetCurrent();
  EXPECT_STREQ(current->GetName(), "Korva VST3 Test");
  EXPECT_STREQ(current->GetVendor(), "Korva Tests");
  EXPECT_STREQ(current->GetPath(), KORVA_VST3_TEST_BUNDLE);
  // With false the factory describes the plug-in without opening it: the value already carries the
  // class ID, but GetPlugin() is null.
  const std::unique_ptr<PluginHost::IAudioPluginPropertyValue> described(current->CreatePropertyValue(false));
  ASSERT_NE(described, nullptr);
  EXPECT_EQ(described->GetPlugin(), nullptr);
  EXPECT_STREQ(described->GetPluginId(), current->GetId());
  classes->Next();
  EXPECT_TRUE(classes->IsDone()); // the controller class is no plug-in
  EXPECT_EQ(classes->GetCurrent(), nullptr);
}

// The generic file loader reads VST3 bundles through the host's opener.
TEST(VST3FileOpener, TheGenericFileLoaderOpensBundlesAndReportsTheRest)
{
  Korva::Testing::CRecordingPluginHostDialogs dialogs;
  PluginHost::CPluginFileLoader loader(PluginHost::kVST3FileLoaderName, "VST3");
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> loaded(loader.Load(KORVA_VST3_TEST_BUNDLE));
  ASSERT_NE(loaded, nullptr);
  // GetInterface() hands the object back for a class ID, so the cast to the concrete value type
  // rests on that ID matching. The null check below covers a loader that returned some other kind
  // of value.
  const auto* value =
      static_cast<CVST3PluginPropertyValue*>(loaded->GetInterface(CVST3PluginPropertyValue::GetClassId()));
  ASSERT_NE(value, nullptr);
  EXPECT_NE(value->GetPlugin(), nullptr);
  EXPECT_TRUE(dialogs.choices.empty()); // one audio class: nothing to choose
  EXPECT_TRUE(dialogs.alerts.empty());

  Korva::Testing::CTestFolder folder;
  fs::create_directories(folder.Join("None.vst3/Contents"));
  // The folder exists but holds no module, so the load fails with exactly one alert. The earlier
  // successful load left the alert list empty, which makes the count of 1 belong to this call. The
  // alert names the bundle without its extension.
  EXPECT_EQ(loader.Load(folder.Join("None.vst3").c_str()), nullptr);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_NE(dialogs.alerts[0].message.find("\"None\""), std::string::npos) << dialogs.alerts[0].message;
}

TEST(VST3ScanRecords, FuzzSeedsAreVST3RecordsThatReadBackUnopened)
{
  // The helper returns a count, and at least one is required so that the test cannot pass when no
  // seed carries the "record-vst3-" prefix.
  EXPECT_GE(PluginHost::Testing::CheckHostRecordSeeds("record-vst3-", CVST3PluginPropertyValue::GetClassId()), 1);
}

TEST_F(VST3ScanTest, BundlesAreRecordedListedWithTheirModulesSignaturesAndOpenFromTheirRecords)
{
  ASSERT_EQ(Scan(), EPluginScanOutcome::kDone) << Log();
  const CScannedList listed = List();
  // Equal counts together with the lookups below mean that the list holds these bundles and
  // nothing else.
  EXPECT_EQ(listed.GetCount(), m_bundles.size()) << Log();
  for (const std::string& bundle : m_bundles)
  {
    const CScannedList::SEntry* entry = listed.Find(bundle.c_str());
    ASSERT_NE(entry, nullptr) << bundle;
    EXPECT_FALSE(entry->failed) << bundle;
    EXPECT_EQ(entry->signature, StatSignature(ModuleOf(bundle))) << bundle;
  }
  EXPECT_TRUE(Logged("Adding Korva VST3 Test [VST3]")) << Log();
  const std::vector<std::string> records = m_cache.Records();
  ASSERT_EQ(records.size(), m_bundles.size()) << Log();
  for (const std::string& record : records)
    EXPECT_TRUE(IsWellFormedXml(record)) << record;
  EXPECT_EQ(m_cache.RecordedFiles(), m_bundles);

  const PluginHost::PlugDataLoader loader;
  for (const std::string& record : records)
  {
    const std::unique_ptr<PluginHost::CCloningPluginPropertyValueFactory> read(loader.Load(record.c_str()));
    ASSERT_NE(read, nullptr) << record;
    EXPECT_EQ(read->GetValue().GetPlugin(), nullptr) << "reading a record opens nothing: " << record;
    // The plug-in is opened on a clone, so the value kept by the factory stays as it was read.
    // ReloadPlugin() then has only what the record stored to find the module by, which shows that
    // the record is enough to open the plug-in.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(read->GetValue().Clone());
    auto* value = dynamic_cast<CVST3PluginPropertyValue*>(copy.get());
    ASSERT_NE(value, nullptr) << record;
    value->ReloadPlugin();
    EXPECT_NE(value->GetPlugin(), nullptr) << record;
    EXPECT_EQ(value->GetPluginPath(), std::string(read->GetPath()));
  }
}

TEST_F(VST3ScanTest, UnchangedBundlesAreSkippedChangedOnesScannedAgainAndRemovedOnesCleanedUp)
{
  // The first scan fills the empty cache and the second one meets the same files again, so the
  // "unchanged" lines can only come from comparing with the stored signatures.
  ASSERT_EQ(Scan(), EPluginScanOutcome::kDone) << Log();
  ASSERT_EQ(Scan(), EPluginScanOutcome::kDone) << Log();
  for (const std::string& bundle : m_bundles)
    EXPECT_TRUE(Logged("Skipping " + bundle + " (unchanged)")) << Log();
  EXPECT_FALSE(Logged("Found New: ")) << Log();

  // A rebuilt module leaves its bundle folder's time stamps alone.
  const std::string changed = m_bundles[0];
  const std::string removed = m_bundles[1];
  const std::string module = ModuleOf(changed);
  // The time is moved ten seconds on from the module's own time, not set to the current time, so
  // it differs from the recorded one however recently the copy was made.
  fs::last_write_time(module, fs::last_write_time(module) + std::chrono::seconds(10));
  fs::remove_all(removed);
  ASSERT_EQ(Scan(), EPluginScanOutcome::kDone) << Log();
  EXPECT_TRUE(Logged("Found New: " + changed)) << Log();
  const CScannedList listed = List();
  EXPECT_EQ(listed.Find(removed.c_str()), nullptr);
  ASSERT_NE(listed.Find(changed.c_str()), nullptr);
  EXPECT_EQ(listed.Find(changed.c_str())->signature, StatSignature(module));
  // One scan has to handle both cases: the changed bundle is recorded again without leaving a
  // second record, and the record of the removed bundle is gone.
  EXPECT_EQ(m_cache.RecordedFiles(), std::vector<std::string>{changed});
  EXPECT_TRUE(IsScannedVST3Path(changed));
  EXPECT_FALSE(IsScannedVST3Path(removed));
}

} // namespace
} // namespace Korva::Audio::VST3Host

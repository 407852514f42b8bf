// The VST2 format under the scanner: real Debian VST2 modules (installed by
// Scripts/setup.sh), copied into a temporary folder, scanned through the
// RunLib child into a temporary scan cache, scanned again after they stayed,
// changed and went, and their records read back into values that open.

#include "Common/Korva/Audio/PluginHost/Scanning/ChildScanCache.h"
#include "Common/Korva/Audio/PluginHost/Scanning/ScanRecordSeeds.h"
#include "Korva/Audio/PluginHost/Scanning/CPluginScanLauncher.h"
#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/Audio/PluginHost/Scanning/ScanRecords.h"
#include "Korva/Audio/VSTHost/State/CVSTPluginPropertyValue.h"
#include "Korva/Audio/VSTHost/Scanning/CVSTScanPluginFormat.h"
#include "Korva/Audio/VSTHost/Scanning/VSTScanRecords.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions();

namespace Korva::Audio::VSTHost {
namespace {

namespace fs = std::filesystem;
using PluginHost::CScannedList;
using PluginHost::EPluginScanOutcome;
using PluginHost::Testing::IsWellFormedXml;
using PluginHost::Testing::StatSignature;

// Plain modules of dpf-plugins-vst, amsynth and dragonfly-reverb-vst (the
// last one from the lxvst folder, copied into a subfolder).
struct SInstalled
{
  const char* path;
  const char* subfolder;
};
constexpr SInstalled kInstalled[] = {{"/usr/lib/vst/3BandEQ-vst.so", ""},
                                     {"/usr/lib/vst/MaFreeverb-vst.so", ""},
                                     {"/usr/lib/vst/amsynth_vst.so", ""},
                                     {"/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "lxvst"}};

class VSTScanTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (const SInstalled& installed : kInstalled)
    {
      if (!fs::exists(installed.path))
        continue;
      const fs::path folder = fs::path(m_vst) / installed.subfolder;
      fs::create_directories(folder);
      const fs::path copy = folder / fs::path(installed.path).filename();
      fs::copy_file(installed.path, copy);
      m_modules.push_back(copy.string());
    }
    ClearScannedVSTPaths();
    SuppressPluginLeaksInChildren();
  }
  void TearDown() override
  {
    ClearScannedVSTPaths();
    if (m_hadLeakOptions)
      ::setenv("LSAN_OPTIONS", m_leakOptions.c_str(), 1);
    else
      ::unsetenv("LSAN_OPTIONS");
  }
  // The scanner child loads the real plug-ins too: in sanitizer builds it
  // is told the same plug-in leaks as this process, and reports every other.
  void SuppressPluginLeaksInChildren()
  {
    const char* options = std::getenv("LSAN_OPTIONS");
    m_hadLeakOptions = options != nullptr;
    m_leakOptions = options != nullptr ? options : "";
    const std::string file = m_folder.Join("plugin-leaks.supp");
    std::ofstream(file) << __lsan_default_suppressions();
    ::setenv("LSAN_OPTIONS", (m_leakOptions + (m_leakOptions.empty() ? "" : ":") + "suppressions=" + file).c_str(),
             1);
  }

  EPluginScanOutcome Scan() { return m_cache.Scan(KORVA_RUNLIB_TEST_HOST, m_vst); }
  CScannedList List() const { return m_cache.List(); }
  std::string Log() const { return m_cache.Log(); }
  bool Logged(const std::string& line) const { return m_cache.Logged(line); }
  // The module each record names, read back without opening anything.
  std::vector<std::string> RecordedModules() const { return m_cache.RecordedFiles(); }
  void SkipWithoutPackages()
  {
    if (m_modules.size() < 2)
      GTEST_SKIP() << "the Debian VST2 plug-ins are missing: install dpf-plugins-vst, amsynth and "
                      "dragonfly-reverb-vst (Scripts/setup.sh does)";
  }

  Korva::Testing::CTestFolder m_folder;
  const std::string m_vst = m_folder.Join("vst");
  const std::string m_out = m_folder.Join("out");
  const PluginHost::Testing::CChildScanCache m_cache{m_out, PluginHost::ScanCache::kVSTListFile, "VST"};
  std::vector<std::string> m_modules;
  bool m_hadLeakOptions = false;
  std::string m_leakOptions;
};

TEST(VSTScanFormat, IsTheRegisteredVST2FormatAndTakesModuleFilesOnly)
{
  EXPECT_EQ(PluginHost::GetScanPluginFormat(PluginHost::EScanFormat::kVST), &CVSTScanPluginFormat::Get());
  const CVSTScanPluginFormat& format = CVSTScanPluginFormat::Get();
  EXPECT_STREQ(format.GetExtension(), "so");
  EXPECT_NE(std::string(format.GetDefaultFolders()).find("/usr/lib/lxvst"), std::string::npos);
  Korva::Testing::CTestFolder folder;
  fs::create_directories(folder.Join("Folder.so"));
  EXPECT_FALSE(format.IsPluginFile(folder.Join("Folder.so").c_str()));
  EXPECT_FALSE(format.IsPluginFile(folder.Join("missing.so").c_str()));
  EXPECT_TRUE(format.IsPluginFile(KORVA_VST2_TEST_PLUGIN));
}

TEST_F(VSTScanTest, RealModulesAreRecordedListedWithTheirSignaturesAndOpenFromTheirRecords)
{
  SkipWithoutPackages();
  ASSERT_EQ(Scan(), EPluginScanOutcome::kDone) << Log();
  const CScannedList listed = List();
  EXPECT_EQ(listed.GetCount(), m_modules.size());
  for (const std::string& module : m_modules)
  {
    const CScannedList::SEntry* entry = listed.Find(module.c_str());
    ASSERT_NE(entry, nullptr) << module;
    EXPECT_FALSE(entry->failed) << module;
    EXPECT_EQ(entry->signature, StatSignature(module)) << module;
  }
  const std::vector<std::string> records = m_cache.Records();
  for (const std::string& record : records)
    EXPECT_TRUE(IsWellFormedXml(record)) << record;

  // The host learns the scanned modules before it reads the records: the
  // values then keep the copies instead of finding the installed modules
  // of the same name in the VST2 folders.
  ASSERT_TRUE(AddScannedVSTPaths(m_out.c_str()));
  std::vector<std::string> expected = m_modules;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(RecordedModules(), expected);

  const PluginHost::PlugDataLoader loader;
  for (const std::string& record : records)
  {
    const std::unique_ptr<PluginHost::CCloningPluginPropertyValueFactory> read(loader.Load(record.c_str()));
    ASSERT_NE(read, nullptr) << record;
    EXPECT_EQ(read->GetValue().GetPlugin(), nullptr) << "reading a record opens nothing: " << record;
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(read->GetValue().Clone());
    auto* value = dynamic_cast<CVSTPluginPropertyValue*>(copy.get());
    ASSERT_NE(value, nullptr) << record;
    value->ReloadPlugin();
    EXPECT_NE(value->GetPlugin(), nullptr) << record << ": " << value->GetLoadError();
    EXPECT_EQ(value->GetPluginPath(), std::string(read->GetPath()));
  }
}

TEST_F(VSTScanTest, UnchangedModulesAreSkippedChangedOnesScannedAgainAndRemovedOnesCleanedUp)
{
  SkipWithoutPackages();
  ASSERT_EQ(Scan(), EPluginScanOutcome::kDone) << Log();
  ASSERT_EQ(Scan(), EPluginScanOutcome::kDone) << Log();
  for (const std::string& module : m_modules)
    EXPECT_TRUE(Logged("Skipping " + module + " (unchanged)")) << Log();
  EXPECT_FALSE(Logged("Found New: ")) << Log();

  const std::string changed = m_modules[0];
  const std::string removed = m_modules[1];
  fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::seconds(10));
  fs::remove(removed);
  ASSERT_EQ(Scan(), EPluginScanOutcome::kDone) << Log();
  EXPECT_TRUE(Logged("Found New: " + changed)) << Log();
  const CScannedList listed = List();
  EXPECT_EQ(listed.Find(removed.c_str()), nullptr);
  ASSERT_NE(listed.Find(changed.c_str()), nullptr);
  EXPECT_EQ(listed.Find(changed.c_str())->signature, StatSignature(changed));

  ASSERT_TRUE(AddScannedVSTPaths(m_out.c_str()));
  EXPECT_FALSE(IsScannedVSTPath(removed));
  std::vector<std::string> expected;
  for (const std::string& module : m_modules)
    if (module != removed)
      expected.push_back(module);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(RecordedModules(), expected);
}

// What users' plug-in folders also hold: a library that is no plug-in, and a
// file that is no module at all. Each gets the scan log's failure line and,
// on the next line, the system's or the host's reason.
TEST_F(VSTScanTest, FilesThatAreNoPluginsAreNamedInTheLogWithTheirReason)
{
  constexpr const char* kLibrary = "/usr/lib/x86_64-linux-gnu/libz.so.1";
  if (!fs::exists(kLibrary))
    GTEST_SKIP() << kLibrary << " is missing";
  fs::create_directories(m_vst);
  const std::string library = m_vst + "/libz.so";
  fs::copy_file(kLibrary, library);
  const std::string text = m_vst + "/Read Me \xC3\xA9.so";
  {
    std::ofstream notes(text);
    for (int line = 0; line < 20; ++line)
      notes << "These notes came with the plug-ins and are no module.\n";
  }
  struct SCase
  {
    std::string path;
    const char* reason;
  };
  const SCase cases[] = {{library, "the module has no entry point (VSTPluginMain or main)"},
                         {text, "invalid ELF header"}};
  ASSERT_EQ(Scan(), EPluginScanOutcome::kDone) << Log();
  const std::string log = Log();
  for (const SCase& item : cases)
  {
    SCOPED_TRACE(item.path);
    const std::string failed = "Loading Failed: " + item.path + "\n";
    const size_t at = log.find(failed);
    ASSERT_NE(at, std::string::npos) << log;
    const size_t next = at + failed.size();
    const std::string reasonLine = log.substr(next, log.find('\n', next) - next);
    EXPECT_EQ(reasonLine.rfind("Error, ", 0), 0u) << reasonLine;
    EXPECT_NE(reasonLine.find(item.reason), std::string::npos) << reasonLine;
  }
  // Both are listed, so the next scan does not open them again.
  ASSERT_EQ(Scan(), EPluginScanOutcome::kDone) << Log();
  for (const SCase& item : cases)
    EXPECT_TRUE(Logged("Skipping " + item.path + " (unchanged)")) << Log();
  EXPECT_FALSE(Logged("Loading Failed: ")) << Log();
}

// The "plugin" member of a record's content.
struct CRecordContentReader : public virtual Serialization::IDeSerialize
{
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    DataModel::Objects::IDynamicPropertyValue* read = nullptr;
    Serialization::TRuntimeDeSerializer<DataModel::Objects::IDynamicPropertyValue> plugin(read);
    const bool done = stream.ReadObject("plugin", plugin);
    value.reset(read);
    return done;
  }
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value;
};

// The host learns the scanned modules when the scan ends, before anybody
// reads its records: a module outside the VST2 folders opens from its record
// (and not one of the same name in the folders) with nothing else done.
TEST(VSTScanRecords, AModuleScannedOutsideTheVSTFoldersOpensFromItsRecordAfterTheScan)
{
  Korva::Testing::CTestFolder folder;
  const std::string module = folder.Join("vst/KorvaTestPlugin.so");
  fs::create_directories(folder.Join("vst"));
  fs::copy_file(KORVA_VST2_TEST_PLUGIN, module);
  ClearScannedVSTPaths();
  const PluginHost::Testing::CChildScanCache cache(folder.Join("out"), PluginHost::ScanCache::kVSTListFile, "VST");
  ASSERT_EQ(cache.Scan(KORVA_RUNLIB_TEST_HOST, folder.Join("vst")), EPluginScanOutcome::kDone) << cache.Log();

  const std::vector<std::string> records = cache.Records();
  ASSERT_FALSE(records.empty()) << cache.Log();
  for (const std::string& record : records)
  {
    // Read as a cell reads a record the user picks: its plug-in is opened.
    Serialization::CXmlDataObject document("Export");
    ASSERT_TRUE(document.LoadFromFile(record.c_str())) << record;
    CRecordContentReader content;
    ASSERT_TRUE(document.ReadObject("content", content)) << record;
    auto* value = dynamic_cast<CVSTPluginPropertyValue*>(content.value.get());
    ASSERT_NE(value, nullptr) << record;
    EXPECT_EQ(value->GetPluginPath(), module);
    EXPECT_NE(value->GetPlugin(), nullptr) << record << ": " << value->GetLoadError();
  }
  ClearScannedVSTPaths();
}

TEST(VSTScanRecords, FuzzSeedsAreVST2RecordsThatReadBackUnopened)
{
  EXPECT_GE(PluginHost::Testing::CheckHostRecordSeeds("record-vst2-", CVSTPluginPropertyValue::GetClassId()), 2);
}

TEST(VSTScanRecords, FailedModulesAndMissingListsAddNoPaths)
{
  Korva::Testing::CTestFolder folder;
  ClearScannedVSTPaths();
  EXPECT_FALSE(AddScannedVSTPaths(folder.GetPath().c_str()));
  EXPECT_FALSE(AddScannedVSTPaths(nullptr));
  PluginHost::ListFileWriter writer;
  ASSERT_TRUE(writer.Open(folder.Join(PluginHost::ScanCache::kVSTListFile).c_str()));
  writer.Write("/vst/good.so", "1-2-3");
  writer.Write("/vst/crashed.so", "1-2-3", true);
  writer.Close();
  EXPECT_TRUE(AddScannedVSTPaths(folder.GetPath().c_str()));
  EXPECT_TRUE(IsScannedVSTPath("/vst/good.so"));
  EXPECT_FALSE(IsScannedVSTPath("/vst/crashed.so"));
  ClearScannedVSTPaths();
}

} // namespace
} // namespace Korva::Audio::VSTHost

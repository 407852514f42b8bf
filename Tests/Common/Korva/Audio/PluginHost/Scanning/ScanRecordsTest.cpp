/*
 * Takes plug-in records through their life on disk: naming, saving, loading and clean-up. The
 * saving tests copy test modules into a test folder, let SaveAll feed each plug-in they list to a
 * PlugDataSaver, and then judge the result by the files found and by what PlugDataLoader reads
 * from them. Paths matter throughout, since a record is tied to the module file it came from as
 * well as to its name.
 */
#include "Korva/Audio/PluginHost/Scanning/ScanRecords.h"

#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "ScanTestFormat.h"
#include "ScanTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Korva::Audio::PluginHost {
namespace {
using Testing::CopyTestPlugin;
using Testing::CRecordingLog;
using Testing::FindRecords;

// Writes the records of every plug-in of the module file with one saver.
void SaveAll(PlugDataSaver& saver, const std::string& file)
{
  // Declared before the iterator made from it, so it is also destroyed after it.
  const Testing::CScanTestFormat format;
  std::unique_ptr<IAudioPluginFactoryIterator> plugins(format.CreateIterator(file.c_str()));
  for (plugins->Start(); !plugins->IsDone(); plugins->Next())
    saver.Execute(*plugins->GetCurrent());
}

std::string Relative(const std::string& path, const std::string& base)
{
  return std::filesystem::relative(path, base).string();
}
} // namespace

TEST(ScanRecords, NamesFitForOnePathElement)
{
  const std::string longName(300, 'x');
  // One byte over the limit: kMaxRecordNameBytes - 1 letters and a character of two bytes. A cut
  // at exactly the limit would leave the first of those two bytes alone at the end.
  const std::string longUtf8 = [] {
    std::string text = std::string(kMaxRecordNameBytes - 1, 'a');
    return text + "\xC3\xA9";
  }();
  struct SCase
  {
    std::string text;
    std::string name;
    bool usable;
  };
  // Separators and control characters become one space each, so four such characters give four
  // spaces. A name of dots alone becomes as many underscores, because "." and ".." mean folders in
  // a path, while ".hidden" stays as it is. The literal after \x07 is split because the "de" of
  // "del" would otherwise be read as more hex digits.
  const std::vector<SCase> cases = {
      {"Plain Name", "Plain Name", true},
      {"a/b:c\\d", "a b c d", true},
      {"tab\tline\nbell\x07" "del\x7F", "tab line bell del ", true},
      {".", "_", true},
      {"..", "__", true},
      {"...", "___", true},
      {".hidden", ".hidden", true},
      {"   ", "   ", false},
      {"/:\\ ", "    ", false},
      {"", "", false},
      {longName, std::string(kMaxRecordNameBytes, 'x'), true},
      // Cut before the two bytes of the last character, not between them.
      {longUtf8, std::string(kMaxRecordNameBytes - 1, 'a'), true},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MakeScanRecordName(c.text.c_str()), c.name);
    EXPECT_EQ(IsUsableScanRecordName(MakeScanRecordName(c.text.c_str())), c.usable);
  }
  EXPECT_EQ(MakeScanRecordName(nullptr), "");
}

TEST(ScanRecords, HostileNamesStayInsideTheFormatFolder)
{
  Korva::Testing::CTestFolder folder;
  // Nested below the test folder so that a record written too far up, in "out" say, is still found
  // by the search from the top and shows up as a path with "..".
  const std::string formatFolder = folder.Join("out/Plugins/VST");
  std::filesystem::create_directories(formatFolder);
  PlugDataSaver saver(formatFolder.c_str());
  saver.SetSuffix(" [VST]");
  SaveAll(saver, CopyTestPlugin("Hostile", folder.Join("plugins")));

  std::vector<std::string> relative;
  for (const std::string& record : FindRecords(folder.GetPath()))
  {
    relative.push_back(Relative(record, formatFolder));
    EXPECT_TRUE(Testing::IsWellFormedXml(record)) << record;
  }
  // The repeated unit has 10 bytes (4 + 2 + 4), and the loop adds whole units while they fit the
  // limit.
  const std::string longName = [] {
    std::string name;
    while (name.size() + 10 <= kMaxRecordNameBytes)
      name += "Long\xC3\xA9name";
    return name;
  }();
  // The plug-in "/:\ " gives no usable name and gets no record.
  const std::vector<std::string> expected = {"Ctl Vendor/Tab and Line [VST].plgnfo", "Korva Tests/__ [VST].plgnfo",
                                             "Long/" + longName + " [VST].plgnfo", "No Vendor [VST].plgnfo",
                                             "Slash Vendor/a b c d [VST].plgnfo", "__/Dots [VST].plgnfo"};
  // Comparing whole lists also catches a missing or an extra record. The expected paths must stay
  // in byte order, as FindRecords sorts that way: "__" comes after the capital letters.
  EXPECT_EQ(relative, expected);
}

TEST(ScanRecords, SameNamesNeverHideEachOther)
{
  Korva::Testing::CTestFolder folder;
  const std::string formatFolder = folder.Join("VST");
  std::filesystem::create_directories(formatFolder);
  const std::string shell = CopyTestPlugin("Shell", folder.Join("plugins"));
  const std::string twin = CopyTestPlugin("Twin", folder.Join("plugins"));
  {
    PlugDataSaver saver(formatFolder.c_str());
    saver.SetSuffix(" [VST]");
    SaveAll(saver, shell);
    SaveAll(saver, twin);
  }
  // Both modules hold a plug-in called Alpha. The shell is saved first and gets the plain name;
  // the twin gets a number, placed before the suffix.
  const std::string first = formatFolder + "/Korva Tests/Alpha [VST].plgnfo";
  const std::string second = formatFolder + "/Korva Tests/Alpha (2) [VST].plgnfo";
  const PlugDataLoader loader;
  std::unique_ptr<CCloningPluginPropertyValueFactory> a(loader.Load(first.c_str()));
  std::unique_ptr<CCloningPluginPropertyValueFactory> b(loader.Load(second.c_str()));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(a->GetPath()), shell);
  EXPECT_STREQ(a->GetId(), "0");
  EXPECT_STREQ(a->GetName(), "Alpha");
  EXPECT_EQ(std::string(b->GetPath()), twin);
  EXPECT_EQ(FindRecords(formatFolder).size(), 4u);

  // A later scan (a new saver) of the twin alone finds its own record again
  // and writes no third one.
  PlugDataSaver later(formatFolder.c_str());
  later.SetSuffix(" [VST]");
  SaveAll(later, twin);
  // The plain name still belongs to the shell's record, so the twin must land on its numbered one
  // even though the shell is not part of this scan.
  EXPECT_EQ(later.GetLastRecordPath(), second);
  EXPECT_EQ(FindRecords(formatFolder).size(), 4u);
}

TEST(ScanRecords, CleanUpDeletesOnlyUnlistedRecords)
{
  Korva::Testing::CTestFolder folder;
  const std::string formatFolder = folder.Join("VST");
  std::filesystem::create_directories(formatFolder);
  const std::string shell = CopyTestPlugin("Shell", folder.Join("plugins"));
  const std::string plain = CopyTestPlugin("Plain", folder.Join("plugins"));
  PlugDataSaver saver(formatFolder.c_str());
  saver.SetSuffix(" [VST]");
  SaveAll(saver, shell);
  SaveAll(saver, plain);
  // Two files the clean-up must leave alone: one is named like a record but its XML breaks off,
  // the other has a different extension. Each stream is a temporary that closes at the end of its
  // statement, so the text is written before the clean-up runs.
  std::ofstream(formatFolder + "/broken [VST].plgnfo") << "<Export><content>";
  std::ofstream(formatFolder + "/notes.txt") << "kept";

  CScannedList listed;
  listed.Add(plain.c_str(), "");
  CRecordingLog log;
  const std::atomic<bool> running{true};
  RemoveUnlistedRecords(PlugDataLoader(), formatFolder.c_str(), listed, false, log, running);

  // Only the plain module is listed, so the deletions are those of the shell module's records.
  EXPECT_EQ(log.Count("Deleting "), 3);
  EXPECT_FALSE(std::filesystem::exists(formatFolder + "/Korva Tests/Alpha [VST].plgnfo"));
  EXPECT_TRUE(std::filesystem::exists(formatFolder + "/Korva Tests/Plain [VST].plgnfo"));
  EXPECT_TRUE(std::filesystem::exists(formatFolder + "/broken [VST].plgnfo")) << "an unreadable record stays";
  EXPECT_TRUE(std::filesystem::exists(formatFolder + "/notes.txt"));

  // The last record of a vendor takes its folder with it.
  RemoveUnlistedRecords(PlugDataLoader(), formatFolder.c_str(), CScannedList(), false, log, running);
  // The plain record was the last one in here; the broken record and the notes lie one level up.
  EXPECT_FALSE(std::filesystem::exists(formatFolder + "/Korva Tests"));
}

TEST(ScanRecords, LoaderRefusesOtherDocuments)
{
  const PlugDataLoader loader;
  const std::vector<std::string> texts = {
      "", "<Export/>", "<Export applicative_type=\"Preset\"><content/></Export>",
      "<Export><content><plugin isNull=\"0\" type=\"{00000000-0000-0000-0000-000000000000}\"/></content></Export>",
      "<Export><content><plugin isNull=\"1\"/></content></Export>", "not xml"};
  for (const std::string& text : texts)
  {
    SCOPED_TRACE(text);
    // The unique_ptr frees the object if the loader returns one after all, so a failing case does
    // not leak.
    EXPECT_EQ(std::unique_ptr<CCloningPluginPropertyValueFactory>(loader.LoadFromText(text.data(), text.size())),
              nullptr);
  }
}

} // namespace Korva::Audio::PluginHost

namespace Korva::Audio::PluginHost {
TEST(ScanRecords, FuzzSeedsAreRecordsThatReadBack)
{
  // The record fuzz target's oracle only runs on records that load.
  Testing::RegisterScanTestValueClass();
  const PlugDataLoader loader;
  int seeds = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(KORVA_TEST_SOURCE_DIR) + "/../Fuzz/Corpus/ScanRecord"))
  {
    // The VST2 and VST3 hosts' records are checked with those hosts, which
    // know their classes.
    const std::string name = entry.path().filename().string();
    if (name.rfind("record-vst2-", 0) == 0 || name.rfind("record-vst3-", 0) == 0)
      continue;
    ++seeds;
    const std::unique_ptr<CCloningPluginPropertyValueFactory> view(loader.Load(entry.path().c_str()));
    ASSERT_NE(view, nullptr) << entry.path();
    std::string text;
    EXPECT_TRUE(FormatScanRecord(view->GetValue(), text));
  }
  // Without this the test would pass with nothing checked if the name filter skipped every seed.
  EXPECT_GE(seeds, 1);
}
} // namespace Korva::Audio::PluginHost

/*
 * Checks the small text files that carry a scanner's knowledge from one process to the next: the
 * list of scanned files with their signatures, and the record of the file in progress. Writers and
 * readers are tested together by round trips, the parser alone on a table of texts, and the rules
 * for adding and matching entries directly on the list in memory.
 */
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"

#include "ScanTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Korva::Audio::PluginHost {
namespace {
using namespace std::string_literals;
using Testing::ReadWholeFile;
using Testing::StatSignature;

// Binary mode keeps the bytes as given. The temporary stream is closed at the end of its
// statement, so the file is complete when the path is returned.
std::string WriteText(const Korva::Testing::CTestFolder& folder, const std::string& text)
{
  const std::string path = folder.Join("list.txt");
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
} // namespace

TEST(ScanLists, SignatureIsWhatStatPrints)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = WriteText(folder, "twelve bytes");
  EXPECT_EQ(GetScanFileSignature(path.c_str()), StatSignature(path));
  // A missing file and a null path both give an empty signature rather than an error.
  EXPECT_EQ(GetScanFileSignature(folder.Join("missing").c_str()), "");
  EXPECT_EQ(GetScanFileSignature(nullptr), "");
}

TEST(ScanLists, AnyPathReadsBackExactly)
{
  // Keys that would cut or split a line unless escaped, and the escape
  // characters themselves.
  const std::vector<std::string> keys = {"/plain/path.so", "/with\ttab.so", "/with\nline feed.so",
                                         "/with\r\ncarriage return.so", "/back\\slash.so", "/literal \\t \\n.so",
                                         "/ends with backslash\\", "/utf-8 \xC3\xA9\xE2\x82\xAC.so"};
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("list.txt");
  {
    // The block closes the writer before the file is read back.
    ListFileWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str()));
    // Each key gets its own signature and every second one the failed mark, so entries mixed up
    // with each other would show.
    for (size_t i = 0; i < keys.size(); ++i)
      EXPECT_TRUE(writer.Write(keys[i].c_str(), ("1-2-" + std::to_string(i)).c_str(), i % 2 == 1));
  }
  CScannedList list;
  ASSERT_TRUE(ReadScannedList(path.c_str(), list));
  ASSERT_EQ(list.GetCount(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i)
  {
    SCOPED_TRACE(keys[i]);
    const CScannedList::SEntry* entry = list.Find(keys[i].c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->signature, "1-2-" + std::to_string(i));
    EXPECT_EQ(entry->failed, i % 2 == 1);
  }
  // One line per entry: nothing of a key spilled into another line.
  const std::string text = ReadWholeFile(path);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(keys.size()));
}

TEST(ScanLists, ReaderRules)
{
  struct SCase
  {
    std::string text;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  // Long enough to overrun a line buffer of ordinary fixed size.
  const std::string longKey(100000, 'k');
  // The text with a NUL needs the s suffix, as a plain literal would end there. Its key is cut at
  // the NUL, but the value after the TAB still counts.
  const std::vector<SCase> cases = {
      {"a\t1\nb\t2\n", {{"a", "1"}, {"b", "2"}}},
      {"a\t1\na\t2\n", {{"a", "1"}}},                     // the first line of a key counts
      {"\t1\nb\t2\n", {{"b", "2"}}},                      // an empty key is ignored
      {"no tab\n", {{"no tab", ""}}},                     // no TAB: empty value
      {"a\t1\tfurther\tfields\n", {{"a", "1"}}},          // further fields ignored
      {"a\t1\nlast\t2", {{"a", "1"}, {"last", "2"}}},     // a last line without LF counts
      {"\n\n\n", {}},                                     // blank lines
      {"C:\\plug\\ins.so\t1\n", {{"C:\\plug\\ins.so", "1"}}}, // unescaped backslashes stay
      {"nul\0cut\t1\n"s, {{"nul", "1"}}},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.text);
    CScannedList list;
    ParseScannedList(c.text, list);
    // The count rules out extra entries, which the loop below would not notice.
    ASSERT_EQ(list.GetCount(), c.entries.size());
    for (const auto& [key, value] : c.entries)
      ASSERT_TRUE(list.Find(key.c_str()) != nullptr && list.Find(key.c_str())->signature == value) << key;
  }
  CScannedList list;
  ParseScannedList(longKey + "\tsig\n", list);
  EXPECT_TRUE(list.Contains(longKey.c_str(), "sig"));
}

TEST(ScanLists, MissingFileReadsAsEmpty)
{
  Korva::Testing::CTestFolder folder;
  CScannedList list;
  // False, but the list is usable and empty, as a first scan needs it.
  EXPECT_FALSE(ReadScannedList(folder.Join("none.txt").c_str(), list));
  EXPECT_TRUE(list.IsEmpty());
}

// Add refuses a null, empty or repeated key and keeps the first signature. Contains with a null or
// empty signature asks about the key alone; an entry listed without a signature matches whatever
// is asked; otherwise both must be equal.
TEST(ScanLists, ContainsRules)
{
  CScannedList list;
  EXPECT_TRUE(list.Add("with", "1-2-3"));
  EXPECT_TRUE(list.Add("without", ""));
  EXPECT_FALSE(list.Add("with", "other"));
  EXPECT_FALSE(list.Add("", "x"));
  EXPECT_FALSE(list.Add(nullptr, "x"));
  EXPECT_TRUE(list.Contains("with", nullptr));
  EXPECT_TRUE(list.Contains("with", ""));
  // Still "1-2-3": the refused second Add did not overwrite it.
  EXPECT_TRUE(list.Contains("with", "1-2-3"));
  EXPECT_FALSE(list.Contains("with", "1-2-4"));
  EXPECT_TRUE(list.Contains("without", "anything"));
  EXPECT_FALSE(list.Contains("absent", nullptr));
  EXPECT_FALSE(list.Contains(nullptr, nullptr));
}

TEST(ScanLists, InProgressRoundTrip)
{
  Korva::Testing::CTestFolder folder;
  const std::string path = folder.Join("progress.txt");
  // TAB and line feed in the key would break the record apart unless escaped.
  const SScanInProgress written{"/odd\tpath\n.so", "1-2-3", 2, "hung"};
  ASSERT_TRUE(WriteScanInProgress(path.c_str(), written));
  SScanInProgress read;
  ASSERT_TRUE(ReadScanInProgress(path.c_str(), read));
  EXPECT_EQ(read.key, written.key);
  EXPECT_EQ(read.signature, written.signature);
  EXPECT_EQ(read.tries, 2);
  EXPECT_EQ(read.reason, "hung");
  // Writing an empty record is how the progress is cleared. Reading it returns false and also
  // resets the object, which still held the values read before.
  ASSERT_TRUE(WriteScanInProgress(path.c_str(), {}));
  EXPECT_FALSE(ReadScanInProgress(path.c_str(), read));
  EXPECT_FALSE(read.IsSet());
}

} // namespace Korva::Audio::PluginHost

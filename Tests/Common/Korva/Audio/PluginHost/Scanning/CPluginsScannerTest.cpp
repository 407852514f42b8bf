/*
 * Runs the scanner on a temporary tree and judges it by its result, its messages, its list files
 * and the plug-in records it leaves. The fixture makes a new scanner for each scan, so what one
 * scan knows of an earlier one comes from the output folder alone; many tests scan twice to check
 * this. Hooks on the log let a test change files, cancel or end the process at an exact message.
 * The last test calls the entry point for a scanner process with unusable arguments.
 */
#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"

#include "Korva/Audio/PluginHost/Scanning/ScanEntryPoint.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/System/Threads/CMessageLoop.h"
#include "Korva/System/Files/LockFile.h"
#include "ScanTestFormat.h"
#include "ScanTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace Korva::Audio::PluginHost {
namespace {
using Testing::CopyTestPlugin;
using Testing::CRecordingLog;
using Testing::FindRecords;
using Testing::ReadWholeFile;

// A log that runs a hook on each message (on the scanner's threads).
class CHookedLog : public CRecordingLog
{
public:
  // The message is recorded before the hook runs, so what the hook adds follows it in the log. The
  // hook runs inside the scanner's own call, which holds that thread at this point until the hook
  // returns; this is what makes a cancel land at an exact place. A hook may call AddMessage again,
  // as long as it does not react to its own text.
  void AddMessage(int type, const char* text, unsigned level) override
  {
    CRecordingLog::AddMessage(type, text, level);
    if (hook)
      hook(text);
  }
  std::function<void(const std::string&)> hook;
};

// Holds the folders and test formats that the scans share. Each test gets a new fixture and so
// starts with empty folders.
class PluginsScannerTest : public ::testing::Test
{
protected:
  PluginsScannerTest()
  {
    // Only the search folders are made here; the output folder is left for the scan to create.
    std::filesystem::create_directories(m_vstFolder);
    std::filesystem::create_directories(m_vst3Folder);
  }

  // Scans once with a new scanner, on the thread of a message loop when
  // withInvoker.
  EPluginScanResult Scan(CHookedLog& log, bool withInvoker = false, const std::string& vstPaths = "")
  {
    CPluginsScanner scanner;
    scanner.SetOutputFolder(m_out.c_str());
    // Empty vstPaths stand for the fixture's own folder, so a scan with no VST paths at all cannot
    // be asked for through this method.
    scanner.SetVSTPaths((vstPaths.empty() ? m_vstFolder : vstPaths).c_str());
    scanner.SetFormat(EScanFormat::kVST, &m_vst);
    scanner.SetFormat(EScanFormat::kVST3, &m_vst3);
    System::CMessageLoop loop;
    loop.Start(-1);
    // The scanner is local, so a test's hook reaches it by logging an agreed text, which this
    // wrapper turns into a call. The test's hook is captured as a copy, since log.hook is replaced
    // by the wrapper and would otherwise call itself. The wrapper refers to locals of this method,
    // so a log serves one Scan only.
    log.hook = [&, hook = log.hook](const std::string& text) {
      if (hook)
        hook(text);
      if (text == "cancel now")
        scanner.Cancel();
      // As the program's end on a lost display does, on another thread
      // than the scan's when there is an invoker.
      if (text == "the process ends now")
        scanner.NoteProcessEndingWithoutFault();
    };
    // Start returns true even when the output folder is locked; the refusal shows in the result,
    // which is read after Join.
    EXPECT_TRUE(scanner.Start(log, withInvoker ? &loop : nullptr, nullptr));
    scanner.Join();
    return scanner.GetResult();
  }

  std::string VSTRecords() const { return m_out + "/Plugins/VST"; }
  std::string List(const char* name) const { return m_out + "/" + name; }

  // Declared first, because the paths below are built from it and members are initialized in the
  // order of declaration; m_vst3 needs m_vst3Folder in the same way.
  Korva::Testing::CTestFolder m_folder;
  const std::string m_vstFolder = m_folder.Join("vst");
  const std::string m_vst3Folder = m_folder.Join("vst3");
  const std::string m_out = m_folder.Join("out");
  const Testing::CScanTestFormat m_vst;
  const Testing::CScanTestFormat m_vst3{m_vst3Folder};
};

// Makes paths relative to base, so that expected values need not name the temporary folder. The
// order is kept, so comparisons depend on the order in which FindRecords returns them.
std::vector<std::string> Names(const std::vector<std::string>& paths, const std::string& base)
{
  std::vector<std::string> names;
  for (const std::string& path : paths)
    names.push_back(std::filesystem::relative(path, base).string());
  return names;
}
} // namespace

TEST_F(PluginsScannerTest, ScansEveryFormatThenSkipsWhatIsUnchanged)
{
  const std::string shell = CopyTestPlugin("Shell", m_vstFolder);
  const std::string plain = CopyTestPlugin("Plain", m_vstFolder);
  CopyTestPlugin("Twin", m_vst3Folder);
  CHookedLog log;
  EXPECT_EQ(Scan(log), EPluginScanResult::kDone);

  const auto messages = log.GetMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().text, "Scanning Audio Units");
  EXPECT_EQ(messages.back().text, "Scan Done");
  EXPECT_TRUE(log.Has("Adding Alpha [VST3]"));
  // Shell is one file with three plug-ins, Alpha, Beta and Gamma, and Plain has one. Twin's Alpha
  // does not clash with Shell's, as each format has its own folder.
  EXPECT_EQ(Names(FindRecords(VSTRecords()), VSTRecords()),
            (std::vector<std::string>{"Korva Tests/Alpha [VST].plgnfo", "Korva Tests/Beta [VST].plgnfo",
                                      "Korva Tests/Gamma [VST].plgnfo", "Korva Tests/Plain [VST].plgnfo"}));
  EXPECT_EQ(FindRecords(m_out + "/Plugins/VST3").size(), 1u);
  for (const std::string& record : FindRecords(m_out))
    EXPECT_TRUE(Testing::IsWellFormedXml(record)) << record;
  CScannedList listed;
  ASSERT_TRUE(ReadScannedList(List("scanned-vst.txt").c_str(), listed));
  // The list counts files and not plug-ins: Shell's three take one entry.
  ASSERT_EQ(listed.GetCount(), 2u);
  EXPECT_EQ(listed.Find(shell.c_str())->signature, Testing::StatSignature(shell));
  EXPECT_EQ(listed.Find(plain.c_str())->signature, Testing::StatSignature(plain));
  EXPECT_TRUE(std::filesystem::exists(List("scanned-au.txt")));
  EXPECT_TRUE(std::filesystem::exists(m_out + "/.lock")) << "the lock file is never deleted";

  CHookedLog again;
  // The second scan runs with a message loop, so it must also accept lists written by a scan
  // without one.
  EXPECT_EQ(Scan(again, /*withInvoker=*/true), EPluginScanResult::kDone);
  EXPECT_EQ(again.Count("Adding "), 0);
  EXPECT_EQ(again.Count("Found New: "), 0);
  EXPECT_TRUE(again.Has("Skipping " + plain + " (unchanged)"));
  EXPECT_EQ(again.Count("Deleting "), 0);
  // 3 from Shell, 1 from Plain and 1 from Twin: records of skipped files survive the cleanup.
  EXPECT_EQ(FindRecords(m_out).size(), 5u);
}

TEST_F(PluginsScannerTest, ChangedFilesAreScannedAgainAndRemovedOnesCleanedUp)
{
  const std::string shell = CopyTestPlugin("Shell", m_vstFolder);
  const std::string plain = CopyTestPlugin("Plain", m_vstFolder);
  CHookedLog first;
  ASSERT_EQ(Scan(first), EPluginScanResult::kDone);

  std::filesystem::remove(shell);
  // Appending changes the size and not just the time, and leaves the plug-in readable. The
  // temporary stream closes at the end of the statement, before the scan looks at the file.
  std::ofstream(plain, std::ios::app) << "grown";
  CHookedLog log;
  EXPECT_EQ(Scan(log, /*withInvoker=*/true), EPluginScanResult::kDone);
  EXPECT_TRUE(log.Has("Found New: " + plain));
  EXPECT_TRUE(log.Has("Adding Plain [VST]"));
  // Alpha, Beta and Gamma of the removed Shell. Plain's record is renewed in place, without a
  // "Deleting" message.
  EXPECT_EQ(log.Count("Deleting "), 3);
  EXPECT_EQ(Names(FindRecords(VSTRecords()), VSTRecords()),
            std::vector<std::string>{"Korva Tests/Plain [VST].plgnfo"});
  CScannedList listed;
  ReadScannedList(List("scanned-vst.txt").c_str(), listed);
  EXPECT_EQ(listed.GetCount(), 1u);
  EXPECT_TRUE(listed.Contains(plain.c_str(), Testing::StatSignature(plain).c_str()));
}

TEST_F(PluginsScannerTest, EmptySearchFoldersAreSkippedAndNoVSTPassWithoutThem)
{
  const std::string plain = CopyTestPlugin("Plain", m_vstFolder);
  CHookedLog log;
  // Four separators around one folder: the empty pieces must not be taken for folders.
  EXPECT_EQ(Scan(log, false, ";;" + m_vstFolder + ";"), EPluginScanResult::kDone);
  int folders = 0;
  // Compared as whole texts, because messages about files inside the folder begin with the same
  // words.
  for (const auto& message : log.GetMessages())
    folders += message.text == "Scanning " + m_vstFolder;
  EXPECT_EQ(folders, 1);
  EXPECT_TRUE(log.Has("Scanning " + plain));

  Korva::Testing::CTestFolder other;
  // Made by hand, since Scan would put the fixture's folder in place of the missing VST paths. The
  // VST pass is then left out entirely, with neither list nor record folder, while the VST3 pass
  // still runs.
  CPluginsScanner scanner;
  scanner.SetOutputFolder(other.GetPath().c_str());
  CHookedLog noVST;
  scanner.Start(noVST, nullptr, nullptr);
  scanner.Join();
  EXPECT_FALSE(noVST.Has("Scanning VST plug-ins"));
  EXPECT_TRUE(noVST.Has("Scanning VST3 plug-ins"));
  EXPECT_FALSE(std::filesystem::exists(other.Join("scanned-vst.txt")));
  EXPECT_FALSE(std::filesystem::exists(other.Join("Plugins/VST")));
}

// Plug-ins in folders named as users name them, ";" among the characters (a
// home under such a folder), are found and recorded under their own names.
TEST_F(PluginsScannerTest, FoldersWhoseNamesHoldTheSeparatorAreScanned)
{
  // The literal is split after the escape because "b" is a hex digit and would be read as part of
  // it. The name also ends in a space, which must survive.
  const std::string odd = m_folder.Join("VST \xC3\x9C" "bung #1 (a;b&c)  x ");
  const std::string plain = CopyTestPlugin("Plain", odd + "/sub -x;y");
  const std::string named = odd + "/sub -x;y/Gesang \xC3\x9C" "bung 'EQ' #2 (100%) .so";
  std::filesystem::rename(plain, named);
  CHookedLog log;
  // Cutting at each ";" would give three pieces, the last two being halves of a folder name that
  // do not exist.
  EXPECT_EQ(Scan(log, false, m_vstFolder + ";" + odd), EPluginScanResult::kDone);
  EXPECT_TRUE(log.Has("Scanning " + odd)) << "the folder was cut at its \";\"";
  EXPECT_TRUE(log.Has("Scanning " + named));
  EXPECT_EQ(log.Count("Found New: "), 1);
  EXPECT_EQ(FindRecords(VSTRecords()).size(), 1u);
}

TEST_F(PluginsScannerTest, LinksBackUpTheTreeAreWalkedOnce)
{
  CopyTestPlugin("Plain", m_vstFolder + "/sub");
  // "up" leads back to the root, so following it blindly would go through sub/up/sub/up without
  // end; "sideways" would offer Plain a second time by another path.
  std::filesystem::create_directory_symlink(m_vstFolder, m_vstFolder + "/sub/up");
  std::filesystem::create_directory_symlink(m_vstFolder + "/sub", m_vstFolder + "/sideways");
  CHookedLog log;
  EXPECT_EQ(Scan(log), EPluginScanResult::kDone);
  EXPECT_EQ(log.Count("Found New: "), 1);
  EXPECT_EQ(FindRecords(VSTRecords()).size(), 1u);
}

// A plug-in file linked under other names (a symbolic and a hard link) is one
// plug-in with one record; a copy is a file of its own.
TEST_F(PluginsScannerTest, AFileLinkedUnderTwoNamesIsScannedOnce)
{
  const std::string plain = CopyTestPlugin("Plain", m_vstFolder + "/a");
  std::filesystem::create_directories(m_vstFolder + "/b");
  std::filesystem::create_symlink(plain, m_vstFolder + "/b/Alias.so");
  std::filesystem::create_hard_link(plain, m_vstFolder + "/b/Hard.so");
  std::filesystem::copy_file(plain, m_vstFolder + "/b/Copy.so");
  CHookedLog log;
  // Folder "a" comes first in the paths, so Plain is scanned under that name and the links in "b"
  // are reported as the same file.
  EXPECT_EQ(Scan(log, false, m_vstFolder + "/a;" + m_vstFolder + "/b"), EPluginScanResult::kDone);
  // Plain and Copy.so; the two links add nothing.
  EXPECT_EQ(log.Count("Found New: "), 2);
  EXPECT_TRUE(log.Has("Skipping " + m_vstFolder + "/b/Alias.so (the same file as " + plain + ")"));
  EXPECT_TRUE(log.Has("Skipping " + m_vstFolder + "/b/Hard.so (the same file as " + plain + ")"));
  EXPECT_EQ(FindRecords(VSTRecords()).size(), 2u);
}

TEST_F(PluginsScannerTest, CancelDuringTheWalkPutsTheListBack)
{
  CopyTestPlugin("Shell", m_vstFolder);
  const std::string plain = CopyTestPlugin("Plain", m_vstFolder);
  CHookedLog first;
  ASSERT_EQ(Scan(first), EPluginScanResult::kDone);
  const std::string before = ReadWholeFile(List("scanned-vst.txt"));
  // Gives the second scan something to do, so that a list left half rewritten would differ from
  // the earlier one.
  std::ofstream(plain, std::ios::app) << "changed";

  CHookedLog log;
  // The nested message passes through the wrapper in Scan, which cancels while the scanner is
  // still reporting the folder, before a file in it is handled.
  log.hook = [&](const std::string& text) {
    if (text == "Scanning " + m_vstFolder)
      log.AddMessage(2, "cancel now", 1);
  };
  EXPECT_EQ(Scan(log), EPluginScanResult::kCancelled);
  EXPECT_EQ(log.GetMessages().back().text, "Scan Cancelled");
  // The old list still has Plain's former signature, so the change will be noticed by the next
  // scan.
  EXPECT_EQ(ReadWholeFile(List("scanned-vst.txt")), before);
  // A cleanup after a walk cut short would take files not yet reached for removed ones and delete
  // their records; all four stay.
  EXPECT_EQ(log.Count("Cleaning up"), 0);
  EXPECT_EQ(FindRecords(VSTRecords()).size(), 4u);
}

// A cancel while a file's plug-ins are recorded leaves the file listed with
// some of them unrecorded: the next scan opens it again and records them all,
// with no try counted against it.
TEST_F(PluginsScannerTest, CancelDuringAFileHasTheNextScanOpenItAgain)
{
  const std::string shell = CopyTestPlugin("Shell", m_vstFolder);
  for (const bool withInvoker : {false, true})
  {
    SCOPED_TRACE(withInvoker);
    // Each round starts from nothing, or the second would find the records of the first.
    std::filesystem::remove_all(m_out);
    CHookedLog log;
    log.hook = [&](const std::string& text) {
      if (text == "Adding Alpha [VST]")
        log.AddMessage(2, "cancel now", 1);
    };
    ASSERT_EQ(Scan(log, withInvoker), EPluginScanResult::kCancelled);
    // Alpha, whose message brought the cancel, is still recorded; Beta and Gamma are not.
    ASSERT_EQ(FindRecords(VSTRecords()).size(), 1u);

    CHookedLog again;
    ASSERT_EQ(Scan(again, withInvoker), EPluginScanResult::kDone);
    // The file has not changed and is in the list, yet it counts as new, because its plug-ins were
    // not all recorded.
    EXPECT_TRUE(again.Has("Found New: " + shell));
    EXPECT_EQ(again.Count("Retrying "), 0);
    EXPECT_EQ(FindRecords(VSTRecords()).size(), 3u);
    SScanInProgress progress;
    EXPECT_FALSE(ReadScanInProgress(List(ScanCache::kInProgressFile).c_str(), progress)) << progress.key;
  }
}

// The program ends (its display lost) while a file is inspected, and the
// scan thread carries on meanwhile: it must not name the next file, its try
// counted, in the record the next process reads.
TEST_F(PluginsScannerTest, AProcessEndingWithoutFaultLeavesTheFileItEndedInNamedWithoutATry)
{
  // Plain has to be opened before Shell: the hook waits for Plain, and Shell's Alpha must not
  // appear afterwards.
  const std::string plain = CopyTestPlugin("Plain", m_vstFolder);
  (void)CopyTestPlugin("Shell", m_vstFolder);
  for (const bool withInvoker : {false, true})
  {
    SCOPED_TRACE(withInvoker);
    std::filesystem::remove_all(m_out);
    CHookedLog log;
    log.hook = [&](const std::string& text) {
      if (text == "Adding Plain [VST]")
        log.AddMessage(2, "the process ends now", 1);
    };
    (void)Scan(log, withInvoker);
    EXPECT_FALSE(log.Has("Adding Alpha [VST]")) << "the scan opened another file after the end";
    SScanInProgress progress;
    // A scan that ends normally clears this record; here it stays, so the next process knows which
    // file was open. With 0 tries the file does not move towards being given up.
    ASSERT_TRUE(ReadScanInProgress(List(ScanCache::kInProgressFile).c_str(), progress));
    EXPECT_EQ(progress.key, plain);
    EXPECT_EQ(progress.tries, 0);
  }
}

TEST_F(PluginsScannerTest, ALockedOutputFolderIsReportedAndLeftAlone)
{
  CopyTestPlugin("Plain", m_vstFolder);
  System::CLockFileHandle* held = System::LockFile((m_out + "/.lock").c_str(), true);
  ASSERT_NE(held, nullptr);
  CHookedLog log;
  // Refused before the first message, with nothing written beside the lock file.
  EXPECT_EQ(Scan(log), EPluginScanResult::kLocked);
  EXPECT_TRUE(log.GetMessages().empty());
  EXPECT_FALSE(std::filesystem::exists(List("scanned-vst.txt")));
  EXPECT_FALSE(std::filesystem::exists(m_out + "/Plugins"));
  System::UnlockFile(held);
}

TEST_F(PluginsScannerTest, AFileThatEndedEarlierScannersIsRetriedThenGivenUp)
{
  const std::string plain = CopyTestPlugin("Plain", m_vstFolder);
  const std::string signature = GetScanFileSignature(plain.c_str());
  const std::string progressPath = m_out + "/" + ScanCache::kInProgressFile;
  std::filesystem::create_directories(m_out);
  // What a child that died inspecting the file leaves: the file listed and
  // named as the one in progress.
  auto leaveCrash = [&](int tries, const char* reason) {
    // The file is listed with its current signature, so without the record in progress it would be
    // skipped as unchanged.
    ListFileWriter list;
    // ASSERT returns from the lambda only, which therefore has to return void.
    ASSERT_TRUE(list.Open(List("scanned-vst.txt").c_str()));
    list.Write(plain.c_str(), signature.c_str());
    WriteScanInProgress(progressPath.c_str(), {plain, signature, tries, reason});
  };

  // One try already counted makes this the second: "try 2 of 3".
  leaveCrash(1, "");
  CHookedLog retry;
  EXPECT_EQ(Scan(retry), EPluginScanResult::kDone);
  EXPECT_TRUE(retry.Has("Retrying " + plain + " (try 2 of 3)"));
  EXPECT_TRUE(retry.Has("Adding Plain [VST]"));
  SScanInProgress progress;
  EXPECT_FALSE(ReadScanInProgress(progressPath.c_str(), progress)) << "nothing in progress after the scan";

  // The retry recorded Plain, so its record is removed to show that giving up writes none.
  std::filesystem::remove_all(VSTRecords());
  // With the limit of 3 reached, the file is marked as failed without being opened again.
  leaveCrash(CPluginsScanner::kMaxTries, "hung");
  CHookedLog giveUp;
  EXPECT_EQ(Scan(giveUp), EPluginScanResult::kDone);
  EXPECT_TRUE(giveUp.Has("Failed: " + plain +
                         " ended the scanner 3 times (last time it hung); it is skipped until the file changes"));
  EXPECT_EQ(giveUp.Count("Adding "), 0);
  EXPECT_TRUE(FindRecords(VSTRecords()).empty());
  CScannedList listed;
  ReadScannedList(List("scanned-vst.txt").c_str(), listed);
  ASSERT_NE(listed.Find(plain.c_str()), nullptr);
  EXPECT_TRUE(listed.Find(plain.c_str())->failed);

  // Nothing is in progress any more; now the mark in the list alone keeps the file from being
  // opened.
  CHookedLog later;
  EXPECT_EQ(Scan(later), EPluginScanResult::kDone);
  EXPECT_TRUE(later.Has("Skipping " + plain + " (failed before)"));
  EXPECT_EQ(later.Count("Adding "), 0);

  // The mark holds for one signature, so a changed file starts afresh.
  std::ofstream(plain, std::ios::app) << "new version";
  CHookedLog changed;
  EXPECT_EQ(Scan(changed), EPluginScanResult::kDone);
  EXPECT_TRUE(changed.Has("Found New: " + plain));
  EXPECT_TRUE(changed.Has("Adding Plain [VST]"));
}

TEST_F(PluginsScannerTest, AFileThatCannotBeOpenedIsListedAndNotOpenedAgain)
{
  const std::string broken = m_vstFolder + "/Broken.so";
  std::ofstream(broken) << "not a module";
  // Extensions are compared exactly, and a package folder of another kind is
  // neither scanned nor walked into.
  std::ofstream(m_vstFolder + "/Upper.SO") << "";
  std::filesystem::create_directories(m_vstFolder + "/Other.vst3");
  CopyTestPlugin("Plain", m_vstFolder + "/Other.vst3");
  CHookedLog log;
  EXPECT_EQ(Scan(log), EPluginScanResult::kDone);
  EXPECT_TRUE(log.Has("Loading Failed: " + broken));
  // Broken.so alone: neither Upper.SO nor the Plain inside Other.vst3 is counted.
  EXPECT_EQ(log.Count("Found New: "), 1);
  CScannedList listed;
  ReadScannedList(List("scanned-vst.txt").c_str(), listed);
  EXPECT_TRUE(listed.Contains(broken.c_str(), GetScanFileSignature(broken.c_str()).c_str()));

  CHookedLog again;
  EXPECT_EQ(Scan(again), EPluginScanResult::kDone);
  // Skipped as "unchanged" and not as "failed before": a file that merely does not load gets no
  // failed mark.
  EXPECT_TRUE(again.Has("Skipping " + broken + " (unchanged)"));
  EXPECT_EQ(again.Count("Loading Failed: "), 0);
}

TEST_F(PluginsScannerTest, NamesWithLineBreaksMakeOneMessageLineEach)
{
  CopyTestPlugin("Hostile", m_vstFolder);
  CHookedLog log;
  EXPECT_EQ(Scan(log), EPluginScanResult::kDone);
  EXPECT_TRUE(log.Has("Adding Tab and Line [VST]"));
  // Covers all messages, since a raw line break in one of them would make several lines of it in a
  // log file.
  for (const auto& message : log.GetMessages())
    EXPECT_EQ(message.text.find_first_of("\t\n\r"), std::string::npos) << message.text;
}

TEST(PluginsScanExec, OtherEntriesAndMissingArgumentsScanNothing)
{
  Korva::Testing::CTestFolder folder;
  std::string out = folder.Join("out");
  // Arrays, because the entry point takes argv as char*, which a string literal does not convert
  // to.
  char name[] = "PluginsScanExec";
  char other[] = "SomethingElse";
  char program[] = "program";
  char* wrongEntry[] = {program, other, out.data(), nullptr};
  char* tooFew[] = {program, name, nullptr};
  EXPECT_EQ(PluginsScanExec(3, wrongEntry), kPluginScanExitDone);
  EXPECT_EQ(PluginsScanExec(2, tooFew), kPluginScanExitDone);
  EXPECT_EQ(PluginsScanExec(3, nullptr), kPluginScanExitDone);
  // The exit code is the same as for a finished scan, so the missing folder is what shows that
  // nothing ran. Only the first call names it.
  EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace Korva::Audio::PluginHost

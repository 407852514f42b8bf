/*
 * Runs the interactive scanner with a headless dialog on temporary folders and compares the
 * result, the dialog's text and the log file. Folders, format and log file are set before Run,
 * which returns once the scan is done, cancelled or refused. To cancel at a known moment, a second
 * thread waits until the scan is opening a file and then acts through the dialog.
 */
#include "Korva/Audio/PluginHost/Scanning/CPluginsScannerInteractive.h"

#include "Korva/System/Locks/CEvent.h"
#include "Korva/System/Files/LockFile.h"
#include "ScanTestFormat.h"
#include "ScanTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Korva::Audio::PluginHost {
namespace {
using Testing::CopyTestPlugin;
using Testing::FindRecords;
using Testing::ReadWholeFile;

// The test format, holding the opening of each file until the test lets go.
class CHeldFormat : public Testing::CScanTestFormat
{
public:
  IAudioPluginFactoryIterator* CreateIterator(const char* path) const override
  {
    // The flag goes up before the wait. The other way round, the test would poll for a flag that
    // this thread can only set once the test has released it.
    opening.store(true);
    release.Wait(-1);
    return Testing::CScanTestFormat::CreateIterator(path);
  }
  // Mutable because CreateIterator is const and the test's format object is too; atomic because
  // the test's thread polls it while the scan sets it.
  mutable std::atomic<bool> opening{false};
  mutable System::CEvent release{false};
};

// Splits at line feeds and adds no empty piece after the last one: "a\nb\n" gives "a" and "b", and
// empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  for (size_t begin = 0; begin < text.size();)
  {
    const size_t end = text.find('\n', begin);
    lines.push_back(text.substr(begin, end - begin));
    // Without a further line feed end is npos, and npos + 1 would wrap to 0 and start over, so the
    // end of the text is set instead.
    begin = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}
} // namespace

TEST(InteractivePluginsScanner, ShowsProgressMessagesAndLogsEverything)
{
  Korva::Testing::CTestFolder folder;
  const std::string vst = folder.Join("vst");
  const std::string plain = CopyTestPlugin("Plain", vst);
  const Testing::CScanTestFormat format;
  CHeadlessPluginScanProgressDialog dialog;
  const std::string log = folder.Join("out/last-scan.log");
  {
    CInteractivePluginsScanner scanner(&dialog);
    scanner.SetOutputFolder(folder.Join("out").c_str());
    scanner.SetVSTPaths(vst.c_str());
    scanner.GetScanner().SetFormat(EScanFormat::kVST, &format);
    scanner.SetLogFile(folder.Join("first.log").c_str());
    // Set twice on purpose: the first path must not even be created, as checked below.
    scanner.SetLogFile(log.c_str());
    EXPECT_EQ(dialog.GetTitle(), "Scanning Plug-ins");
    EXPECT_EQ(scanner.Run(nullptr), EPluginScanResult::kDone);
    // Only this run can log the "Skipping" line looked for below, since the first one started with
    // an empty output folder.
    EXPECT_EQ(scanner.Run(nullptr), EPluginScanResult::kDone) << "a second run skips what the first listed";
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Join("first.log"))) << "only the second log file is used";
  const std::vector<std::string> lines = Lines(ReadWholeFile(log));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Scanning Audio Units");
  EXPECT_EQ(lines.back(), "Scan Done");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Skipping " + plain + " (unchanged)"), lines.end());
  // The dialog shows level-0 messages only; its text is never a "Skipping"
  // line.
  EXPECT_EQ(dialog.GetText().rfind("Skipping ", 0), std::string::npos);
}

TEST(InteractivePluginsScanner, CancelStopsTheScanAndClosesTheDialog)
{
  Korva::Testing::CTestFolder folder;
  const std::string vst = folder.Join("vst");
  CopyTestPlugin("Shell", vst);
  CopyTestPlugin("Plain", vst);
  // Format and dialog are declared before the scanner that gets pointers to them, so they are
  // destroyed after it.
  const CHeldFormat format;
  CHeadlessPluginScanProgressDialog dialog;
  CInteractivePluginsScanner scanner(&dialog);
  scanner.SetOutputFolder(folder.Join("out").c_str());
  scanner.SetVSTPaths(vst.c_str());
  scanner.GetScanner().SetFormat(EScanFormat::kVST, &format);
  scanner.SetLogFile(folder.Join("out/last-scan.log").c_str());
  std::thread user([&] {
    while (!format.opening.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Cancel comes before the release; otherwise the scan could finish first and Run would return
    // kDone.
    dialog.Cancel();
    format.release.Signal();
  });
  // EXPECT rather than ASSERT: returning here would destroy a thread not yet joined, which ends
  // the process.
  EXPECT_EQ(scanner.Run(nullptr), EPluginScanResult::kCancelled);
  user.join();
  EXPECT_EQ(Lines(ReadWholeFile(folder.Join("out/last-scan.log"))).back(), "Scan Cancelled");
  EXPECT_LE(FindRecords(folder.Join("out")).size(), 1u) << "the plug-in in hand at most";
}

TEST(InteractivePluginsScanner, ALockedFolderEndsTheScanAtOnce)
{
  Korva::Testing::CTestFolder folder;
  // The test holds the scanner's own lock file, as another scan of this folder would.
  System::CLockFileHandle* held = System::LockFile(folder.Join("out/.lock").c_str(), true);
  ASSERT_NE(held, nullptr);
  CInteractivePluginsScanner scanner;
  scanner.SetOutputFolder(folder.Join("out").c_str());
  scanner.SetLogFile(folder.Join("out/last-scan.log").c_str());
  EXPECT_EQ(scanner.Run(nullptr), EPluginScanResult::kLocked);
  EXPECT_FALSE(std::filesystem::exists(folder.Join("out/last-scan.log"))) << "no message, so no log";
  System::UnlockFile(held);
}

} // namespace Korva::Audio::PluginHost

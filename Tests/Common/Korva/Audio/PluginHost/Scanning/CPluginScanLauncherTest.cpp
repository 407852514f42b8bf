#include "Korva/Audio/PluginHost/Scanning/CPluginScanLauncher.h"

#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"
#include "Korva/Audio/PluginHost/Scanning/ScanEntryPoint.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/System/Processes/CProcess.h"
#include "ScanTestSupport.h"
#include "Support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace Korva::Audio::PluginHost {
namespace {
using Testing::CopyTestPlugin;
using Testing::CRecordingLog;
using Testing::FindRecords;
using Testing::ReadWholeFile;

// The scanner child with the test format standing in for the VST hosts.
SPluginScanProgram TestChild()
{
  return {KORVA_SCAN_TEST_RUNLIB, "--RunLib"};
}

class PluginScanLauncherTest : public ::testing::Test
{
protected:
  void Configure(CPluginScanLauncher& launcher, const std::string& vstPaths, double timeLimit = 0)
  {
    launcher.SetProgram(TestChild());
    launcher.SetOutputFolder(m_out.c_str());
    launcher.SetVSTPaths(vstPaths.c_str());
    launcher.SetPluginTimeLimit(timeLimit);
    launcher.SetMessageLog(&m_log);
  }
  EPluginScanOutcome RunToEnd(CPluginScanLauncher& launcher)
  {
    launcher.Start();
    EXPECT_TRUE(launcher.Wait(120000));
    return launcher.GetOutcome();
  }
  std::string Log() const { return ReadWholeFile(m_out + "/" + ScanCache::kLogFile); }
  CScannedList VSTList() const
  {
    CScannedList list;
    ReadScannedList((m_out + "/scanned-vst.txt").c_str(), list);
    return list;
  }

  Korva::Testing::CTestFolder m_folder;
  const std::string m_vst = m_folder.Join("vst");
  const std::string m_out = m_folder.Join("out");
  CRecordingLog m_log;
};

bool ShellCanLock(const std::string& path)
{
  return std::system(("flock -n " + Testing::Quoted(path) + " true 2>/dev/null").c_str()) == 0;
}
} // namespace

TEST_F(PluginScanLauncherTest, PluginsThatBringTheChildDownAreGivenUpAndTheRestIsRecorded)
{
  constexpr double kTimeLimit = 3.0;
  const std::string shell = CopyTestPlugin("Shell", m_vst);
  const std::string plain = CopyTestPlugin("Plain", m_vst);
  const std::vector<std::string> bad = {CopyTestPlugin("Crash", m_vst), CopyTestPlugin("Abort", m_vst),
                                        CopyTestPlugin("Hang", m_vst), CopyTestPlugin("Exit", m_vst)};
  CPluginScanLauncher launcher;
  // Long enough for a good file in a sanitized child on a loaded machine;
  // the hanging one costs three times this.
  Configure(launcher, m_vst, /*timeLimit=*/kTimeLimit);
  EXPECT_EQ(RunToEnd(launcher), EPluginScanOutcome::kDone);
  // Each bad file is tried by three children; a last one gives them up.
  EXPECT_EQ(launcher.GetLaunchCount(), 4 * CPluginsScanner::kMaxTries + 1);

  EXPECT_EQ(FindRecords(m_out + "/Plugins/VST").size(), 4u);
  const CScannedList listed = VSTList();
  EXPECT_EQ(listed.GetCount(), 6u);
  EXPECT_FALSE(listed.Find(shell.c_str())->failed);
  EXPECT_FALSE(listed.Find(plain.c_str())->failed);
  const std::string log = Log();
  for (const std::string& file : bad)
  {
    SCOPED_TRACE(file);
    ASSERT_NE(listed.Find(file.c_str()), nullptr);
    EXPECT_TRUE(listed.Find(file.c_str())->failed);
    EXPECT_NE(log.find("Failed: " + file + " ended the scanner 3 times"), std::string::npos);
  }
  EXPECT_NE(log.find("Failed: " + bad[2] + " ended the scanner 3 times (last time it hung)"), std::string::npos);
  EXPECT_NE(log.find("Failed: " + bad[0] + " ended the scanner 3 times (last time it crashed)"), std::string::npos);
  EXPECT_NE(log.find("Failed: " + bad[1] + " ended the scanner 3 times (last time it crashed)"), std::string::npos);
  EXPECT_NE(log.find("Failed: " + bad[3] + " ended the scanner 3 times (last time it called exit())"),
            std::string::npos);
  // Each end says whether a code or a signal ended the child.
  EXPECT_GE(m_log.Count("The plug-in scanner ended with code ") + m_log.Count("The plug-in scanner was ended by signal "),
            12);
  EXPECT_GE(m_log.Count("The plug-in scanner was ended by signal 6 (SIGABRT)"), 3);

  // The next scan opens nothing: the good files are unchanged, the bad ones
  // failed for good.
  CPluginScanLauncher again;
  Configure(again, m_vst, kTimeLimit);
  EXPECT_EQ(RunToEnd(again), EPluginScanOutcome::kDone);
  EXPECT_EQ(again.GetLaunchCount(), 1);
  EXPECT_EQ(Log().find("Adding "), std::string::npos);
  EXPECT_NE(Log().find("Skipping " + bad[0] + " (failed before)"), std::string::npos);
}

TEST_F(PluginScanLauncherTest, AProgramThatCannotBeStartedIsAFailure)
{
  CPluginScanLauncher launcher;
  Configure(launcher, m_vst);
  launcher.SetProgram({m_folder.Join("no-such-program"), "--RunLib"});
  EXPECT_EQ(RunToEnd(launcher), EPluginScanOutcome::kLaunchFailed);
  EXPECT_EQ(m_log.Count("Error, could not start the plug-in scanner"), 1);

  launcher.SetProgram({});
  EXPECT_EQ(RunToEnd(launcher), EPluginScanOutcome::kLaunchFailed);
}

TEST_F(PluginScanLauncherTest, AChildThatFailsWithoutAPluginIsGivenUp)
{
  // A program that always fails before it scans anything.
  CPluginScanLauncher launcher;
  Configure(launcher, m_vst);
  launcher.SetProgram({"/bin/false", "--RunLib"});
  EXPECT_EQ(RunToEnd(launcher), EPluginScanOutcome::kGaveUp);
  EXPECT_EQ(launcher.GetLaunchCount(), CPluginScanLauncher::kMaxFailuresWithoutProgress);
  EXPECT_EQ(m_log.Count("Error, the plug-in scanner failed 3 times"), 1);
}

TEST_F(PluginScanLauncherTest, AFolderLockedFromTheShellIsReported)
{
  CopyTestPlugin("Plain", m_vst);
  std::filesystem::create_directories(m_out);
  const std::string hold = m_folder.Join("hold");
  std::ofstream(hold) << "";
  const std::string command = "flock -n " + Testing::Quoted(m_out + "/.lock") + " -c 'echo held; while [ -e " +
                              Testing::Quoted(hold) + " ]; do sleep 0.02; done'";
  FILE* shell = ::popen(command.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, shell), nullptr);

  CPluginScanLauncher launcher;
  Configure(launcher, m_vst);
  EXPECT_EQ(RunToEnd(launcher), EPluginScanOutcome::kLocked);
  EXPECT_EQ(launcher.GetLaunchCount(), 1);
  EXPECT_EQ(m_log.Count("Error, the plug-ins were not scanned: another scanner is using " + m_out), 1);
  EXPECT_FALSE(std::filesystem::exists(m_out + "/scanned-vst.txt"));

  std::filesystem::remove(hold);
  ::pclose(shell);
  EXPECT_EQ(RunToEnd(launcher), EPluginScanOutcome::kDone);
}

// A scan folder that cannot be made (a file stands where a folder of its
// path should be) is said as such, not as a folder in use.
TEST_F(PluginScanLauncherTest, AScanFolderThatCannotBeWrittenIsSaidSo)
{
  CopyTestPlugin("Plain", m_vst);
  std::ofstream(m_folder.Join("file")) << "";
  CPluginScanLauncher launcher;
  Configure(launcher, m_vst);
  const std::string unusable = m_folder.Join("file") + "/scan";
  launcher.SetOutputFolder(unusable.c_str());
  EXPECT_EQ(RunToEnd(launcher), EPluginScanOutcome::kLocked);
  EXPECT_EQ(m_log.Count("Error, the plug-ins were not scanned: another scanner"), 0);
  EXPECT_EQ(m_log.Count("Error, the plug-ins were not scanned: the scan folder " + unusable + " cannot be written ("),
            1);
}

TEST_F(PluginScanLauncherTest, TwoScannersOfOneFolderNeverBothWrite)
{
  CopyTestPlugin("Hang", m_vst);
  CopyTestPlugin("Plain", m_vst);
  CPluginScanLauncher first;
  Configure(first, m_vst);
  first.Start();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((!std::filesystem::exists(m_out + "/.lock") || ShellCanLock(m_out + "/.lock")) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  CRecordingLog secondLog;
  CPluginScanLauncher second;
  Configure(second, m_vst);
  second.SetMessageLog(&secondLog);
  EXPECT_EQ(RunToEnd(second), EPluginScanOutcome::kLocked);

  // The first child hangs without a time limit; Stop ends it.
  const auto stopStarted = std::chrono::steady_clock::now();
  first.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopStarted, std::chrono::seconds(5));
  EXPECT_EQ(first.GetOutcome(), EPluginScanOutcome::kStopped);
  EXPECT_TRUE(ShellCanLock(m_out + "/.lock"));
}

// A FIFO named like a record in the scan cache is neither read nor
// removed: the scan never waits on it, and its other records are kept.
TEST_F(PluginScanLauncherTest, AFIFONamedLikeARecordHoldsNoScan)
{
  CopyTestPlugin("Plain", m_vst);
  CPluginScanLauncher first;
  Configure(first, m_vst);
  ASSERT_EQ(RunToEnd(first), EPluginScanOutcome::kDone);
  const size_t records = FindRecords(m_out + "/Plugins/VST").size();
  ASSERT_GT(records, 0u);
  const std::string fifo = m_out + "/Plugins/VST/Stray.plgnfo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

  CPluginScanLauncher again;
  Configure(again, m_vst);
  again.Start();
  const bool ended = again.Wait(20000);
  if (!ended)
    again.Stop();
  ASSERT_TRUE(ended) << "the scan waits on the FIFO";
  EXPECT_EQ(again.GetOutcome(), EPluginScanOutcome::kDone);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(FindRecords(m_out + "/Plugins/VST").size(), records + 1) << "the records and the FIFO";
}

// A scanner child asked to end (SIGTERM, as a session's end sends) leaves
// even while a plug-in holds it.
TEST_F(PluginScanLauncherTest, AChildHeldByAPluginLeavesOnSIGTERM)
{
  CopyTestPlugin("Hang", m_vst);
  std::filesystem::create_directories(m_out);
  char* arguments[] = {const_cast<char*>("--RunLib"), const_cast<char*>("PluginsScanExec"),
                       const_cast<char*>(m_out.c_str()), const_cast<char*>(m_vst.c_str()), const_cast<char*>("0")};
  const std::unique_ptr<System::CProcess> child(System::CProcess::Launch(KORVA_SCAN_TEST_RUNLIB, 5, arguments));
  ASSERT_NE(child, nullptr);
  const std::string inProgress = m_out + "/" + ScanCache::kInProgressFile;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  SScanInProgress progress;
  while (!ReadScanInProgress(inProgress.c_str(), progress) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(progress.IsSet()) << "the child reached the plug-in";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(child->IsRunning());
  child->Terminate();
  const bool left = child->Wait(8000);
  if (!left)
    child->Kill();
  EXPECT_TRUE(left) << "the child ignored SIGTERM";
  child->Wait(-1);
}

// A scan the user stops (a rescan, the program's end) while a plug-in is
// being inspected is no failure of that plug-in: stopped that way again and
// again, it would else be given up as if it had crashed the scanner.
TEST_F(PluginScanLauncherTest, AScanStoppedDuringAFileDoesNotCountAgainstIt)
{
  const std::string slow = CopyTestPlugin("Hang", m_vst);
  const std::string inProgress = m_out + "/" + ScanCache::kInProgressFile;
  for (int stop = 1; stop <= CPluginsScanner::kMaxTries; ++stop)
  {
    SCOPED_TRACE(stop);
    CPluginScanLauncher launcher;
    Configure(launcher, m_vst);
    launcher.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    SScanInProgress progress;
    // The stop before left the file named with no try: this child's try
    // shows it reached the plug-in.
    while (!(ReadScanInProgress(inProgress.c_str(), progress) && progress.tries > 0) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(progress.key, slow) << "the child reached the plug-in";
    ASSERT_EQ(progress.tries, 1);
    launcher.Stop();
    EXPECT_EQ(launcher.GetOutcome(), EPluginScanOutcome::kStopped);
    // Still named, for it is listed and must be opened again, with no try
    // counted.
    ASSERT_TRUE(ReadScanInProgress(inProgress.c_str(), progress));
    EXPECT_EQ(progress.tries, 0);
    EXPECT_EQ(m_log.Count("The plug-in scanner was stopped while inspecting " + slow), stop);
    // Each child meets the file as new, never as one to retry.
    EXPECT_NE(Log().find("Found New: " + slow), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Retrying "), std::string::npos) << Log();
  }
  const CScannedList listed = VSTList();
  ASSERT_NE(listed.Find(slow.c_str()), nullptr);
  EXPECT_FALSE(listed.Find(slow.c_str())->failed);
}

TEST_F(PluginScanLauncherTest, AChildItsUserCancelledInTheMiddleOfAFileIsNotStartedAgain)
{
  // A child that was cancelled while it inspected a file: the file stays
  // named with no try, for the next scan to open it afresh.
  std::filesystem::create_directories(m_out);
  const std::string inProgress = m_out + "/" + ScanCache::kInProgressFile;
  const SScanInProgress left{m_vst + "/a.so", "1 2", 0, ""};
  ASSERT_TRUE(WriteScanInProgress(inProgress.c_str(), left));
  const std::string child = m_folder.Join("cancelled-child.sh");
  std::ofstream(child) << "#!/bin/sh\nexit " << kPluginScanExitCancelled << "\n";
  ASSERT_EQ(::chmod(child.c_str(), 0755), 0);

  CPluginScanLauncher launcher;
  Configure(launcher, m_vst);
  launcher.SetProgram({child, "--RunLib"});
  EXPECT_EQ(RunToEnd(launcher), EPluginScanOutcome::kCancelled);
  EXPECT_EQ(launcher.GetLaunchCount(), 1);
  EXPECT_EQ(m_log.Count("The plug-in scanner ended"), 0);
  SScanInProgress progress;
  ASSERT_TRUE(ReadScanInProgress(inProgress.c_str(), progress));
  EXPECT_EQ(progress.key, left.key);
  EXPECT_EQ(progress.tries, 0);
}

TEST_F(PluginScanLauncherTest, TheChildIsToldTheWindowItsProgressWindowBelongsTo)
{
  const std::string told = m_folder.Join("owner.txt");
  const std::string child = m_folder.Join("owner-child.sh");
  std::ofstream(child) << "#!/bin/sh\nprintf '%s' \"$6\" >" << Testing::Quoted(told) << "\nexit "
                       << kPluginScanExitDone << "\n";
  ASSERT_EQ(::chmod(child.c_str(), 0755), 0);
  CPluginScanLauncher launcher;
  Configure(launcher, m_vst);
  launcher.SetProgram({child, "--RunLib"});
  launcher.SetOwnerWindow(0x2a00007);
  EXPECT_EQ(RunToEnd(launcher), EPluginScanOutcome::kDone);
  EXPECT_EQ(ReadWholeFile(told), std::to_string(0x2a00007));
}

TEST(PluginScanProgram, TheTestProgramItselfIsNotTheScanner)
{
  // This code lies in the test program, which is its own main executable:
  // the child is the program itself, told to run the entry.
  const SPluginScanProgram program = FindPluginScanProgram(nullptr);
  EXPECT_EQ(program.firstArgument, "--RunLib");
  EXPECT_EQ(std::filesystem::path(program.path).filename(), "KorvaPluginHostTests");
}

} // namespace Korva::Audio::PluginHost

namespace Korva::Audio::PluginHost {
TEST(RunLib, RunsTheScannerEntryAndRefusesUnknownOnes)
{
  Korva::Testing::CTestFolder folder;
  const std::string out = folder.Join("out");
  CPluginScanLauncher launcher;
  launcher.SetProgram({KORVA_RUNLIB, "--RunLib"});
  launcher.SetOutputFolder(out.c_str());
  launcher.Start();
  ASSERT_TRUE(launcher.Wait(60000));
  EXPECT_EQ(launcher.GetOutcome(), EPluginScanOutcome::kDone);
  const std::string log = ReadWholeFile(out + "/" + ScanCache::kLogFile);
  EXPECT_NE(log.find("Scanning Audio Units\n"), std::string::npos);
  EXPECT_NE(log.find("Scan Done\n"), std::string::npos);

  const std::string runLib = Testing::Quoted(KORVA_RUNLIB);
  EXPECT_EQ(WEXITSTATUS(std::system((runLib + " --RunLib NoSuchEntry 2>/dev/null").c_str())), 2);
  EXPECT_EQ(WEXITSTATUS(std::system((runLib + " 2>/dev/null").c_str())), 2);
}
} // namespace Korva::Audio::PluginHost

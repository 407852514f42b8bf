#include "Korva/Audio/PluginHost/Scanning/CPluginScanLauncher.h"

#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"
#include "Korva/Audio/PluginHost/Scanning/ScanEntryPoint.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Processes/CModuleInfo.h"
#include "Korva/System/Processes/CProcess.h"
#include "Korva/System/Processes/IProcessOwner.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/LockFile.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace Korva::Audio::PluginHost {
namespace {
constexpr const char* kHelperName = "RunLib";

// Why the scan folder cannot hold its lock file (made with its parents, as
// the scanner makes them), "" when it can.
std::string DescribeUnwritableFolder(const std::string& folder)
{
  if (!System::CreateFolderRecursive(folder.c_str()) && !System::IsFolder(folder.c_str()))
    return "its folder cannot be made";
  const std::string lock = folder + "/" + ScanCache::kLockFile;
  const int descriptor = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0)
    return std::strerror(errno);
  ::close(descriptor);
  return "";
}

std::string Normalized(const char* path)
{
  Core::CCharString text(path != nullptr ? path : "");
  System::NormalizePath(text);
  return text.GetString();
}

bool IsExecutableFile(const std::string& path)
{
  return !path.empty() && !System::IsFolder(path.c_str()) && ::access(path.c_str(), X_OK) == 0;
}

std::string FolderOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// What a child's end says about the scan.
enum class EChildEnd
{
  kFinished,
  kLocked,
  // Its user cancelled it, maybe in the middle of a file (still named).
  kCancelled,
  // Ended while inspecting a plug-in file (named in the in-progress file).
  kFailedOnPlugin,
  kFailed
};
} // namespace

SPluginScanProgram FindPluginScanProgram(const char* dataFolder)
{
  const std::string module = Normalized(System::CModuleInfo().GetPath());
  const std::string program = Normalized(System::CModuleInfo(nullptr).GetPath());
  if (!program.empty() && module == program)
    return {program, "--RunLib"};
  for (const std::string& candidate :
       {dataFolder != nullptr && *dataFolder != '\0' ? Normalized(dataFolder) + "/bin/" + kHelperName : std::string(),
        module.empty() ? std::string() : FolderOf(module) + "/" + kHelperName})
  {
    if (IsExecutableFile(candidate))
      return {candidate, "--RunLib"};
  }
  return {};
}

CPluginScanLauncher::CPluginScanLauncher() = default;

CPluginScanLauncher::~CPluginScanLauncher()
{
  Stop();
}

void CPluginScanLauncher::SetOutputFolder(const char* folder)
{
  m_outputFolder = Normalized(folder);
}

void CPluginScanLauncher::Start()
{
  Stop();
  m_relaunch.store(true);
  m_terminateChild.store(false);
  m_killChild.store(false);
  m_launches.store(0);
  m_outcome.store(EPluginScanOutcome::kRunning);
  m_finished.Reset();
  m_started = true;
  m_thread.Start(-1);
}

void CPluginScanLauncher::Stop()
{
  m_relaunch.store(false);
  m_terminateChild.store(true);
  if (!m_finished.Wait(1000))
  {
    m_killChild.store(true);
    m_finished.Wait(-1);
  }
  if (m_started)
  {
    m_thread.Join();
    m_started = false;
  }
}

bool CPluginScanLauncher::RunChild(int& exitCode, bool& bySignal, bool& onRequest)
{
  onRequest = false;
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g", m_timeLimitSeconds);
  const std::string owner = std::to_string(m_ownerWindow);
  char* arguments[] = {const_cast<char*>(m_program.firstArgument.c_str()), const_cast<char*>("PluginsScanExec"),
                       const_cast<char*>(m_outputFolder.c_str()), const_cast<char*>(m_vstPaths.c_str()), limit,
                       const_cast<char*>(owner.c_str())};
  const std::unique_ptr<System::CProcess> child(System::StartProcess(m_program.path.c_str(), 6, arguments));
  if (child == nullptr)
    return false;
  ++m_launches;
  // Stop may come at any time, also before the child started: the flags are
  // looked at until the child has ended.
  bool terminated = false;
  bool killed = false;
  while (!child->Wait(20))
  {
    if (m_terminateChild.load() && !terminated)
      terminated = child->Terminate();
    if (m_killChild.load() && !killed)
      killed = child->Kill();
  }
  child->GetExitCode(exitCode);
  bySignal = child->EndedBySignal();
  onRequest = terminated || killed;
  return true;
}

void CPluginScanLauncher::TakeBackStoppedTry() const
{
  // Under the folder's lock, as the children write it: a scanner that holds
  // it now is another one's, whose file in progress is its own.
  System::CLockFileHandle* lock = System::LockFile((m_outputFolder + "/" + ScanCache::kLockFile).c_str(), false);
  if (lock == nullptr)
    return;
  const std::string inProgressPath = m_outputFolder + "/" + ScanCache::kInProgressFile;
  SScanInProgress progress;
  if (ReadScanInProgress(inProgressPath.c_str(), progress) && progress.tries > 0)
  {
    --progress.tries;
    progress.reason.clear();
    (void)WriteScanInProgress(inProgressPath.c_str(), progress);
    Report(Core::IMessageLog::kInfo, "The plug-in scanner was stopped while inspecting " + progress.key +
                                         "; the next scan inspects it again");
  }
  System::UnlockFile(lock);
}

void CPluginScanLauncher::RunLauncher()
{
  EPluginScanOutcome outcome = EPluginScanOutcome::kStopped;
  SScanInProgress lastProgress;
  int failuresWithoutProgress = 0;
  const std::string inProgressPath = m_outputFolder + "/" + ScanCache::kInProgressFile;
  while (m_relaunch.load())
  {
    int exitCode = 0;
    bool bySignal = false;
    bool onRequest = false;
    if (!RunChild(exitCode, bySignal, onRequest))
    {
      Report(Core::IMessageLog::kError, "Error, could not start the plug-in scanner \"" + m_program.path + "\"" +
                                            (System::OwnsTheProcess() ? "" : std::string(": ") + System::kNoProgramsInAHost));
      outcome = EPluginScanOutcome::kLaunchFailed;
      break;
    }
    if (!m_relaunch.load())
    {
      // A child that left on its own after the request wound its scan down
      // and said so in its file; one ended by a signal could not.
      if (onRequest && bySignal)
        TakeBackStoppedTry();
      break;
    }
    SScanInProgress progress;
    ReadScanInProgress(inProgressPath.c_str(), progress);
    // A locked-out child touched nothing: what is in progress belongs to
    // the scanner that holds the lock. A child that ended with 0 in the
    // middle of a file was ended by the plug-in (exit() in its code), not
    // by a finished scan. A cancelled child left the file it was in
    // named on purpose, for the next scan to open afresh.
    const EChildEnd end = !bySignal && exitCode == kPluginScanExitLocked      ? EChildEnd::kLocked
                          : !bySignal && exitCode == kPluginScanExitCancelled ? EChildEnd::kCancelled
                          : progress.IsSet()                                  ? EChildEnd::kFailedOnPlugin
                          : !bySignal && exitCode == kPluginScanExitDone      ? EChildEnd::kFinished
                                                                              : EChildEnd::kFailed;
    if (end == EChildEnd::kCancelled)
    {
      outcome = EPluginScanOutcome::kCancelled;
      break;
    }
    if (end == EChildEnd::kFinished)
    {
      outcome = EPluginScanOutcome::kDone;
      break;
    }
    if (end == EChildEnd::kLocked)
    {
      // The child says "locked" also when it could not make the lock file:
      // a folder that cannot be written is not in use.
      const std::string unusable = DescribeUnwritableFolder(m_outputFolder);
      Report(Core::IMessageLog::kError,
             unusable.empty() ? "Error, the plug-ins were not scanned: another scanner is using " + m_outputFolder
                              : "Error, the plug-ins were not scanned: the scan folder " + m_outputFolder +
                                    " cannot be written (" + unusable + ")");
      outcome = EPluginScanOutcome::kLocked;
      break;
    }
    // A child that failed on a plug-in file it had not failed on before got
    // further than the last one.
    const bool progressed = end == EChildEnd::kFailedOnPlugin &&
                            (progress.key != lastProgress.key || progress.tries != lastProgress.tries);
    failuresWithoutProgress = progressed ? 0 : failuresWithoutProgress + 1;
    lastProgress = progress;
    Report(Core::IMessageLog::kWarning,
           "The plug-in scanner " + DescribeEnd(exitCode, bySignal) +
               (progress.IsSet() ? " while inspecting " + progress.key : std::string()) + "; starting it again");
    if (failuresWithoutProgress >= kMaxFailuresWithoutProgress)
    {
      Report(Core::IMessageLog::kError, "Error, the plug-in scanner failed " +
                                            std::to_string(failuresWithoutProgress) +
                                            " times without getting further; the scan is given up");
      outcome = EPluginScanOutcome::kGaveUp;
      break;
    }
  }
  // The formats learn what the children listed before anybody waiting for
  // the scan reads its records; a child that was never started, or was
  // locked out, listed nothing of its own.
  if (outcome != EPluginScanOutcome::kLaunchFailed && outcome != EPluginScanOutcome::kLocked &&
      m_launches.load() > 0)
    NotifyScanEnded(m_outputFolder.c_str());
  m_outcome.store(outcome);
  m_finished.Signal();
}

std::string CPluginScanLauncher::DescribeEnd(int exitCode, bool bySignal)
{
  if (!bySignal)
    return "ended with code " + std::to_string(exitCode);
  const char* name = ::sigabbrev_np(exitCode);
  return "was ended by signal " + std::to_string(exitCode) + (name != nullptr ? std::string(" (SIG") + name + ")" : "");
}

void CPluginScanLauncher::Report(int type, const std::string& text) const
{
  if (m_log != nullptr)
    m_log->AddMessage(type, text.c_str(), 0);
}

} // namespace Korva::Audio::PluginHost

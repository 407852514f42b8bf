#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Threads/CCommandThread.h"
#include "Korva/System/Locks/CEvent.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::Audio::PluginHost {

// How the last scan of a launcher ended.
enum class EPluginScanOutcome
{
  kIdle,
  kRunning,
  // A child finished the scan.
  kDone,
  // Stop ended it.
  kStopped,
  // The child's user cancelled it in its progress window.
  kCancelled,
  // The child program could not be started (or there is none).
  kLaunchFailed,
  // Another scanner holds the output folder.
  kLocked,
  // Children kept failing without getting any further.
  kGaveUp
};

// The program a scan is started in, and the first argument it is given:
// the running program itself with "--RunLib" when this code is the program's
// own (the standalone), else the "RunLib" helper.
struct SPluginScanProgram
{
  std::string path;
  std::string firstArgument;
};
// Where the scanner child is: the program itself when this code lies in it;
// otherwise "RunLib" in the "bin" folder of dataFolder, else "RunLib" beside
// the module holding this code. An empty path when there is none: the scan
// then does not run, for a plug-in that brings the scan down must not bring
// down the host with it.
SPluginScanProgram FindPluginScanProgram(const char* dataFolder);

// Runs the scan in a child process, starting it again while it fails: each
// child skips what the lists already hold, and one that ended while it was
// inspecting a plug-in file makes the next one retry that file and, after
// its last try, give it up (CPluginsScanner). A child that fails without a
// plug-in file in progress kMaxFailuresWithoutProgress times in a row ends
// the scan as given up. Failures go to the message log.
//
// Threads: Start, Stop and the destructor run on the owner's thread; the
// launcher thread runs the children and is the only one that touches them
// (a child process object is not safe from two threads): Stop asks it, through
// atomic flags, to end the child.
class CPluginScanLauncher
{
public:
  static constexpr int kMaxFailuresWithoutProgress = 3;

  CPluginScanLauncher();
  // Stops a running scan.
  ~CPluginScanLauncher();
  CPluginScanLauncher(const CPluginScanLauncher&) = delete;
  CPluginScanLauncher& operator=(const CPluginScanLauncher&) = delete;

  void SetProgram(const SPluginScanProgram& program) { m_program = program; }
  void SetOutputFolder(const char* folder);
  void SetVSTPaths(const char* paths) { m_vstPaths = paths != nullptr ? paths : ""; }
  // The time one plug-in file may take in the child; 0: no limit.
  void SetPluginTimeLimit(double seconds) { m_timeLimitSeconds = seconds; }
  // The window the child's progress window belongs to, by its platform
  // handle (an X window id; 0: none), so that the desktop keeps the
  // progress window above it as it keeps the program's own dialogs.
  void SetOwnerWindow(uintptr_t handle) { m_ownerWindow = handle; }
  // Where failures are reported (borrowed; may be null), from the launcher
  // thread: a log safe from that thread, which outlives the launcher. Set
  // while no scan runs.
  void SetMessageLog(Core::IMessageLog* log) { m_log = log; }

  // Stops a scan still running, then starts a new one; returns at once.
  void Start();
  // Ends the scan: the child is asked to end (SIGTERM), then killed after
  // 1000 ms; returns once the launcher thread ended.
  void Stop();
  // Waits up to timeoutMs (negative: no limit) for the scan to end.
  bool Wait(int timeoutMs) { return m_finished.Wait(timeoutMs); }
  EPluginScanOutcome GetOutcome() const { return m_outcome.load(); }
  // Children started by the last scan.
  int GetLaunchCount() const { return m_launches.load(); }

private:
  void RunLauncher();
  // Starts one child and waits for it; false when it could not be started.
  // The child's end: its exit code, or (bySignal) the signal that ended it;
  // onRequest when Stop had it terminated or killed.
  bool RunChild(int& exitCode, bool& bySignal, bool& onRequest);
  // A child ended by Stop in the middle of a plug-in file leaves the file
  // named in progress, its try counted: the next child would take that for
  // the plug-in's failure, and a few stops would give it up as a crash
  // does. The try is taken back; the file stays named, for it is listed
  // already and the next child must still open it.
  void TakeBackStoppedTry() const;
  // "ended with code 3", "was ended by signal 11 (SIGSEGV)".
  static std::string DescribeEnd(int exitCode, bool bySignal);
  void Report(int type, const std::string& text) const;

  SPluginScanProgram m_program;
  std::string m_outputFolder;
  std::string m_vstPaths;
  double m_timeLimitSeconds = 0;
  uintptr_t m_ownerWindow = 0;
  // Read by the launcher thread; written only while it does not run.
  Core::IMessageLog* m_log = nullptr;

  std::atomic<bool> m_relaunch{false};
  // Set by Stop: the launcher thread sends the child SIGTERM, then SIGKILL.
  std::atomic<bool> m_terminateChild{false};
  std::atomic<bool> m_killChild{false};
  std::atomic<EPluginScanOutcome> m_outcome{EPluginScanOutcome::kIdle};
  std::atomic<int> m_launches{0};
  Core::TCommand<CPluginScanLauncher> m_launch{this, &CPluginScanLauncher::RunLauncher};
  System::CCommandThread m_thread{&m_launch, System::CCommandThread::ECommand::kBorrowed,
                                  System::CCommandThread::EStart::kLater};
  bool m_started = false;
  System::CEvent m_finished{true};
};

} // namespace Korva::Audio::PluginHost

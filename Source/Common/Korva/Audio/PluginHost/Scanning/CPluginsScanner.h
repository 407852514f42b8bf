#pragma once

#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Korva::System {
class CCommandThread;
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::Audio::PluginHost {

// The names of the scan cache below its output folder.
namespace ScanCache {
inline constexpr const char* kLockFile = ".lock";
inline constexpr const char* kInProgressFile = "scan-in-progress.txt";
inline constexpr const char* kLogFile = "last-scan.log";
inline constexpr const char* kPluginsFolder = "Plugins";
// The scan list of the VST2 pass.
inline constexpr const char* kVSTListFile = "scanned-vst.txt";
// The scan list of the VST3 pass.
inline constexpr const char* kVST3ListFile = "scanned-vst3.txt";
} // namespace ScanCache

// How a scan ended.
enum class EPluginScanResult
{
  kNotRun,
  kDone,
  kCancelled,
  // Another scanner holds the output folder's lock (or it cannot be
  // created): nothing was scanned or written.
  kLocked
};

// Finds the installed plug-ins of every format and keeps the scan cache of an
// output folder: a record per plug-in (ScanRecords.h), a scan list per format
// (ScanLists.h) and the in-progress file, under an exclusive lock on ".lock".
//
// Built to survive plug-ins that bring its process down: every plug-in file
// is listed, and named in the in-progress file, before it is opened, so the
// next scanner process knows the culprit. It tries that file again, up to
// kMaxTries times in all, then lists it as failed and skips it until the
// file changes. Files whose signature has not changed are not opened again.
//
// Threads: Execute runs on a thread of its own (Start); plug-in files are
// opened, and their records written, on the invoker's thread (one plug-in per
// turn of it) or, without one, on the scan thread. The scan thread waits
// while the invoker's thread works, so the lists have one writer at a time.
// The running flag is atomic: Cancel may come from any thread, or from a
// signal handler (it is lock-free).
class CPluginsScanner : public Core::ICommand
{
public:
  // Tries of one plug-in file (each in a new process) before it is given up.
  static constexpr int kMaxTries = 3;

  CPluginsScanner();
  // Cancels and joins a running scan.
  ~CPluginsScanner() override;
  CPluginsScanner(const CPluginsScanner&) = delete;
  CPluginsScanner& operator=(const CPluginsScanner&) = delete;

  // The VST search folders, separated by ';' (empty: no VST pass).
  void SetVSTPaths(const char* paths) { m_vstPaths = paths != nullptr ? paths : ""; }
  void SetOutputFolder(const char* folder);
  // The format a pass drives; by default the registered one
  // (GetScanPluginFormat). Null: the pass finds nothing.
  void SetFormat(EScanFormat kind, const IScanPluginFormat* format);
  // The time one plug-in file may take to be opened and recorded before
  // onTimeOut runs (on a watchdog thread, with the file named in the
  // in-progress file and the log). The scanner child ends its process there;
  // 0 (the default) sets no limit.
  void SetPluginTimeLimit(double seconds, Core::ICommand* onTimeOut);

  // Starts the scan on its own thread; false when one is running already.
  // log is needed until the scan ends; done (may be null, not owned) runs
  // once when it ends: posted to the invoker, or on the scan thread.
  bool Start(Core::IMessageLog& log, System::IThreadInvoker* invoker, Core::ICommand* done);
  // Makes every pass stop at its next check. Safe from a signal handler.
  void Cancel() { m_running.store(false); }
  bool IsRunning() const { return m_running.load(); }
  // Waits for the scan thread; the scanner can then be started again.
  void Join();
  // The scan itself; runs on the scan thread.
  void Execute() override;
  // Valid once the scan ended (after Join or the done command).
  EPluginScanResult GetResult() const { return m_result.load(); }
  // The running flag, for a signal handler that cancels the scan.
  std::atomic<bool>& GetRunningFlag() { return m_running; }
  // The process is ending while a plug-in file is being inspected (a plug-in
  // called exit()): the in-progress file keeps why, so the next process logs
  // it instead of a crash. From any thread; does nothing between files.
  void NoteProcessEnding(const char* reason);
  // The process is ending for a reason of its own (its display was lost),
  // not the plug-in's: the file stays named with its try taken back, so
  // the next process opens it afresh instead of counting it as a crash.
  // From any thread; between files it keeps the scan from naming another.
  void NoteProcessEndingWithoutFault();

private:
  // The scan thread: lists the file (list) and names it in progress with
  // its try, then times it; false, doing nothing, once the process is
  // ending.
  bool BeginFile(const std::string& path, const std::string& signature, int tries, const std::function<void()>& list);
  // The scan thread: the file in progress, if any, is through, and the
  // in-progress record becomes progress; false, leaving the record as the
  // ending wrote it, once the process is ending.
  bool RecordProgress(const SScanInProgress& progress);
  class CPass;
  // Every message of the scan goes through here: the scan thread, the
  // invoker's thread and the watchdog all log, and the logs given to Start
  // need not be safe from several threads. Control characters become spaces.
  class CSerializedLog : public Core::IMessageLog
  {
  public:
    void SetTarget(Core::IMessageLog* log);
    void AddMessage(int type, const char* text, unsigned level) override;

  private:
    System::CCriticalSection m_lock;
    Core::IMessageLog* m_target KORVA_GUARDED_BY(m_lock) = nullptr;
  };

  void RunPasses();
  void StartWatchdog();
  void StopWatchdog();
  void WatchTime();

  System::IThreadInvoker* m_invoker = nullptr;
  CSerializedLog m_serializedLog;
  // m_serializedLog while a scan runs, else null.
  Core::IMessageLog* m_log = nullptr;
  Core::ICommand* m_doneCommand = nullptr;
  std::unique_ptr<System::CCommandThread> m_thread;
  std::atomic<bool> m_running{false};
  std::atomic<EPluginScanResult> m_result{EPluginScanResult::kNotRun};
  std::string m_vstPaths;
  std::string m_outputFolder;
  std::array<const IScanPluginFormat*, 3> m_formats;
  // Open while the scan holds the lock.
  CScanInProgressFile m_inProgress;

  // The watchdog of the time limit. The start time (monotonic nanoseconds)
  // of the file being inspected, 0 between files.
  double m_timeLimitSeconds = 0;
  Core::ICommand* m_onTimeOut = nullptr;
  std::atomic<long long> m_fileStarted{0};
  std::atomic<bool> m_watching{false};
  std::thread m_watchdog;
  System::CCriticalSection m_currentLock;
  // The file being inspected and its in-progress record, for the watchdog.
  std::string m_currentFile KORVA_GUARDED_BY(m_currentLock);
  std::string m_currentSignature KORVA_GUARDED_BY(m_currentLock);
  int m_currentTries KORVA_GUARDED_BY(m_currentLock) = 0;
  // A process ending without a fault has written the in-progress record
  // for the last time: the scan names no other file.
  bool m_ending KORVA_GUARDED_BY(m_currentLock) = false;

  friend class CPass;
};

} // namespace Korva::Audio::PluginHost

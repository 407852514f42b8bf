#include "Korva/Audio/PluginHost/Scanning/ScanEntryPoint.h"

#include "Korva/Audio/PluginHost/Scanning/CPluginsScannerInteractive.h"
#include "Korva/Audio/PluginHost/Scanning/NamedEntryPoints.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Named so that every program that links the hosting core links the
// registration below (see the link option of the layer).
extern "C" const bool korva_plugins_scan_exec_registered;
extern "C" const bool korva_plugins_scan_exec_registered =
    Korva::Audio::PluginHost::RegisterNamedEntryPoint("PluginsScanExec", &Korva::Audio::PluginHost::PluginsScanExec);

namespace Korva::Audio::PluginHost {
namespace {
static_assert(std::atomic<bool>::is_always_lock_free, "the SIGTERM handler stores into the running flag");

// The running flag of the scan in progress, for the SIGTERM handler.
std::atomic<std::atomic<bool>*> g_runningFlag{nullptr};
// Whether the scan in progress was cancelled by SIGTERM (the launcher's
// stop) rather than by its user.
std::atomic<bool> g_terminated{false};

// How long a scan asked to end may take to wind down before the child
// leaves whatever holds it (a plug-in that never returns, a blocking call).
constexpr unsigned kSecondsToLeaveAfterTerminate = 2;

// Cancels the scan, which ends at its next check; should anything hold the
// scan meanwhile, the alarm (its default action, set again here) ends the
// child, and so does a second SIGTERM (the handler was installed to be
// reset). Only async-signal-safe calls.
void CancelOnTerminate(int)
{
  g_terminated.store(true);
  if (std::atomic<bool>* running = g_runningFlag.load())
    running->store(false);
  struct sigaction leave = {};
  leave.sa_handler = SIG_DFL;
  sigemptyset(&leave.sa_mask);
  ::sigaction(SIGALRM, &leave, nullptr);
  ::alarm(kSecondsToLeaveAfterTerminate);
}

// The scanner of the scan in progress, for the handler of the process's end.
std::atomic<CPluginsScanner*> g_scanner{nullptr};

// A plug-in that calls exit() (or quick_exit()) ends the child as a finished
// scan would; the in-progress file then says so rather than leaving the next
// child to take it for a crash.
void NoteExitDuringScan()
{
  if (CPluginsScanner* scanner = g_scanner.load())
    scanner->NoteProcessEnding("called exit()");
}

void WatchForExitDuringScan()
{
  static const bool registered = std::atexit(&NoteExitDuringScan) == 0 && std::at_quick_exit(&NoteExitDuringScan) == 0;
  (void)registered;
}

// Ends the child: a plug-in that does not answer holds its threads, so
// nothing short of ending the process frees them.
class CEndProcessOnTimeOut : public Core::ICommand
{
public:
  void Execute() override { ::_exit(kPluginScanExitTimedOut); }
};

std::string JoinOutputPath(const char* folder, const char* name)
{
  return std::string(folder) + "/" + name;
}

// Set once by the program's entry before any scan, read by the scan.
std::atomic<PluginScanProgressDialogFactory> g_dialogFactory{nullptr};

std::unique_ptr<IPluginScanProgressDialog> MakeProgressDialog()
{
  const PluginScanProgressDialogFactory factory = g_dialogFactory.load();
  return factory != nullptr ? factory() : nullptr;
}

// A stop asked for by SIGTERM ends as a finished scan, as it always has: the
// launcher that sent it knows why the child ended.
int ToExitCode(EPluginScanResult result, bool terminated)
{
  if (result == EPluginScanResult::kLocked)
    return kPluginScanExitLocked;
  if (result == EPluginScanResult::kCancelled && !terminated)
    return kPluginScanExitCancelled;
  return kPluginScanExitDone;
}
} // namespace

int PluginsScanExec(int argc, char** argv)
{
  if (argc > 2 && argv != nullptr && argv[1] != nullptr && std::strcmp(argv[1], "PluginsScanExec") == 0)
    return RunPluginsScan(argc, argv);
  return kPluginScanExitDone;
}

void NoteScanChildEndingWithoutFault()
{
  if (CPluginsScanner* scanner = g_scanner.load())
    scanner->NoteProcessEndingWithoutFault();
}

void SetPluginScanProgressDialogFactory(PluginScanProgressDialogFactory factory)
{
  g_dialogFactory.store(factory);
}

int RunPluginsScan(int argc, char** argv)
{
  if (argc <= 2 || argv == nullptr || argv[2] == nullptr)
    return kPluginScanExitDone;
  // Declared before the scanner, which borrows it.
  const std::unique_ptr<IPluginScanProgressDialog> dialog = MakeProgressDialog();
  CInteractivePluginsScanner scanner(dialog.get());
  scanner.SetOutputFolder(argv[2]);
  if (argc > 3)
    scanner.SetVSTPaths(argv[3]);
  CEndProcessOnTimeOut endProcess;
  if (argc > 4 && argv[4] != nullptr)
    scanner.GetScanner().SetPluginTimeLimit(std::atof(argv[4]), &endProcess);
  // A child started again after its predecessor died on a plug-in carries on
  // that scan, and its log: the messages that say why a plug-in was given up
  // may come from any of them.
  SScanInProgress earlier;
  const bool carriesOn = ReadScanInProgress(JoinOutputPath(argv[2], ScanCache::kInProgressFile).c_str(), earlier);
  scanner.SetLogFile(JoinOutputPath(argv[2], ScanCache::kLogFile).c_str(), carriesOn);

  g_terminated.store(false);
  g_runningFlag.store(&scanner.GetScanner().GetRunningFlag());
  g_scanner.store(&scanner.GetScanner());
  WatchForExitDuringScan();
  struct sigaction cancel = {};
  cancel.sa_handler = &CancelOnTerminate;
  cancel.sa_flags = SA_RESETHAND;
  sigemptyset(&cancel.sa_mask);
  struct sigaction previous = {};
  ::sigaction(SIGTERM, &cancel, &previous);
  // The launcher's window, which the progress window belongs to.
  const uintptr_t owner = argc > 5 && argv[5] != nullptr ? std::strtoull(argv[5], nullptr, 10) : 0;
  const EPluginScanResult result = scanner.Run(reinterpret_cast<void*>(owner));
  ::sigaction(SIGTERM, &previous, nullptr);
  g_scanner.store(nullptr);
  g_runningFlag.store(nullptr);
  return ToExitCode(result, g_terminated.load());
}

} // namespace Korva::Audio::PluginHost

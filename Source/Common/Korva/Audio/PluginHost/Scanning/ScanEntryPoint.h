#pragma once

#include <memory>

namespace Korva::Audio::PluginHost {
class IPluginScanProgressDialog;

// The exit codes of the scanner child. Any other code than kDone, and a
// child that still had a plug-in file in progress when it ended, counts as a
// failure that the launcher starts it again for.
enum EPluginScanExit : int
{
  kPluginScanExitDone = 0,
  // Another scanner holds the output folder: nothing was scanned.
  kPluginScanExitLocked = 75,
  // The user cancelled the scan in its progress window: the lists are left
  // as a cancel leaves them, a file it was inspecting named for the next
  // scan, and the launcher does not start the child again.
  kPluginScanExitCancelled = 76,
  // A plug-in file took longer than the time limit; the child ended itself.
  kPluginScanExitTimedOut = 124
};

// The scanner child's entry, registered as the named entry point
// "PluginsScanExec": argv[1] "PluginsScanExec", argv[2] the output folder,
// argv[3] the VST search folders (optional), argv[4] the time limit of one
// plug-in file in seconds (optional; 0 or absent: none). Scans with the
// progress front-end, writing "last-scan.log" in the output folder (added
// to when an earlier child died on a plug-in file, so the log of a scan holds
// every child's reasons). Gives
// kPluginScanExitDone (also for wrong arguments, which scan nothing),
// kPluginScanExitLocked, kPluginScanExitCancelled, or ends the process with
// kPluginScanExitTimedOut. SIGTERM cancels the scan, so the lists are left as
// a cancel leaves them, and the child gives kPluginScanExitDone.
int PluginsScanExec(int argc, char** argv);
// The scan of PluginsScanExec, in this process.
int RunPluginsScan(int argc, char** argv);

// The scanner child is ending through no fault of the plug-in it inspects
// (its progress window's display was lost): that file is not counted
// against it. For the handler that ends the process.
void NoteScanChildEndingWithoutFault();

// Makes the progress window of the scanner child; null when there is none to
// show (no display), and the scan then runs headless. A program whose GUI
// layer sits above this one sets it at its entry, before any scan starts;
// without one every scan is headless.
using PluginScanProgressDialogFactory = std::unique_ptr<IPluginScanProgressDialog> (*)();
void SetPluginScanProgressDialogFactory(PluginScanProgressDialogFactory factory);

} // namespace Korva::Audio::PluginHost

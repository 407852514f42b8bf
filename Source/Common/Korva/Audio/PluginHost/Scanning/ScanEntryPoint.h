#pragma once

namespace Korva::Audio::PluginHost {

// The exit codes of the scanner child. Any other code than kDone, and a
// child that still had a plug-in file in progress when it ended, counts as a
// failure that the launcher starts it again for.
enum EPluginScanExit : int
{
  kPluginScanExitDone = 0,
  // Another scanner holds the output folder: nothing was scanned.
  kPluginScanExitLocked = 75,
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
// kPluginScanExitLocked, or ends the process with kPluginScanExitTimedOut.
// SIGTERM cancels the scan, so the lists are left as a cancel leaves them.
int PluginsScanExec(int argc, char** argv);
// The scan of PluginsScanExec, in this process.
int RunPluginsScan(int argc, char** argv);

} // namespace Korva::Audio::PluginHost

#pragma once

#include "Korva/CoreUtilities/CMemMessageLog.h"

namespace Korva::AppEngine {
// The skin widget's log. What a load reports is kept for the load's report.
// What the skin reports while it runs (a script stopped by its time limit,
// a page a command could not open) comes after that report and before the
// next load, which drops it: its errors and warnings also go to the
// process's log (System::AddThreadLogMessage; the standalone's session
// log), a bounded number for each load, so that a script failing on every
// tick of a timer cannot fill the disk. GUI thread.
class CRunningSkinLog : public CoreUtilities::CMemMessageLog
{
public:
  // What one run of a skin hands on at most; one more line says that the
  // rest is not.
  static constexpr int kMaxForwarded = 50;

  void AddMessage(int type, const char* text, unsigned level) override;
  // Off while a skin loads; on when its report is made, for the skin that
  // runs from then on.
  void SetRunning(bool running);
  // A load that logged errors (else warnings, which its report may not
  // show): the first, and how many came after it, go to the process's log
  // as one line, since the load's report is an alert that is gone once
  // answered. path names the skin ("" for a text).
  void ForwardLoadProblems(const char* path) const;

private:
  bool m_running = true;
  int m_forwarded = 0;
};
} // namespace Korva::AppEngine

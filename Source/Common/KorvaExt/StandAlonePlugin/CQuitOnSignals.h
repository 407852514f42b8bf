#pragma once

#include <csignal>
#include <thread>

namespace KorvaExt::StandAlonePlugin {
// While it lives, SIGTERM, SIGINT and SIGHUP end the main loop as the menu's
// Quit does, so the program's quit sequence (the setup saved, the engine
// stopped) runs instead of the process dying. The signals are blocked in the
// calling thread (and every thread it starts afterwards) and taken by a
// watcher thread with sigwait, so no handler runs inside a signal. Make it
// on the main thread before any other thread starts.
class CQuitOnSignals
{
public:
  CQuitOnSignals();
  ~CQuitOnSignals();
  CQuitOnSignals(const CQuitOnSignals&) = delete;
  CQuitOnSignals& operator=(const CQuitOnSignals&) = delete;

private:
  sigset_t m_signals;
  sigset_t m_previousMask;
  std::thread m_watcher;
};
} // namespace KorvaExt::StandAlonePlugin

#include "KorvaExt/StandAlonePlugin/CQuitOnSignals.h"

#include <pthread.h>

#include <ctime>

#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

namespace KorvaExt::StandAlonePlugin {
namespace {
// SIGUSR2 from the destructor only wakes the watcher to leave.
constexpr int kLeaveSignal = SIGUSR2;
} // namespace

CQuitOnSignals::CQuitOnSignals()
{
  sigemptyset(&m_signals);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, kLeaveSignal})
    sigaddset(&m_signals, signal);
  pthread_sigmask(SIG_BLOCK, &m_signals, &m_previousMask);
  m_watcher = std::thread([signals = m_signals] {
    bool quitting = false;
    for (;;)
    {
      // Once asked to quit, Stop is repeated: it ends only the innermost
      // loop, and a modal box (or a signal before the loop runs) would
      // otherwise keep the program alive.
      const timespec again{0, 50'000'000};
      const int received = quitting ? sigtimedwait(&signals, nullptr, &again) : sigwaitinfo(&signals, nullptr);
      if (received == kLeaveSignal)
        return;
      if (received > 0)
        quitting = true;
      if (quitting)
        Korva::Platform::NativeGUI::CRunLoop::GetMain().Stop();
    }
  });
}

CQuitOnSignals::~CQuitOnSignals()
{
  pthread_kill(m_watcher.native_handle(), kLeaveSignal);
  m_watcher.join();
  pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}
} // namespace KorvaExt::StandAlonePlugin

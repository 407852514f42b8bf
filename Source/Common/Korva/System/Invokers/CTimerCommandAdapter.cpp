/*
 * Keeps one timer command of its own registered with the provider; its ticks consume the pending
 * flag that requests set, and a new refresh time swaps in a fresh timer command.
 */
#include "Korva/System/Invokers/CTimerCommandAdapter.h"

namespace Korva::System {

CTimerCommandAdapter::CTimerCommandAdapter(ITimerProvider* timers, Core::ICommand* command, bool owned)
    : m_timers(timers),
      m_command(command, owned ? Core::TOwnership<Core::ICommand>::Owned : Core::TOwnership<Core::ICommand>::Borrowed)
{
  AddTimerCommand(m_refreshTime);
}

CTimerCommandAdapter::~CTimerCommandAdapter()
{
  // The provider deletes the timer command; a run in progress on a message
  // loop finishes first.
  if (m_timers != nullptr)
    m_timers->RemoveTimer(m_timerCommand, true);
  else
    delete m_timerCommand;
}

void CTimerCommandAdapter::AddTimerCommand(int ms)
{
  m_timerCommand = new Core::TCommand<CTimerCommandAdapter>(this, &CTimerCommandAdapter::OnTimer);
  if (m_timers != nullptr)
    m_timers->AddTimer(ms, m_timerCommand);
}

void CTimerCommandAdapter::SetRefreshTime(int ms)
{
  if (m_timers != nullptr)
    m_timers->RemoveTimer(m_timerCommand, true);
  else
    delete m_timerCommand;
  AddTimerCommand(ms);
  m_refreshTime = ms;
}

void CTimerCommandAdapter::OnTimer()
{
  if (!m_enabled.load())
    return;
  // The exchange clears the flag before the command runs, so a request made during the run is
  // kept: three requests before a tick give one run, and a fourth during it gives another.
  if (m_pending.exchange(false) && m_command.Get() != nullptr)
    m_command->Execute();
}

} // namespace Korva::System

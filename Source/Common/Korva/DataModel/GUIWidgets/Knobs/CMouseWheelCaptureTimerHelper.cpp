/*
 * Runs the one-shot timer behind a burst of wheel steps: Restart replaces the pending command, and
 * OnTimer ends the capture.
 */
#include "Korva/DataModel/GUIWidgets/Knobs/CMouseWheelCaptureTimerHelper.h"

namespace Korva::DataModel::GUIWidgets {
void CMouseWheelCaptureTimerHelper::Cancel()
{
  CTimerCommand* pending = m_pending;
  if (pending == nullptr)
    return;
  // Cleared before the removal, so that m_pending never points at a deleted command.
  m_pending = nullptr;
  if (m_timers != nullptr)
    m_timers->RemoveTimer(pending, true);
  else
    delete pending;
}

void CMouseWheelCaptureTimerHelper::Restart(int delayMs)
{
  Cancel();
  if (m_timers == nullptr || delayMs <= 0)
    return;
  m_pending = new CTimerCommand(this, &CMouseWheelCaptureTimerHelper::OnTimer);
  m_timers->AddTimer(delayMs, m_pending);
}

void CMouseWheelCaptureTimerHelper::OnTimer()
{
  // With nothing pending there is no burst to end, as when the destructor calls.
  if (m_pending == nullptr)
    return;
  // The command running now is deleted here; it touches nothing after
  // calling us.
  Cancel();
  m_capture.EndCapture();
}
} // namespace Korva::DataModel::GUIWidgets

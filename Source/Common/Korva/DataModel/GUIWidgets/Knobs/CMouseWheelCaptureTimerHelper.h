#pragma once

#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::DataModel::GUIWidgets {
// Ends a burst of wheel steps as one gesture: every step restarts a one-shot
// timer, and the capture ends when the delay passes without a step. Without
// a timer provider nothing is ever pending, so each step is a gesture of its
// own. Runs on the GUI thread; the provider's timers run there too.
class CMouseWheelCaptureTimerHelper
{
public:
  // The provider (may be null) and the capture must outlive the helper.
  CMouseWheelCaptureTimerHelper(System::ITimerProvider* timers, Core::ICapture& capture)
      : m_timers(timers), m_capture(capture)
  {
  }
  CMouseWheelCaptureTimerHelper(const CMouseWheelCaptureTimerHelper&) = delete;
  CMouseWheelCaptureTimerHelper& operator=(const CMouseWheelCaptureTimerHelper&) = delete;
  // A pending burst ends with its owner.
  ~CMouseWheelCaptureTimerHelper() { OnTimer(); }

  bool HasTimerProvider() const { return m_timers != nullptr; }
  bool IsPending() const { return m_pending != nullptr; }
  // Drops the pending timer and leaves the capture open (a press or reset
  // takes the gesture over).
  void Cancel();
  // Cancels, then with a delay above 0 starts a new one-shot timer.
  void Restart(int delayMs);
  // The timer fired: the burst is over.
  void OnTimer();

private:
  using CTimerCommand = Core::TCommand<CMouseWheelCaptureTimerHelper>;

  System::ITimerProvider* m_timers;
  Core::ICapture& m_capture;
  // Owned; registered with the provider while not null.
  CTimerCommand* m_pending = nullptr;
};
} // namespace Korva::DataModel::GUIWidgets

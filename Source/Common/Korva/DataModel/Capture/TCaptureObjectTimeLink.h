#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/TBaseCaptureObjectLink.h"
#include "Korva/System/Clocks/CPreciseCPUWatch.h"
#include "Korva/System/Invokers/ITimerProvider.h"

namespace Korva::DataModel {
// A link that glides its destination towards the source's value over a
// duration instead of copying at once, one step per timer tick (the steps
// run on the timer provider's thread). The fraction of the glide is measured
// on a clock (the system's monotonic one unless the owner sets another).
// A source gesture that ends during a glide keeps the destination's gesture
// open until the glide ends.
template <class ISrc, class IDst>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<ISrc, IDst>, public virtual Core::IRefreshTime
{
  using Base = TBaseCaptureObjectLink<ISrc, IDst>;

public:
  using Clock = std::function<uint64_t()>;
  static constexpr double kDefaultDurationMs = 250.0;
  static constexpr int kDefaultRefreshMs = 50;
  // A shorter period would keep the timer thread spinning.
  static constexpr int kMinRefreshMs = 1;

  TCaptureObjectTimeLink(System::ITimerProvider* timers, ISrc* source, IDst* destination)
      : Base(source, destination), m_timers(timers)
  {
    SetRefreshTime(kDefaultRefreshMs);
  }
  ~TCaptureObjectTimeLink() override
  {
    if (m_timers != nullptr && m_refreshTime > 0)
      m_timers->RemoveTimer(&m_stepCommand, /*deleteIt=*/false);
  }

  // Periods below kMinRefreshMs are raised to it.
  void SetRefreshTime(int ms) override
  {
    ms = std::max(ms, kMinRefreshMs);
    if (ms == m_refreshTime)
      return;
    if (m_timers != nullptr && m_refreshTime > 0)
      m_timers->RemoveTimer(&m_stepCommand, /*deleteIt=*/false);
    m_refreshTime = ms;
    if (m_timers != nullptr)
      m_timers->AddTimer(ms, &m_stepCommand);
  }
  int GetRefreshTime() override { return m_refreshTime; }

  // A duration below 1 ms makes a running glide jump to its end.
  virtual void SetDuration(double ms)
  {
    if (ms == m_duration)
      return;
    const double old = m_duration;
    m_duration = ms;
    if (ms < 1.0 && old > 0.0 && !this->IsPaused())
      Step();
  }
  double GetDuration() const { return m_duration; }

  void SetClock(Clock clock) { m_clock = std::move(clock); }
  bool IsInTransition() const { return m_active; }
  bool IsInStep() const { return m_inStep; }

  // The timer's tick.
  void Step()
  {
    if (!m_active)
      return;
    const uint64_t now = m_watch.IsRunning() ? Now() : m_watch.GetStopTime();
    double fraction = 1.0;
    if (m_duration > 0.0)
    {
      const double elapsed = static_cast<double>(now - m_watch.GetStartTime()) * m_watch.GetTimebaseNumerator();
      fraction = elapsed / (m_duration * m_watch.GetTimebaseDenominator() * 1000000.0);
      fraction = std::max(std::min(fraction, 1.0), 0.0);
    }
    const bool last = fraction == 1.0;
    if (last)
      m_active = false;
    m_inStep = true;
    const bool continuing = ApplyProgress(fraction);
    m_inStep = false;
    // A last step that could not reach the target (a clipping destination)
    // ends the glide all the same, and with it a gesture left pending.
    if ((continuing && !last) || (last && m_active))
      return;
    m_active = false;
    EndPendingCapture();
  }

protected:
  // Begins a glide from the destination's value to the source's; false when
  // there is nothing to move.
  virtual bool StartTransition() = 0;
  // Moves the destination to fraction of the glide; true while the glide
  // has not reached its target.
  virtual bool ApplyProgress(double fraction) = 0;

  void UpdateDestination() override
  {
    m_watch.StartAt(Now());
    m_active = StartTransition();
    if (!m_active)
      EndPendingCapture();
    if (m_duration <= 0.0)
      Step();
  }

  void OnSourceBeginCapture() override
  {
    if (this->IsFollowingCapture() || !this->IsActive() || this->GetDestination() == nullptr)
      return;
    this->SetFollowingCapture(true);
    if (this->IsRelayingCaptures())
      this->BeginDestinationCapture();
    m_endCapturePending = false;
  }

  void OnSourceEndCapture() override
  {
    if (m_active && this->IsActive() && this->GetDestination() != nullptr)
    {
      m_endCapturePending = true;
      return;
    }
    Base::OnSourceEndCapture();
  }

  void OnDisabled() override { m_endCapturePending = false; }

private:
  uint64_t Now() const { return m_clock ? m_clock() : System::CPreciseCPUWatch::GetCurrentTime(); }

  void EndPendingCapture()
  {
    if (!m_endCapturePending)
      return;
    this->SetFollowingCapture(false);
    this->EndDestinationCapture();
    m_endCapturePending = false;
  }

  System::CPreciseCPUWatch m_watch;
  bool m_active = false;
  bool m_inStep = false;
  bool m_endCapturePending = false;
  System::ITimerProvider* m_timers;
  double m_duration = kDefaultDurationMs;
  int m_refreshTime = 0;
  Core::TCommand<TCaptureObjectTimeLink> m_stepCommand{this, &TCaptureObjectTimeLink::Step};
  Clock m_clock;
};
} // namespace Korva::DataModel

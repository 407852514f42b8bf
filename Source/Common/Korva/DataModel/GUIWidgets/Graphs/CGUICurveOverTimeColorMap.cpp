/*
 * Drives the recording of a curve's history with a repeating timer. The constructor registers a
 * tick command with the timer provider, each tick on the widget's own thread is passed to the
 * drawer, and the destructor removes the timer again.
 */
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveOverTimeColorMap.h"

#include <chrono>

namespace Korva::DataModel::GUIWidgets {
namespace {
class CMonotonicClock : public System::ITimeProvider
{
public:
  double GetTime() const override
  {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};
} // namespace

class CGUICurveOverTimeColorMap::CTick : public Core::ICommand
{
public:
  explicit CTick(CGUICurveOverTimeColorMap& map) : m_map(map) {}
  void Execute() override { m_map.OnTick(); }

private:
  CGUICurveOverTimeColorMap& m_map;
};

CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(IConstCaptureCurve* curve, System::ITimerProvider* timers,
                                                     const System::ITimeProvider* clock)
    : m_ownClock(clock == nullptr ? std::make_unique<CMonotonicClock>() : nullptr), m_viewer(curve),
      m_drawer(m_viewer, clock != nullptr ? *clock : *m_ownClock), m_timers(timers)
{
  SetMouseSensitive(false);
  ConnectGraphics();
  SetTimerPeriod(kTickPeriodMs);
}

CGUICurveOverTimeColorMap::~CGUICurveOverTimeColorMap()
{
  // Goes first, because the tick refers to this widget and its drawer.
  if (m_timers != nullptr && m_tick != nullptr)
    m_timers->RemoveTimer(m_tick, true);
  DisconnectGraphics();
}

void CGUICurveOverTimeColorMap::SetTimerPeriod(int periodMs)
{
  // The period starts at 0, so the constructor's call gets through and registers the first tick.
  if (m_timers == nullptr || periodMs == m_period)
    return;
  if (m_tick != nullptr)
    m_timers->RemoveTimer(m_tick, true);
  m_tick = new CTick(*this);
  m_timers->AddTimer(periodMs, m_tick);
  m_period = periodMs;
}

void CGUICurveOverTimeColorMap::OnTick()
{
  if (std::this_thread::get_id() != m_owner)
  {
    // A plain count that orders no other data, so relaxed access is enough.
    m_foreignTicks.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  m_drawer.Tick();
}
} // namespace Korva::DataModel::GUIWidgets

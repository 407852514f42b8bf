#include "Korva/GUI/Native/CNativeTimerProvider.h"

#include "Korva/Core/Events/ICommand.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <algorithm>

namespace Korva::GUI {
using Platform::NativeGUI::CRunLoop;

CNativeTimerProvider::CNativeTimerProvider(CRunLoop* loop) : m_loop(loop)
{
  m_timers.max_load_factor(1.0f);
}

CNativeTimerProvider::~CNativeTimerProvider()
{
  for (auto& [command, timer] : m_timers)
    Unschedule(timer);
}

void CNativeTimerProvider::Schedule(Core::ICommand* command, STimer& timer)
{
  if (m_loop == nullptr || timer.spent)
    return;
  timer.loopTimer = m_loop->AddTimer([command] { command->Execute(); }, timer.fireAtMs, timer.intervalMs,
                                     Platform::NativeGUI::kRunLoopCommonModes);
}

// Keeps the time of the next firing, so that a timer moved to another loop
// (or detached and attached again) fires when it was due.
void CNativeTimerProvider::Unschedule(STimer& timer)
{
  if (m_loop == nullptr || timer.loopTimer == 0)
    return;
  double fireAt = 0;
  if (m_loop->GetTimerFireTime(timer.loopTimer, fireAt))
    timer.fireAtMs = fireAt;
  else
    timer.spent = true;
  m_loop->RemoveTimer(timer.loopTimer);
  timer.loopTimer = 0;
}

void CNativeTimerProvider::AddTimer(int periodMs, Core::ICommand* command)
{
  if (command == nullptr)
    return;
  RemoveTimer(command, false);
  const double interval = std::max(periodMs, 0);
  STimer& timer = m_timers[command];
  timer.intervalMs = interval;
  timer.fireAtMs = CRunLoop::NowMs() + interval;
  Schedule(command, timer);
}

void CNativeTimerProvider::RemoveTimer(Core::ICommand* command, bool deleteIt)
{
  if (const auto found = m_timers.find(command); found != m_timers.end())
  {
    Unschedule(found->second);
    m_timers.erase(found);
  }
  if (deleteIt)
    delete command;
}

void CNativeTimerProvider::SetRunLoop(CRunLoop* loop)
{
  if (loop == m_loop)
    return;
  for (auto& [command, timer] : m_timers)
    Unschedule(timer);
  m_loop = loop;
  for (auto& [command, timer] : m_timers)
    Schedule(command, timer);
}

} // namespace Korva::GUI

#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Threads/CMessageLoopThread.h"
#include "Korva/System/Invokers/ITimerProvider.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace Korva::DataModel::Testing {
// Timers whose ticks the test gives by hand, on the thread that calls Tick.
class CManualTimers : public virtual System::ITimerProvider
{
public:
  void AddTimer(int periodMs, Core::ICommand* command) override { m_timers[command] = periodMs; }
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    m_timers.erase(command);
    if (deleteIt)
      delete command;
  }
  void Tick(int times = 1)
  {
    for (int i = 0; i < times; ++i)
      for (auto& [command, period] : std::map<Core::ICommand*, int>(m_timers))
        if (m_timers.count(command) != 0)
          command->Execute();
  }
  int Count() const { return static_cast<int>(m_timers.size()); }
  // The period of the only timer, or −1.
  int OnlyPeriod() const { return m_timers.size() == 1 ? m_timers.begin()->second : -1; }

private:
  std::map<Core::ICommand*, int> m_timers;
};

// Counts notifications from any thread and remembers the last thread.
class CThreadCounter : public virtual Core::ICommand
{
public:
  explicit CThreadCounter(Core::IEventProvider& event, std::function<void()> action = nullptr)
      : m_event(event), m_action(std::move(action))
  {
    m_event.AddListener(*this);
  }
  CThreadCounter(const CThreadCounter&) = delete;
  CThreadCounter& operator=(const CThreadCounter&) = delete;
  ~CThreadCounter() override { m_event.RemoveListener(this); }

  void Execute() override
  {
    {
      const std::lock_guard<std::mutex> guard(m_mutex);
      m_thread = std::this_thread::get_id();
    }
    m_count.fetch_add(1);
    if (m_action)
      m_action();
  }
  int Count() const { return m_count.load(); }
  int Take() { return m_count.exchange(0); }
  std::thread::id Thread() const
  {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_thread;
  }

private:
  Core::IEventProvider& m_event;
  std::function<void()> m_action;
  std::atomic<int> m_count{0};
  mutable std::mutex m_mutex;
  std::thread::id m_thread;
};

// Runs a function on the invoker's thread and waits for it.
inline void RunOn(System::IThreadInvoker& invoker, std::function<void()> function)
{
  struct CRun : public virtual Core::ICommand
  {
    std::function<void()> body;
    void Execute() override { body(); }
  } run;
  run.body = std::move(function);
  (void)invoker.InvokeAndWait(run, false);
}

// Waits until everything posted to the invoker before this call has run
// (waiting on a posted command keeps the queue order; InvokeAndWait would
// jump the queue).
inline void Drain(System::IThreadInvoker& invoker)
{
  struct CSignal : public virtual Core::ICommand
  {
    std::atomic<bool>* flag = nullptr;
    void Execute() override { flag->store(true); }
  };
  std::atomic<bool> ran{false};
  auto* signal = new CSignal;
  signal->flag = &ran;
  (void)invoker.InvokeAsync(signal, true);
  while (!ran.load())
    std::this_thread::yield();
}
// An invoker standing for the thread that built it, running everything at once.
class CThisThreadInvoker : public virtual System::IThreadInvoker
{
public:
  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override
  {
    command.Execute();
    if (deleteAfter)
      delete &command;
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override { return InvokeAndWait(*command, deleteAfter); }
  bool IsCurrentThread() override { return std::this_thread::get_id() == m_thread; }

private:
  std::thread::id m_thread = std::this_thread::get_id();
};

// Holds a loop thread busy until released, so that posts pile up behind it.
class CLoopBlocker : public virtual Core::ICommand
{
public:
  explicit CLoopBlocker(System::IThreadInvoker& loop) { (void)loop.InvokeAsync(this, false); }
  void Execute() override
  {
    m_started.store(true);
    while (!m_released.load())
      std::this_thread::yield();
  }
  void WaitStarted() const
  {
    while (!m_started.load())
      std::this_thread::yield();
  }
  void Release() { m_released.store(true); }

private:
  std::atomic<bool> m_started{false};
  std::atomic<bool> m_released{false};
};

struct CTwoLoops
{
  System::CMessageLoopThread model;
  System::CMessageLoopThread listeners;
  std::thread::id ListenersThread()
  {
    std::thread::id id;
    RunOn(listeners, [&] { id = std::this_thread::get_id(); });
    return id;
  }
};

} // namespace Korva::DataModel::Testing

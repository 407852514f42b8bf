#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/System/Invokers/IThreadInvoker.h"
#include "Korva/System/Invokers/ITimerProvider.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Korva::Testing {

// Generous limit for anything the tests wait for on real threads: a loaded
// machine may be slow, but a correct loop never takes this long.
inline constexpr std::chrono::seconds kPatience{20};

// Waits until condition holds or the patience runs out; the result says which.
inline bool WaitUntil(const std::function<bool()>& condition)
{
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Thread-safe record of which commands ran, in order.
class CRunLog
{
public:
  void Add(int id)
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_ids.push_back(id);
  }
  std::vector<int> Get() const
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_ids;
  }
  size_t Size() const
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_ids.size();
  }

private:
  mutable std::mutex m_mutex;
  std::vector<int> m_ids;
};

// A command that runs a function and counts its own destruction, so that the
// tests see both when it ran and who deleted it.
class CProbeCommand : public virtual Core::ICommand
{
public:
  explicit CProbeCommand(std::function<void()> body, std::atomic<int>* destroyed = nullptr)
      : m_body(std::move(body)), m_destroyed(destroyed)
  {}
  ~CProbeCommand() override
  {
    if (m_destroyed != nullptr)
      ++*m_destroyed;
  }
  void Execute() override
  {
    ++m_runs;
    if (m_body)
      m_body();
  }
  int GetRuns() const { return m_runs.load(); }

private:
  std::function<void()> m_body;
  std::atomic<int>* m_destroyed;
  std::atomic<int> m_runs{0};
};

// An invoker whose thread is the test itself: asynchronous commands wait in a
// queue until RunQueued, so the tests decide when the "target thread" runs.
class CManualInvoker : public virtual System::IThreadInvoker
{
public:
  ~CManualInvoker() override { DropQueued(); }

  bool InvokeAndWait(Core::ICommand& command, bool deleteAfter) override
  {
    command.Execute();
    if (deleteAfter)
      delete &command;
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override
  {
    if (m_refuse)
    {
      if (deleteAfter)
        delete command;
      return false;
    }
    m_queued.emplace_back(command, deleteAfter);
    return true;
  }
  bool IsCurrentThread() override { return true; }

  // Runs what is queued now; commands queued meanwhile wait for the next call.
  void RunQueued()
  {
    auto queued = std::move(m_queued);
    m_queued.clear();
    for (auto& [command, deleteAfter] : queued)
    {
      command->Execute();
      if (deleteAfter)
        delete command;
    }
  }
  void DropQueued()
  {
    for (auto& [command, deleteAfter] : m_queued)
      if (deleteAfter)
        delete command;
    m_queued.clear();
  }
  size_t GetQueuedCount() const { return m_queued.size(); }
  void SetRefuse(bool refuse) { m_refuse = refuse; }

private:
  std::vector<std::pair<Core::ICommand*, bool>> m_queued;
  bool m_refuse = false;
};

// A provider whose ticks the test gives by hand; it remembers what is
// registered and every (re-)registration it saw.
class CManualTimerProvider : public virtual System::ITimerProvider
{
public:
  void AddTimer(int periodMs, Core::ICommand* command) override
  {
    m_timers[command] = periodMs;
    m_added.push_back(periodMs);
  }
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    m_timers.erase(command);
    ++m_removed;
    if (deleteIt)
      delete command;
  }
  void Tick(int times = 1)
  {
    for (int i = 0; i < times; ++i)
      for (auto& [command, period] : std::map<Core::ICommand*, int>(m_timers))
        command->Execute();
  }
  // The period of the registered command, −1 when it is not registered.
  int PeriodOf(Core::ICommand* command) const
  {
    auto found = m_timers.find(command);
    return found == m_timers.end() ? -1 : found->second;
  }

  std::map<Core::ICommand*, int> m_timers;
  std::vector<int> m_added;
  int m_removed = 0;
};

} // namespace Korva::Testing

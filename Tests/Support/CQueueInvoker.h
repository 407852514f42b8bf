#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/System/Invokers/IThreadInvoker.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Korva::Testing {

// Queues commands until the test runs them, as a main thread would. Posts
// may come from any thread; commands it owns and never ran are deleted with
// it.
class CQueueInvoker : public System::IThreadInvoker
{
public:
  CQueueInvoker() = default;
  CQueueInvoker(const CQueueInvoker&) = delete;
  CQueueInvoker& operator=(const CQueueInvoker&) = delete;
  ~CQueueInvoker() override
  {
    for (auto [command, deleteAfter] : m_queued)
      if (deleteAfter)
        delete command;
  }

  bool InvokeAndWait(Core::ICommand& command, bool) override
  {
    command.Execute();
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool deleteAfter) override
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_queued.emplace_back(command, deleteAfter);
    return true;
  }
  bool IsCurrentThread() override { return true; }
  bool WaitForCommand()
  {
    for (int i = 0; i < 1000; ++i)
    {
      {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (!m_queued.empty())
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  size_t GetQueuedCount()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_queued.size();
  }
  // Runs what is queued now, in order; commands queued meanwhile wait.
  void RunAll()
  {
    std::vector<std::pair<Core::ICommand*, bool>> commands;
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      commands.swap(m_queued);
    }
    for (auto [command, deleteAfter] : commands)
    {
      command->Execute();
      if (deleteAfter)
        delete command;
    }
  }

private:
  std::mutex m_lock;
  std::vector<std::pair<Core::ICommand*, bool>> m_queued;
};

// The same queue, whose thread is the one that made it: IsCurrentThread is
// true there only, as for a main thread that runs its queue when the test
// says.
class COwnThreadQueueInvoker final : public CQueueInvoker
{
public:
  bool IsCurrentThread() override { return std::this_thread::get_id() == m_thread; }

private:
  const std::thread::id m_thread = std::this_thread::get_id();
};

} // namespace Korva::Testing

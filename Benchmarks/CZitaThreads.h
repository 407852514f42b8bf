#pragma once

// Starts and stops zita-convolver's processing threads in a way that is safe
// whatever the scheduler does.
//
// start_process creates one thread per larger partition level and returns at
// once; a thread marks its level as running only when it first runs.
// stop_process wakes only the levels already marked, and check_stop answers
// "stopped" while no level is marked. A stop that comes before a thread ran
// (a benchmark run of one iteration does that) therefore lets the thread mark
// its level afterwards and wait for work forever: check_stop never answers
// true again and cleanup, or the destructor, hangs. Or check_stop answered
// true at once and cleanup freed the level the thread is about to use. And a
// thread that has seen the stop still writes to its level after check_stop
// saw it idle.
//
// So Start waits until every thread it created sleeps (it has marked its
// level and waits for its first cycle), and Stop waits for check_stop and
// then until every one of them has ended, before the caller may clean up.
// The threads are the tasks of this process that start_process added, as
// /proc/self/task lists them.

#include <zita-convolver.h>

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace Korva::Benchmarking {

class CZitaThreads
{
public:
  // Each wait ends here: long enough for a thread that a loaded machine keeps
  // off the CPU for a while.
  static constexpr std::chrono::seconds kDeadline{60};

  explicit CZitaThreads(Convproc& zita) : m_zita(zita) {}

  // start_process and the wait for its threads; false when zita refused or a
  // thread did not settle before the deadline (Stop is then still needed).
  bool Start(int priority, int policy)
  {
    const std::set<pid_t> before = ListTasks();
    if (m_zita.start_process(priority, policy) != 0)
      return false;
    for (const pid_t task : ListTasks())
      if (before.count(task) == 0)
        m_threads.insert(task);
    return WaitUntil([this] {
      return std::all_of(m_threads.begin(), m_threads.end(),
                         [](pid_t task) { return TaskState(task) == 'S' || HasEnded(task); });
    });
  }

  // stop_process and the waits for its end; false when zita's threads did not
  // end before the deadline: the Convproc must then be neither cleaned up
  // nor destroyed.
  bool Stop()
  {
    // An error here means zita stopped itself (late cycles): the waits below
    // hold all the same.
    (void)m_zita.stop_process();
    if (!WaitUntil([this] { return m_zita.check_stop(); }) || m_zita.state() != Convproc::ST_STOP)
      return false;
    return WaitUntil([this] {
      return std::all_of(m_threads.begin(), m_threads.end(), HasEnded);
    });
  }

private:
  template <typename TCondition>
  static bool WaitUntil(TCondition condition)
  {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!condition())
    {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  static std::set<pid_t> ListTasks()
  {
    std::set<pid_t> tasks;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
      tasks.insert(static_cast<pid_t>(std::strtol(entry.path().filename().c_str(), nullptr, 10)));
    return tasks;
  }

  // The task's state letter ('R', 'S', ...), '\0' once it has ended. The
  // letter follows the name, which is in parentheses and may hold any byte.
  static char TaskState(pid_t task)
  {
    std::ifstream file("/proc/self/task/" + std::to_string(task) + "/stat");
    std::string line;
    if (!std::getline(file, line))
      return '\0';
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() ? line[nameEnd + 2] : '\0';
  }

  // Gone from the list, or a zombie on its way out: its own code has ended.
  static bool HasEnded(pid_t task)
  {
    const char state = TaskState(task);
    return state == '\0' || state == 'Z' || state == 'X';
  }

  Convproc& m_zita;
  std::set<pid_t> m_threads;
};

} // namespace Korva::Benchmarking

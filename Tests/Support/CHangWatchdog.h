#pragma once

// A bound on a test step that would hang if the code under test failed to
// stop (an endless script, a skin that never finishes loading): past the
// bound the program reports the step and aborts, so the case fails in
// bounded time instead of holding CTest until its own timeout. Disarmed
// when it goes out of scope.
//
//   {
//     const Korva::Testing::CHangWatchdog watchdog("the nested-run loop", std::chrono::seconds(20));
//     EXPECT_FALSE(script.Run(...));
//   }

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace Korva::Testing {

class CHangWatchdog
{
public:
  CHangWatchdog(std::string what, std::chrono::milliseconds bound)
      : m_what(std::move(what)), m_thread([this, bound] { Watch(bound); })
  {}
  ~CHangWatchdog()
  {
    {
      const std::lock_guard<std::mutex> held(m_lock);
      m_done = true;
    }
    m_ended.notify_all();
    m_thread.join();
  }
  CHangWatchdog(const CHangWatchdog&) = delete;
  CHangWatchdog& operator=(const CHangWatchdog&) = delete;

private:
  void Watch(std::chrono::milliseconds bound)
  {
    std::unique_lock<std::mutex> held(m_lock);
    if (m_ended.wait_for(held, bound, [this] { return m_done; }))
      return;
    std::fprintf(stderr, "%s did not end within %lld ms: the test is stopped\n", m_what.c_str(),
                 static_cast<long long>(bound.count()));
    std::fflush(stderr);
    std::abort();
  }

  std::string m_what;
  std::mutex m_lock;
  std::condition_variable m_ended;
  bool m_done = false; // guarded by m_lock
  std::thread m_thread;
};

} // namespace Korva::Testing

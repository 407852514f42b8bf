#pragma once

#include <chrono>
#include <thread>

namespace Korva::Testing {

// Generous limit for anything a test waits for on another thread: long
// enough never to fire on a loaded machine, short enough to end a broken
// test instead of hanging it.
constexpr int kPatienceMs = 10000;

// Polls condition until it holds or the patience runs out; true when it held.
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs = kPatienceMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition())
  {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

inline double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace Korva::Testing

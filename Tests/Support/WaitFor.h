#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace Korva::Testing {
// Looks at the condition every poll until it holds or the limit has passed;
// whether it held. For conditions another thread makes true.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(10),
                    std::chrono::milliseconds poll = std::chrono::milliseconds(1))
{
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(poll);
  }
  return true;
}
} // namespace Korva::Testing

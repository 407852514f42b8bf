#pragma once

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Korva::System {

// Tells the processor that this thread is polling, so a sibling hardware
// thread gets the core meanwhile.
inline void PauseProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Polls done() for up to limit; true as soon as it answers true. For waits
// that are usually shorter than waking a sleeping thread takes.
template <typename Done>
bool SpinWait(Done done, std::chrono::microseconds limit)
{
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;)
  {
    for (int i = 0; i < 64; ++i)
    {
      if (done())
        return true;
      PauseProcessor();
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
  }
}

} // namespace Korva::System

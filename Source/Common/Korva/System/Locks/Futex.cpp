/*
 * Passes waits and wakes on an atomic int straight to the Linux futex system call. The kernel
 * compares the word and goes to sleep as one step, so a waker must change the word before it calls
 * FutexWake.
 */
#include "Korva/System/Locks/Futex.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Korva::System {

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "a futex word is a plain int");

namespace {

int* WordAddress(std::atomic<int>& word)
{
  return reinterpret_cast<int*>(&word);
}

} // namespace

void FutexWait(std::atomic<int>& word, int expected, long long timeoutNs)
{
  if (timeoutNs < 0)
  {
    // The result is dropped, so the caller has to read the word again to learn whether its
    // condition holds.
    syscall(SYS_futex, WordAddress(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
    return;
  }
  timespec relative{};
  relative.tv_sec = static_cast<time_t>(timeoutNs / 1000000000LL);
  // The remainder keeps this part below one second, as the kernel requires: 2500000000 ns becomes
  // 2 s and 500000000 ns.
  relative.tv_nsec = static_cast<long>(timeoutNs % 1000000000LL);
  // FUTEX_WAIT times relative on the monotonic clock.
  syscall(SYS_futex, WordAddress(word), FUTEX_WAIT_PRIVATE, expected, &relative, nullptr, 0);
}

void FutexWake(std::atomic<int>& word, int count)
{
  syscall(SYS_futex, WordAddress(word), FUTEX_WAKE_PRIVATE, count < 1 ? 1 : count, nullptr, nullptr, 0);
}

} // namespace Korva::System

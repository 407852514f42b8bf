#pragma once

#include <atomic>

namespace Korva::System {

// Waits and wakes on one 32-bit word with the kernel's futex and no lock at
// all, so a waiter can never be held up by a thread of lower priority that
// holds some lock of the wait. The word is only a key for the kernel: a
// wake on a word that has just been freed wakes nobody (or makes a
// spurious wake-up elsewhere, which every futex waiter tolerates).

// Sleeps while word holds expected, up to timeoutNs nanoseconds on the
// monotonic clock (negative: without limit). Returns at once when word
// differs; may also return spuriously.
void FutexWait(std::atomic<int>& word, int expected, long long timeoutNs);
// Wakes up to count threads sleeping on word.
void FutexWake(std::atomic<int>& word, int count);

} // namespace Korva::System

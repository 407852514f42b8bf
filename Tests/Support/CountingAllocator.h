#pragma once

#include <cstdint>

namespace Korva::Testing {

// Counts calls of the global operator new (every form) made by the whole
// process and by the calling thread, from construction on (under clang's
// ThreadSanitizer, every allocation of the heap). Tests use it to
// show that a realtime path allocates nothing:
//
//   CAllocationCounter counter;
//   RunTheRealtimePath();
//   EXPECT_EQ(counter.GetAllocations(), 0);
class CAllocationCounter
{
public:
  CAllocationCounter();

  // Allocations made by any thread since construction or the last Reset.
  std::int64_t GetAllocations() const;
  // Allocations made by the constructing thread since construction or Reset.
  std::int64_t GetThreadAllocations() const;
  void Reset();

private:
  std::int64_t m_processStart;
  std::int64_t m_threadStart;
};

// Totals since the program started.
std::int64_t GetProcessAllocationCount();
std::int64_t GetThreadAllocationCount();

} // namespace Korva::Testing

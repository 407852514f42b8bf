#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace Korva::Testing {

namespace {
// The allocations escape through it, so the compiler cannot leave them out
// (clang elides a new whose memory nobody sees).
void* volatile g_escaped = nullptr;
} // namespace

TEST(CountingAllocator, CountsAllocationsOfThisThreadAndOthers)
{
  CAllocationCounter counter;
  auto single = std::make_unique<int>(1);
  auto array = std::make_unique<int[]>(8);
  g_escaped = single.get();
  g_escaped = array.get();
  EXPECT_EQ(counter.GetThreadAllocations(), 2);

  std::thread other([] {
    auto value = std::make_unique<double>(2.0);
    g_escaped = value.get();
  });
  other.join();
  EXPECT_GE(counter.GetAllocations(), 3);

  counter.Reset();
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

} // namespace Korva::Testing

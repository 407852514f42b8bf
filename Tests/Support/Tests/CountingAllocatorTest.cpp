#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace Korva::Testing {

TEST(CountingAllocator, CountsAllocationsOfThisThreadAndOthers)
{
  CAllocationCounter counter;
  auto single = std::make_unique<int>(1);
  auto array = std::make_unique<int[]>(8);
  EXPECT_EQ(counter.GetThreadAllocations(), 2);

  std::thread other([] {
    auto value = std::make_unique<double>(2.0);
    (void)value;
  });
  other.join();
  EXPECT_GE(counter.GetAllocations(), 3);

  counter.Reset();
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
}

} // namespace Korva::Testing

#include "Korva/Core/Events/TLazyEventProvider.h"
#include "Common/Korva/Core/LogListener.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Korva::Core;
using Korva::Testing::CAllocationCounter;
using Korva::Testing::CLogListener;

// A provider nobody asked for notifies without allocating (the audio thread
// sets values nobody listens to); once asked for, it is the same provider on
// every call and its listeners run.
TEST(TLazyEventProviderTest, NotifiesWithoutMakingAndKeepsWhatItMade)
{
  TLazyEventProvider<> event;
  CAllocationCounter counter;
  event.Notify();
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  std::string log;
  CLogListener listener(&log, 'A');
  CEventProvider& provider = event.Get();
  EXPECT_EQ(&event.Get(), &provider);
  provider.AddListener(listener);
  event.Notify();
  event.Notify();
  EXPECT_EQ(log, "AA");
  provider.RemoveListener(&listener);
}

// Threads asking at once agree on one provider: a listener added through
// any of them hears every later notification exactly once.
TEST(TLazyEventProviderTest, ThreadsAskingAtOnceGetOneProvider)
{
  for (int round = 0; round < 50; ++round)
  {
    TLazyEventProvider<> event;
    std::atomic<bool> go{false};
    std::vector<IEventProvider*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
      threads.emplace_back([&, t] {
        while (!go.load())
          std::this_thread::yield();
        seen[t] = &event.Get();
      });
    go = true;
    for (std::thread& thread : threads)
      thread.join();
    for (IEventProvider* provider : seen)
      ASSERT_EQ(provider, &event.Get());
  }
}

} // namespace

#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {
using Korva::Platform::NativeGUI::CRunLoop;
using Korva::Platform::NativeGUI::IRunLoopTask;
namespace NG = Korva::Platform::NativeGUI;

class CTask : public IRunLoopTask
{
public:
  CTask(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~CTask() override
  {
    if (!m_ran)
      m_log.push_back(m_name + " dropped");
  }
  void Run() override
  {
    m_ran = true;
    m_log.push_back(m_name);
  }

private:
  std::vector<std::string>& m_log;
  std::string m_name;
  bool m_ran = false;
};

// Each test runs on a thread of its own, whose loop it gets.
template <typename F>
void OnLoopThread(F body)
{
  std::thread thread([&] { body(CRunLoop::GetCurrent()); });
  thread.join();
}

TEST(RunLoop, TimersFireInTheOrderTheyAreDueAndStopWhenRemovedFromTheirOwnCallback)
{
  OnLoopThread([](CRunLoop& loop) {
    std::vector<std::string> log;
    const double now = CRunLoop::NowMs();
    NG::RunLoopTimerId repeating = 0;
    int repeats = 0;
    repeating = loop.AddTimer([&] {
      log.push_back("r" + std::to_string(++repeats));
      if (repeats == 3)
        loop.RemoveTimer(repeating);
    }, now + 15, 10, NG::kRunLoopCommonModes);
    loop.AddTimer([&] { log.push_back("late"); }, now + 12, 0, NG::kRunLoopCommonModes);
    loop.AddTimer([&] { log.push_back("early"); }, now + 2, 0, NG::kRunLoopCommonModes);
    const double end = now + 200;
    while (CRunLoop::NowMs() < end)
      loop.RunOnce(NG::kRunLoopDefaultMode, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late", "r1", "r2", "r3"}));
    double fireAt = 0;
    EXPECT_FALSE(loop.GetTimerFireTime(repeating, fireAt));
  });
}

// A timer's callback that runs a loop of its own (an alert's modal loop in
// a timer that watches the engine) is not fired again inside it, whatever
// its interval: a one-shot timer would otherwise fire in every nested loop
// until the stack ran out. Other timers fire there, and the timer removed
// inside its own nested loop goes once the callback has returned.
TEST(RunLoop, ATimerWhoseCallbackRunsANestedLoopDoesNotFireInsideIt)
{
  OnLoopThread([](CRunLoop& loop) {
    int entries = 0;
    int depth = 0;
    int deepest = 0;
    int others = 0;
    NG::RunLoopTimerId self = 0;
    const auto nested = [&](bool removeItself) {
      ++entries;
      deepest = std::max(deepest, ++depth);
      const double until = CRunLoop::NowMs() + 60;
      while (CRunLoop::NowMs() < until)
        loop.RunOnce(NG::kRunLoopModalPanelMode, 5);
      if (removeItself)
        loop.RemoveTimer(self);
      --depth;
    };
    const NG::RunLoopTimerId other =
        loop.AddTimer([&] { ++others; }, CRunLoop::NowMs() + 10, 10, NG::kRunLoopCommonModes);
    self = loop.AddTimer([&] { nested(false); }, CRunLoop::NowMs(), 0, NG::kRunLoopCommonModes);
    loop.RunOnce(NG::kRunLoopDefaultMode, 20);
    EXPECT_EQ(entries, 1) << "the one-shot timer fired again inside its own loop";
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(others, 2) << "the other timers fire inside the nested loop";
    entries = 0;
    self = loop.AddTimer([&] { nested(true); }, CRunLoop::NowMs(), 5, NG::kRunLoopCommonModes);
    const double end = CRunLoop::NowMs() + 200;
    while (CRunLoop::NowMs() < end)
      loop.RunOnce(NG::kRunLoopDefaultMode, 5);
    EXPECT_EQ(entries, 1) << "the repeating timer fired again after it removed itself";
    EXPECT_EQ(deepest, 1);
    double fireAt = 0;
    EXPECT_FALSE(loop.GetTimerFireTime(self, fireAt));
    loop.RemoveTimer(other);
  });
}

TEST(RunLoop, TasksFromOtherThreadsWakeTheLoopAndRunInTheirModesOnly)
{
  OnLoopThread([](CRunLoop& loop) {
    std::vector<std::string> log;
    std::thread poster([&] {
      loop.Perform(std::make_unique<CTask>(log, "any"), NG::kRunLoopCommonModes);
      loop.Perform(std::make_unique<CTask>(log, "default"),
                   NG::kRunLoopDefaultMode | NG::kRunLoopModalPanelMode);
    });
    poster.join();
    // While a gesture is tracked only the task of every mode runs.
    loop.RunOnce(NG::kRunLoopEventTrackingMode, 1000);
    EXPECT_EQ(log, (std::vector<std::string>{"any"}));
    loop.RunOnce(NG::kRunLoopDefaultMode, 1000);
    EXPECT_EQ(log, (std::vector<std::string>{"any", "default"}));
  });
}

TEST(RunLoop, StopEndsTheInnermostRunAndALoopThatGoesDropsItsTasks)
{
  std::vector<std::string> log;
  OnLoopThread([&](CRunLoop& loop) {
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      loop.Stop();
    });
    loop.Run();
    stopper.join();
    loop.Perform(std::make_unique<CTask>(log, "queued"), NG::kRunLoopCommonModes);
  });
  // The thread ended with its loop: the task was told it will never run.
  EXPECT_EQ(log, (std::vector<std::string>{"queued dropped"}));
}

TEST(RunLoop, AForeignLoopDrivesItThroughItsDescriptors)
{
  OnLoopThread([](CRunLoop& loop) {
    std::atomic<int> ran{0};
    struct CCount : IRunLoopTask
    {
      explicit CCount(std::atomic<int>& count) : count(count) {}
      void Run() override { ++count; }
      std::atomic<int>& count;
    };
    std::thread poster([&] { loop.Perform(std::make_unique<CCount>(ran), NG::kRunLoopCommonModes); });
    poster.join();
    // What a host's loop does: it sees the wake descriptor readable and asks
    // for a pass that does not wait.
    ASSERT_GE(loop.GetWakeFileDescriptor(), 0);
    EXPECT_EQ(loop.GetQueuedTaskCount(), 1);
    EXPECT_TRUE(loop.DispatchPending());
    EXPECT_EQ(ran.load(), 1);
    EXPECT_LT(loop.GetNextTimerDelayMs(), 0);
  });
}
} // namespace

#include "Korva/System/Threads/CMessageLoop.h"
#include "Korva/System/Threads/CMessageLoopThread.h"

#include "Common/Korva/System/LoopTestCommands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Korva::System;
using Korva::Testing::CProbeCommand;
using Korva::Testing::CRunLog;
using Korva::Testing::kPatience;
using Korva::Testing::WaitUntil;
using Clock = std::chrono::steady_clock;

// Holds the loop thread inside a command until the test lets it go.
class CGate
{
public:
  void Enter()
  {
    m_entered = true;
    while (!m_open)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool WaitEntered()
  {
    return WaitUntil([this] { return m_entered.load(); });
  }
  void Open() { m_open = true; }

private:
  std::atomic<bool> m_entered{false};
  std::atomic<bool> m_open{false};
};

// Start times of a timer command's runs.
class CRunTimes
{
public:
  void Add()
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_times.push_back(Clock::now());
  }
  std::vector<Clock::time_point> Get() const
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_times;
  }
  size_t Size() const { return Get().size(); }

private:
  mutable std::mutex m_mutex;
  std::vector<Clock::time_point> m_times;
};

double Milliseconds(Clock::duration duration)
{
  return std::chrono::duration<double, std::milli>(duration).count();
}

TEST(CMessageLoopTest, InvokeAndWaitFromAnotherThreadJumpsTheQueue)
{
  CMessageLoopThread loop;
  CRunLog log;
  CGate gate;
  loop.InvokeAsync(new CProbeCommand([&] {
                     log.Add(1);
                     gate.Enter();
                   }),
                   true);
  loop.InvokeAsync(new CProbeCommand([&] { log.Add(2); }), true);
  loop.InvokeAsync(new CProbeCommand([&] { log.Add(3); }), true);
  ASSERT_TRUE(gate.WaitEntered());

  CProbeCommand waited([&] { log.Add(10); });
  auto result = std::async(std::launch::async, [&] { return loop.InvokeAndWait(waited, false); });
  ASSERT_TRUE(WaitUntil([&] { return loop.GetQueuedCount() == 3; }));
  gate.Open();

  ASSERT_EQ(result.wait_for(kPatience), std::future_status::ready);
  EXPECT_TRUE(result.get());
  ASSERT_TRUE(WaitUntil([&] { return log.Size() == 4; }));
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 10, 2, 3}));
}

TEST(CMessageLoopTest, OnTheLoopThreadInvokeAndWaitRunsInline)
{
  CMessageLoopThread loop;
  EXPECT_FALSE(loop.IsCurrentThread());
  CRunLog log;
  std::atomic<bool> onLoop{false};
  std::atomic<int> destroyed{0};
  CProbeCommand outer([&] {
    onLoop = loop.IsCurrentThread();
    log.Add(1);
    loop.InvokeAndWait(*new CProbeCommand([&] { log.Add(2); }, &destroyed), true);
    log.Add(3);
  });

  EXPECT_TRUE(loop.InvokeAndWait(outer, false));
  EXPECT_TRUE(onLoop);
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(loop.GetQueuedCount(), 0);
}

// A caller waiting for a loop that is destroyed before reaching its command
// is released with a false result; queued commands the loop owns are freed
// without running.
TEST(CMessageLoopTest, DestroyingTheLoopReleasesWaitingCallers)
{
  auto loop = std::make_unique<CMessageLoop>();
  std::atomic<int> destroyed{0};
  auto* waited = new CProbeCommand({}, &destroyed);
  auto* queued = new CProbeCommand({}, &destroyed);
  loop->InvokeAsync(queued, true);
  auto result = std::async(std::launch::async, [&] { return loop->InvokeAndWait(*waited, true); });
  ASSERT_TRUE(WaitUntil([&] { return loop->GetQueuedCount() == 2; }));

  loop.reset();
  ASSERT_EQ(result.wait_for(kPatience), std::future_status::ready);
  EXPECT_FALSE(result.get());
  EXPECT_EQ(destroyed, 2);
}

TEST(CMessageLoopTest, StopKeepsQueuedWorkAndTimersForTheNextStart)
{
  CMessageLoop loop;
  EXPECT_FALSE(loop.IsActive());
  loop.Stop();
  ASSERT_TRUE(loop.Start(-1.0f));
  EXPECT_TRUE(loop.IsActive());

  CRunTimes ticks;
  CProbeCommand timer([&] { ticks.Add(); });
  loop.AddTimer(10, &timer);
  ASSERT_TRUE(WaitUntil([&] { return ticks.Size() >= 1; }));
  loop.Stop();
  EXPECT_FALSE(loop.IsActive());

  const size_t ticksWhenStopped = ticks.Size();
  CRunLog log;
  loop.InvokeAsync(new CProbeCommand([&] { log.Add(1); }), true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(log.Size(), 0u);
  EXPECT_EQ(ticks.Size(), ticksWhenStopped);

  ASSERT_TRUE(loop.Start(-1.0f));
  EXPECT_TRUE(WaitUntil([&] { return log.Size() == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return ticks.Size() >= ticksWhenStopped + 2; }));
  loop.RemoveTimer(&timer, false);
}

TEST(CMessageLoopTest, ALoopStoppedFromItsOwnThreadCanBeStartedAgain)
{
  CMessageLoop loop;
  ASSERT_TRUE(loop.Start(-1.0f));
  loop.InvokeAsync(new CProbeCommand([&] { loop.Stop(); }), true);
  ASSERT_TRUE(WaitUntil([&] { return !loop.IsActive(); }));

  ASSERT_TRUE(loop.Start(-1.0f));
  CProbeCommand command({});
  EXPECT_TRUE(loop.InvokeAndWait(command, false));
  EXPECT_EQ(command.GetRuns(), 1);
}

// Adding a command that already has a timer restarts that one timer with the
// new period, counted from the second call.
TEST(CMessageLoopTest, AddingATimerAgainRestartsItWithTheNewPeriod)
{
  CMessageLoopThread loop;
  CRunTimes runs;
  CProbeCommand timer([&] { runs.Add(); });
  loop.AddTimer(100, &timer);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const auto restarted = Clock::now();
  loop.AddTimer(50, &timer);
  ASSERT_TRUE(WaitUntil([&] { return runs.Size() >= 6; }));
  loop.RemoveTimer(&timer, false);
  const size_t afterRemoval = runs.Size();

  // Each run notes its time a little after the loop took its own, so gaps
  // may come out a fraction of a millisecond short of the period.
  const auto times = runs.Get();
  EXPECT_GE(Milliseconds(times[0] - restarted), 45.0);
  double shortestGap = 1e9;
  for (size_t i = 1; i < times.size(); ++i)
  {
    const double gap = Milliseconds(times[i] - times[i - 1]);
    EXPECT_GE(gap, 45.0);
    shortestGap = std::min(shortestGap, gap);
  }
  // A second timer of 100 ms, or the old period, would never show a gap this short.
  EXPECT_LT(shortestGap, 95.0);

  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(runs.Size(), afterRemoval);
}

TEST(CMessageLoopTest, ATimerRunningLongerThanItsPeriodRunsOnceRightAfter)
{
  CMessageLoopThread loop;
  CRunTimes runs;
  std::atomic<int> count{0};
  CProbeCommand timer([&] {
    runs.Add();
    if (count++ == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  loop.AddTimer(20, &timer);
  ASSERT_TRUE(WaitUntil([&] { return runs.Size() >= 3; }));
  loop.RemoveTimer(&timer, false);

  const auto times = runs.Get();
  EXPECT_GE(Milliseconds(times[1] - times[0]), 100.0);
  // No catch-up: the run after the late one waits a whole period again.
  EXPECT_GE(Milliseconds(times[2] - times[1]), 17.0);
}

TEST(CMessageLoopTest, RemovingAnUnknownTimerStillDeletesTheCommand)
{
  CMessageLoop loop;
  std::atomic<int> destroyed{0};
  loop.RemoveTimer(new CProbeCommand({}, &destroyed), true);
  EXPECT_EQ(destroyed, 1);
  loop.RemoveTimer(nullptr, true);
}

// RemoveTimer from another thread returns only after the run in progress has
// finished, also when that run touches the loop's timers itself.
TEST(CMessageLoopTest, RemoveTimerWaitsForTheRunInProgress)
{
  CMessageLoopThread loop;
  std::atomic<bool> inside{false};
  CGate gate;
  CProbeCommand other({});
  CProbeCommand timer([&] {
    inside = true;
    gate.Enter();
    loop.AddTimer(1000, &other);
    loop.RemoveTimer(&other, false);
    inside = false;
  });
  loop.AddTimer(10, &timer);
  ASSERT_TRUE(gate.WaitEntered());

  auto removal = std::async(std::launch::async, [&] { loop.RemoveTimer(&timer, false); });
  EXPECT_EQ(removal.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  gate.Open();
  ASSERT_EQ(removal.wait_for(kPatience), std::future_status::ready);
  EXPECT_FALSE(inside);
  const int runs = timer.GetRuns();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(timer.GetRuns(), runs);
}

// Restarting a timer from another thread while its command runs and adds
// timers of its own must not deadlock either.
TEST(CMessageLoopTest, AddTimerDuringARunThatTouchesTimersDoesNotBlock)
{
  CMessageLoopThread loop;
  CGate gate;
  CProbeCommand other({});
  CProbeCommand timer([&] {
    if (timer.GetRuns() == 1)
    {
      gate.Enter();
      loop.AddTimer(1000, &other);
    }
  });
  loop.AddTimer(10, &timer);
  ASSERT_TRUE(gate.WaitEntered());
  auto restart = std::async(std::launch::async, [&] { loop.AddTimer(15, &timer); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  gate.Open();
  ASSERT_EQ(restart.wait_for(kPatience), std::future_status::ready);
  EXPECT_TRUE(WaitUntil([&] { return timer.GetRuns() >= 3; }));
  loop.RemoveTimer(&timer, false);
  loop.RemoveTimer(&other, false);
}

// A timer may remove itself and delete other timers from inside its own run;
// the loop frees the running record only after the run.
TEST(CMessageLoopTest, ATimerCanRemoveItselfWhileRunning)
{
  CMessageLoopThread loop;
  std::atomic<int> destroyed{0};
  auto* other = new CProbeCommand({}, &destroyed);
  CProbeCommand self([&] {
    loop.RemoveTimer(&self, false);
    loop.RemoveTimer(other, true);
  });
  loop.AddTimer(1000, other);
  loop.AddTimer(10, &self);

  ASSERT_TRUE(WaitUntil([&] { return destroyed.load() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(self.GetRuns(), 1);
}

TEST(CMessageLoopTest, PreciseTimersTakeFractionalPeriods)
{
  CMessageLoopThread loop;
  CRunTimes runs;
  CProbeCommand timer([&] { runs.Add(); });
  IPreciseTimerProvider& precise = loop;
  precise.AddTimer(2.5, &timer);
  ASSERT_TRUE(WaitUntil([&] { return runs.Size() >= 5; }));
  precise.RemoveTimer(&timer, false);
  const auto times = runs.Get();
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_GE(Milliseconds(times[i] - times[i - 1]), 2.0);
}

// A period computed from a sample rate of 0 is infinite (or NaN for an
// empty buffer): such a timer never falls due, and the loop keeps serving
// the other timers instead of spinning on it.
TEST(CMessageLoopTest, TimersWithUncountablePeriodsNeverFallDue)
{
  CMessageLoopThread loop;
  IPreciseTimerProvider& precise = loop;
  CProbeCommand infinite({});
  CProbeCommand notANumber({});
  CRunTimes runs;
  CProbeCommand regular([&] { runs.Add(); });
  precise.AddTimer(std::numeric_limits<double>::infinity(), &infinite);
  precise.AddTimer(std::numeric_limits<double>::quiet_NaN(), &notANumber);
  precise.AddTimer(5.0, &regular);
  ASSERT_TRUE(WaitUntil([&] { return runs.Size() >= 10; }));
  precise.RemoveTimer(&regular, false);
  precise.RemoveTimer(&infinite, false);
  precise.RemoveTimer(&notANumber, false);
  EXPECT_EQ(infinite.GetRuns(), 0);
  EXPECT_EQ(notANumber.GetRuns(), 0);
}

// Commands and timers reach the loop from many threads at once.
TEST(CMessageLoopTest, ManyThreadsPostingRunEveryCommandOnTheLoopThread)
{
  CMessageLoopThread loop;
  std::atomic<int> ran{0};
  std::atomic<int> offLoop{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
      {
        auto body = [&] {
          if (!loop.IsCurrentThread())
            ++offLoop;
          ++ran;
        };
        if (i % 4 == 0)
        {
          CProbeCommand command(body);
          loop.InvokeAndWait(command, false);
        }
        else
        {
          loop.InvokeAsync(new CProbeCommand(body), true);
        }
      }
    });
  for (auto& poster : posters)
    poster.join();
  EXPECT_TRUE(WaitUntil([&] { return ran.load() == 800; }));
  EXPECT_EQ(offLoop, 0);
}

} // namespace

// A command that posts itself again keeps the queue busy for good; the timer
// must still keep its period.
class CSelfPostingCommand : public virtual Korva::Core::ICommand
{
public:
  explicit CSelfPostingCommand(CMessageLoop& loop) : m_loop(loop) {}
  void Execute() override
  {
    ++m_runs;
    if (!m_stop.load())
      m_loop.InvokeAsync(this, false);
    else
      m_stopped.store(true);
  }
  void Stop() { m_stop.store(true); }
  bool IsStopped() const { return m_stopped.load(); }
  long GetRuns() const { return m_runs.load(); }

private:
  CMessageLoop& m_loop;
  std::atomic<long> m_runs{0};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_stopped{false};
};

TEST(CMessageLoopTest, TimersKeepTheirPeriodUnderASelfPostingCommand)
{
  CMessageLoopThread loop;
  CSelfPostingCommand busy(loop);
  loop.InvokeAsync(&busy, false);
  ASSERT_TRUE(WaitUntil([&] { return busy.GetRuns() > 100; }));
  CRunTimes runs;
  CProbeCommand timer([&] { runs.Add(); });
  const long busyBefore = busy.GetRuns();
  const auto added = Clock::now();
  loop.AddTimer(10, &timer);
  // Waits for the runs rather than for a time: a loaded machine may take
  // longer than the periods say, while a starved timer never gets there.
  const bool ranTenTimes = WaitUntil([&] { return runs.Size() >= 10; });
  loop.RemoveTimer(&timer, false);
  const long busyAfter = busy.GetRuns();
  busy.Stop();
  ASSERT_TRUE(WaitUntil([&] { return busy.IsStopped(); }));

  ASSERT_TRUE(ranTenTimes) << "the busy queue starved the timer";
  EXPECT_GT(busyAfter, busyBefore) << "the queue stayed busy all along";
  // The gaps allow for a machine so busy that the loop thread is descheduled
  // for a while (seen at 180 ms under a parallel build).
  const auto times = runs.Get();
  EXPECT_LT(Milliseconds(times[0] - added), 250.0);
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_LT(Milliseconds(times[i] - times[i - 1]), 250.0);
}

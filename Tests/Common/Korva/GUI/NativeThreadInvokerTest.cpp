/*
 * Runs commands through a thread invoker whose run loop lives on another thread, and timers on a
 * loop driven by hand. The invoker tests post from the test thread or from helpers and often hold
 * the loop's thread inside a command first, so that what they post stays queued while they cancel,
 * flush or destroy the invoker. An empty command that is waited for then serves as a barrier: once
 * it has run, what was queued before it is done. Commands made with new are handed over with true
 * and counted when deleted, while those on the stack are passed with false.
 */
#include "Korva/Core/Events/ICommand.h"
#include "Korva/GUI/Native/CNativeThreadInvoker.h"
#include "Korva/GUI/Native/CNativeTimerProvider.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
using Korva::GUI::CNativeThreadInvoker;
using Korva::GUI::CNativeTimerProvider;
using Korva::Platform::NativeGUI::CRunLoop;

// A command that runs a function and tells when it is deleted.
class CCall : public Korva::Core::ICommand
{
public:
  explicit CCall(std::function<void()> body, std::atomic<int>* deletions = nullptr)
      : m_body(std::move(body)), m_deletions(deletions)
  {
  }
  // The counter is atomic because a command may be deleted on the loop's thread while the test
  // thread reads the count. It must outlive the command.
  ~CCall() override
  {
    if (m_deletions != nullptr)
      ++*m_deletions;
  }
  void Execute() override { m_body(); }

private:
  std::function<void()> m_body;
  std::atomic<int>* m_deletions;
};

// A thread running its loop until the fixture ends.
class CLoopThread
{
public:
  // GetCurrent answers the loop of the calling thread, so it has to be called inside the new
  // thread. The promise brings the pointer back, and the constructor waits for it, so Loop is
  // usable as soon as the object exists.
  CLoopThread()
  {
    std::promise<CRunLoop*> started;
    m_thread = std::thread([&] {
      CRunLoop& loop = CRunLoop::GetCurrent();
      started.set_value(&loop);
      loop.Run();
    });
    m_loop = started.get_future().get();
  }
  // Stop comes before the join, which would otherwise wait for a loop that never ends. A thread
  // held by Block must be released first, for it cannot get back to its loop.
  ~CLoopThread()
  {
    m_loop->Stop();
    m_thread.join();
  }
  CRunLoop& Loop() { return *m_loop; }
  std::thread::id Id() const { return m_thread.get_id(); }

  // Holds the loop's thread inside a command until Release.
  void Block(CNativeThreadInvoker& invoker)
  {
    // Waiting for this promise means that Block returns once the thread is inside the command, not
    // merely when the command is queued. What is posted afterwards is then sure to stay pending.
    std::promise<void> entered;
    (void)invoker.InvokeAsync(new CCall([this, &entered] {
      entered.set_value();
      std::unique_lock<std::mutex> lock(m_mutex);
      m_released.wait(lock, [this] { return m_free; });
    }), true);
    entered.get_future().wait();
  }
  void Release()
  {
    {
      // The flag is set under the lock, so the held thread cannot miss the wake-up between testing
      // it and going to sleep. It is never reset, so a loop thread can be blocked once.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_free = true;
    }
    m_released.notify_all();
  }

private:
  std::thread m_thread;
  CRunLoop* m_loop = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_released;
  bool m_free = false;
};

TEST(NativeThreadInvoker, WaitRunsOnTheLoopThreadAndAsyncKeepsThePostingOrder)
{
  CLoopThread loop;
  CNativeThreadInvoker invoker(&loop.Loop());
  EXPECT_FALSE(invoker.IsCurrentThread());
  std::thread::id ranOn;
  CCall where([&] { ranOn = std::this_thread::get_id(); });
  // The command lives on the stack, so it is passed with false. The call returns after the run,
  // which makes it sound to read ranOn without a lock.
  EXPECT_TRUE(invoker.InvokeAndWait(where, false));
  EXPECT_EQ(ranOn, loop.Id());

  std::vector<int> order;
  std::atomic<int> deleted{0};
  for (int i = 0; i < 50; ++i)
    EXPECT_TRUE(invoker.InvokeAsync(new CCall([&order, i] { order.push_back(i); }, &deleted), true));
  // Commands run in posting order, so once this empty one has run, the 50 before it are finished
  // and the vector can be read here without a lock.
  CCall barrier([] {});
  EXPECT_TRUE(invoker.InvokeAndWait(barrier, false));
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(order[static_cast<size_t>(i)], i);
  EXPECT_EQ(deleted.load(), 50);
}

TEST(NativeThreadInvoker, WaitingOnTheLoopsOwnThreadRunsAtOnceAlsoInsideACommand)
{
  CLoopThread loop;
  CNativeThreadInvoker invoker(&loop.Loop());
  std::vector<std::string> log;
  CCall inner([&] { log.push_back("inner"); });
  CCall outer([&] {
    log.push_back("outer");
    EXPECT_TRUE(invoker.IsCurrentThread());
    // Queued, this command would wait for the thread that is waiting for it, and neither would go
    // on. It has to run in place, between "outer" and "after".
    EXPECT_TRUE(invoker.InvokeAndWait(inner, false));
    log.push_back("after");
  });
  EXPECT_TRUE(invoker.InvokeAndWait(outer, false));
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "after"}));
}

TEST(NativeThreadInvoker, ACancelledWaitAnswersFalseAndOwnedCommandsAreDeletedUnrun)
{
  CLoopThread loop;
  CNativeThreadInvoker invoker(&loop.Loop());
  // A second invoker on the same loop holds the thread, so cancelling the first does not touch the
  // command that blocks.
  CNativeThreadInvoker blocker(&loop.Loop());
  loop.Block(blocker);
  std::atomic<int> ran{0};
  std::atomic<int> deleted{0};
  (void)invoker.InvokeAsync(new CCall([&] { ++ran; }, &deleted), true);
  std::promise<bool> answer;
  std::thread waiter([&] {
    CCall waited([&] { ++ran; });
    answer.set_value(invoker.InvokeAndWait(waited, false));
  });
  // Cancelling must not come before the waiter has posted. The count reaches 2 with the
  // asynchronous command and the waited one.
  while (invoker.GetPendingCount() < 2)
    std::this_thread::yield();
  invoker.CancelPending();
  // The loop is still held at this point, so the answer can come only from the cancel and not from
  // a run.
  EXPECT_FALSE(answer.get_future().get());
  waiter.join();
  loop.Release();
  CCall barrier([] {});
  EXPECT_TRUE(invoker.InvokeAndWait(barrier, false));
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ(deleted.load(), 1);
}

TEST(NativeThreadInvoker, FlushRunsEachPendingCommandOnceAndDetaches)
{
  CLoopThread loop;
  CNativeThreadInvoker invoker(&loop.Loop());
  CNativeThreadInvoker blocker(&loop.Loop());
  loop.Block(blocker);
  std::vector<int> ran;
  std::atomic<int> deleted{0};
  for (int i = 0; i < 5; ++i)
    (void)invoker.InvokeAsync(new CCall([&ran, i] { ran.push_back(i); }, &deleted), true);
  // The loop's thread is blocked, so the flush runs the commands on the calling thread, in order.
  // That is why the vector needs no lock.
  invoker.FlushPending();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(deleted.load(), 5);
  // Detached: refused, and the command handed over is deleted.
  EXPECT_FALSE(invoker.InvokeAsync(new CCall([] {}, &deleted), true));
  EXPECT_EQ(deleted.load(), 6);
  loop.Release();
  // The late callbacks in the loop find nothing to run.
  CCall barrier([] {});
  // The barrier goes through the blocker because the flushed invoker refuses commands from now on.
  EXPECT_TRUE(blocker.InvokeAndWait(barrier, false));
  EXPECT_EQ(ran.size(), 5u);
}

// A flushed command that waits for a thread which is itself posting to the
// same invoker: the flush must not hold the set lock while the command runs.
TEST(NativeThreadInvoker, AFlushedCommandMayWaitForAThreadThatPosts)
{
  CLoopThread loop;
  CNativeThreadInvoker invoker(&loop.Loop());
  CNativeThreadInvoker blocker(&loop.Loop());
  loop.Block(blocker);
  std::atomic<bool> posted{false};
  (void)invoker.InvokeAsync(new CCall([&] {
    // The command joins a thread that posts to the invoker being flushed. With the lock held
    // during the run, the poster would wait for the flush and the flush for the poster. Whether
    // the post is accepted is left open; it just has to return.
    std::thread poster([&] {
      (void)invoker.InvokeAsync(new CCall([] {}), true);
      posted = true;
    });
    poster.join();
  }), true);
  invoker.FlushPending();
  EXPECT_TRUE(posted.load());
  loop.Release();
}

TEST(NativeThreadInvoker, DestroyingAnInvokerWithQueuedCommandsReleasesItsWaiters)
{
  CLoopThread loop;
  CNativeThreadInvoker blocker(&loop.Loop());
  loop.Block(blocker);
  std::atomic<int> deleted{0};
  std::promise<bool> answer;
  // Declared outside the block, because the invoker is destroyed at the end of the block while
  // this thread may still be waiting in it. It is joined after that.
  std::thread waiter;
  {
    CNativeThreadInvoker invoker(&loop.Loop());
    for (int i = 0; i < 10; ++i)
      (void)invoker.InvokeAsync(new CCall([] { FAIL() << "ran after its invoker went"; }, &deleted), true);
    waiter = std::thread([&] {
      CCall waited([] {});
      answer.set_value(invoker.InvokeAndWait(waited, false));
    });
    // Ten asynchronous commands and the waited one make 11, so the invoker goes with all of them
    // still queued.
    while (invoker.GetPendingCount() < 11)
      std::this_thread::yield();
  }
  EXPECT_FALSE(answer.get_future().get());
  waiter.join();
  EXPECT_EQ(deleted.load(), 10);
  loop.Release();
  // Lets the loop work through what the destroyed invoker left behind. A command that still ran
  // would fail the test.
  CCall barrier([] {});
  EXPECT_TRUE(blocker.InvokeAndWait(barrier, false));
}

TEST(NativeThreadInvoker, ManyThreadsPostAndWaitAtOnce)
{
  CLoopThread loop;
  CNativeThreadInvoker invoker(&loop.Loop());
  std::atomic<int> ran{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
      {
        (void)invoker.InvokeAsync(new CCall([&] { ++ran; }), true);
        CCall waited([&] { ++ran; });
        EXPECT_TRUE(invoker.InvokeAndWait(waited, false));
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  CCall barrier([] {});
  EXPECT_TRUE(invoker.InvokeAndWait(barrier, false));
  // Each of the 8 threads makes 200 rounds of one posted and one waited command, so 400 runs per
  // thread and 3200 in all. A lost or doubled command would change the sum.
  EXPECT_EQ(ran.load(), 8 * 400);
}

// The timer provider on a loop thread of its own, driven from there.
TEST(NativeTimerProvider, TimersFireInOrderAndStopWhenRemovedFromTheirOwnCallback)
{
  std::thread thread([] {
    CRunLoop& loop = CRunLoop::GetCurrent();
    CNativeTimerProvider timers(&loop);
    std::vector<std::string> log;
    int count = 0;
    CCall* self = nullptr;
    // On its third run the command removes its own timer, with false, so that it is not deleted
    // while its body is running.
    CCall repeating([&] {
      log.push_back("tick" + std::to_string(++count));
      if (count == 3)
        timers.RemoveTimer(self, false);
    });
    self = &repeating;
    CCall once([&] { log.push_back("once"); });
    timers.AddTimer(10, &repeating);
    timers.AddTimer(0, &once);
    // 150 ms leave room for many more ticks at 10 ms, so a timer that outlived its removal would
    // show up in the log.
    const double end = CRunLoop::NowMs() + 150;
    while (CRunLoop::NowMs() < end)
      loop.RunOnce(Korva::Platform::NativeGUI::kRunLoopDefaultMode, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"once", "tick1", "tick2", "tick3"}));
    // The one left is the timer added with 0: it fired a single time but stays in the list.
    EXPECT_EQ(timers.GetTimerCount(), 1);
  });
  thread.join();
}

TEST(NativeTimerProvider, ATimerAddedWhileDetachedFiresWhenDueOnceAttached)
{
  std::thread thread([] {
    CRunLoop& loop = CRunLoop::GetCurrent();
    CNativeTimerProvider timers;
    int fired = 0;
    std::atomic<int> deleted{0};
    CCall tick([&] { ++fired; });
    timers.AddTimer(5, &tick);
    // Adding the same command again makes no second timer, so the count stays at 1.
    timers.AddTimer(20, &tick);
    EXPECT_EQ(timers.GetTimerCount(), 1);
    // 40 ms is longer than both delays, yet nothing fires, because the provider has no loop so
    // far.
    loop.RunOnce(Korva::Platform::NativeGUI::kRunLoopDefaultMode, 40);
    EXPECT_EQ(fired, 0);
    // The moment first scheduled has passed: it fires at once.
    timers.SetRunLoop(&loop);
    // This pass does not wait, so the timer fires only if it counts as due already. A delay
    // started anew on attaching would leave it at 0.
    loop.RunOnce(Korva::Platform::NativeGUI::kRunLoopDefaultMode, 0);
    EXPECT_EQ(fired, 1);
    // This command was never added as a timer. Handed over with true, it must be deleted all the
    // same.
    timers.RemoveTimer(new CCall([] {}, &deleted), true);
    EXPECT_EQ(deleted.load(), 1);
  });
  thread.join();
}
} // namespace

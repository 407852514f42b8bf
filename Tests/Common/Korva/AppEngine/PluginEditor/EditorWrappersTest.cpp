/*
 * Exercises actions and commands that queue a member call on an invoker, and an event provider
 * that moves notifications to the invoker's thread. The queue is run by hand: work waits until
 * RunAll, so a test can look at the state between the request and the run. COwner supplies the
 * work, the enabled state and its event, while CCounter is hooked to events through a command and
 * counts the notifications. The capture and thread helpers add a nesting depth and a real thread
 * check.
 */
#include "Korva/Core/Values/CCapture.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Proxies/CThreadSafeEventProvider.h"
#include "Korva/DataModel/Objects/Actions/TConstAsyncActionWrapper.h"
#include "Korva/System/Invokers/TAsyncCommand.h"
#include "Support/CQueueInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace Korva::DataModel {
namespace {
using Korva::Testing::CQueueInvoker;

// A queue whose thread is the test's main thread: IsCurrentThread answers
// for the calling thread.
class CThreadQueue : public CQueueInvoker
{
public:
  // The provider tests rely on this answer: the same Notify call runs at once or is queued
  // depending on the calling thread.
  bool IsCurrentThread() override { return std::this_thread::get_id() == m_owner; }

private:
  // Taken at construction, so the queue has to be created on the thread that is to own it.
  std::thread::id m_owner = std::this_thread::get_id();
};

// A capture whose levels nest, as the skin's gesture capture does.
class CCountingCapture : public Core::ICapture
{
public:
  // Neither event is ever notified by this class; only the depth changes.
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_begin; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_end; }
  bool IsCapturing() const override { return m_depth > 0; }
  void BeginCapture() override { ++m_depth; }
  void EndCapture() override
  {
    // An end without a begin is ignored, so the depth never drops below 0.
    if (m_depth > 0)
      --m_depth;
  }
  int GetDepth() const { return m_depth; }

private:
  int m_depth = 0;
  Core::CEventProvider m_begin, m_end;
};

// The target whose members are handed to the wrappers by pointer. Setting enabled does not raise
// enabledChanged; a test has to notify it itself.
class COwner
{
public:
  void Work() { ++runs; }
  bool CanWork() const { return enabled; }
  Core::IEventProvider& GetEnabledEvent() { return enabledChanged; }
  int runs = 0;
  bool enabled = true;
  Core::CEventProvider enabledChanged;
};

class CCounter
{
public:
  void Count() { ++count; }
  int count = 0;
};

// Two Execute calls queue two runs, but the running event fires only when the action becomes busy
// and when it becomes idle: the count is 1 after queuing and 2, not 4, after both runs.
TEST(AsyncActionWrapperTest, RunsLaterAndReportsRunningOnceAroundQueuedRuns)
{
  COwner owner;
  CQueueInvoker queue;
  Objects::TConstAsyncActionWrapper<COwner> action(&owner, &COwner::Work, &queue);
  CCounter running;
  Core::TCommand<CCounter> countRunning(&running, &CCounter::Count);
  action.GetRunningEvent().AddListener(countRunning);

  action.Execute();
  action.Execute();
  EXPECT_EQ(owner.runs, 0);
  EXPECT_TRUE(action.IsRunning());
  EXPECT_EQ(running.count, 1);
  queue.RunAll();
  EXPECT_EQ(owner.runs, 2);
  EXPECT_FALSE(action.IsRunning());
  EXPECT_EQ(running.count, 2);
}

TEST(AsyncActionWrapperTest, HoldsAGestureInProgressUntilItsRun)
{
  COwner owner;
  CQueueInvoker queue;
  CCountingCapture capture;
  Objects::TConstAsyncActionWrapper<COwner> action(&owner, &COwner::Work, &queue, &capture);
  action.Execute();
  EXPECT_EQ(capture.GetDepth(), 0) << "no gesture, none started";
  // Drains the first run, so only one is pending once the gesture starts.
  queue.RunAll();

  // The depth goes to 1 here, to 2 when Execute takes its own level, and back to 1 at EndCapture.
  // The queued run releases the last level.
  capture.BeginCapture();
  action.Execute();
  capture.EndCapture();
  EXPECT_TRUE(capture.IsCapturing()) << "the action keeps the gesture open";
  queue.RunAll();
  EXPECT_FALSE(capture.IsCapturing());
  EXPECT_EQ(action.GetHeldCaptures(), 0);
}

TEST(AsyncActionWrapperTest, EnabledFollowsTheOwnerAndItsEvent)
{
  COwner owner;
  CQueueInvoker queue;
  Objects::TConstAsyncActionWrapper<COwner> action(&owner, &COwner::Work, &queue, nullptr, &COwner::CanWork,
                                                    &COwner::GetEnabledEvent);
  CCounter changes;
  Core::TCommand<CCounter> countChanges(&changes, &CCounter::Count);
  action.GetEnabledChangedEvent().AddListener(countChanges);
  // The flag changes before the event is raised, so a listener that asks for the state already
  // sees the new value.
  owner.enabled = false;
  owner.enabledChanged.Notify();
  EXPECT_FALSE(action.IsEnabled());
  EXPECT_EQ(changes.count, 1);
}

// The inner scope destroys the action while its run is still queued. The owner lives on, so a run
// count of 0 shows that the run was dropped.
TEST(AsyncActionWrapperTest, ARunStillQueuedWhenTheActionGoesNeverStarts)
{
  COwner owner;
  CQueueInvoker queue;
  {
    Objects::TConstAsyncActionWrapper<COwner> action(&owner, &COwner::Work, &queue);
    action.Execute();
  }
  queue.RunAll();
  EXPECT_EQ(owner.runs, 0);
}

TEST(AsyncCommandTest, QueuesTheMemberOnTheInvoker)
{
  COwner owner;
  CQueueInvoker queue;
  System::TAsyncCommand<COwner> command(&owner, &COwner::Work, &queue);
  command.Execute();
  EXPECT_EQ(owner.runs, 0);
  queue.RunAll();
  EXPECT_EQ(owner.runs, 1);
}

TEST(ThreadSafeEventProviderTest, NotificationsOfOtherThreadsRunOnTheInvokersThread)
{
  CThreadQueue queue;
  CThreadSafeEventProvider event(&queue);
  CCounter listener;
  Core::TCommand<CCounter> count(&listener, &CCounter::Count);
  event.AddListener(count);
  event.Notify();
  EXPECT_EQ(listener.count, 1) << "on its own thread at once";
  std::thread other([&] { event.Notify(); });
  // Joining first means the other thread has finished its Notify before the count is read; the
  // unchanged 1 then shows that the call was queued, not merely late.
  other.join();
  EXPECT_EQ(listener.count, 1);
  queue.RunAll();
  EXPECT_EQ(listener.count, 2);
}

// The listener and the queue outlive the event, so a count of 0 can only come from the dropped
// notification.
TEST(ThreadSafeEventProviderTest, APostedNotificationOutlivedByNoEventIsDropped)
{
  CThreadQueue queue;
  CCounter listener;
  Core::TCommand<CCounter> count(&listener, &CCounter::Count);
  {
    CThreadSafeEventProvider event(&queue);
    event.AddListener(count);
    std::thread other([&] { event.Notify(); });
    other.join();
  }
  queue.RunAll();
  EXPECT_EQ(listener.count, 0);
}

} // namespace
} // namespace Korva::DataModel

/*
 * Tests CThread's start, join, identity and scheduling, and CCommandThread's ownership of its
 * command. Most thread tests run ProbeBody on an SProbe, which keeps the new thread alive on an
 * event while the test inspects it; the order is start, inspect, signal, join. Priority tests go
 * through StartAndReadPolicy and accept that a machine may refuse realtime scheduling. The test
 * that gives up the permission for good does so in a child process, so that the other tests keep
 * theirs.
 */
#include "Korva/System/CCommandThread.h"
#include "Korva/System/CEvent.h"
#include "Korva/System/CThread.h"

#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace Korva::System;
using Korva::Testing::kPatienceMs;

// Shared by a test and the thread it starts. The counters are atomic because both sides touch
// them; thread is a plain pointer, so it must be set before Start.
struct SProbe
{
  std::atomic<int> runs{0};
  std::atomic<bool> sawItselfCurrent{false};
  CThread* thread = nullptr;
  CEvent release{false};
};

void ProbeBody(void* data)
{
  SProbe* probe = static_cast<SProbe*>(data);
  ++probe->runs;
  if (probe->thread)
    probe->sawItselfCurrent = probe->thread->IsCurrentThread();
  // Holds the thread until the test has looked at it; the time limit keeps a missed signal from
  // blocking Join for good.
  probe->release.Wait(kPatienceMs);
}

TEST(CThreadTest, RunsItsFunctionOnceAndJoins)
{
  SProbe probe;
  CThread thread(&probe, &ProbeBody, false);
  // The probe and the thread refer to each other, so this link can only be made once both exist,
  // and the body reads it as soon as it runs.
  probe.thread = &thread;
  thread.Join();
  EXPECT_EQ(probe.runs.load(), 0) << "Join of a thread never started returns at once";
  EXPECT_EQ(thread.Start(-1.0f), 0);
  // Asked while the probe still waits for its signal, so the answer is about a running thread and
  // not a finished one.
  EXPECT_FALSE(thread.IsCurrentThread());
  probe.release.Signal();
  thread.Join();
  thread.Join();
  EXPECT_EQ(probe.runs.load(), 1);
  EXPECT_TRUE(probe.sawItselfCurrent.load());

  // With no function to run, construction and Join must still return.
  CThread empty(nullptr, nullptr, true);
  empty.Join();
}

// Other threads ask whether they are the thread while its owner starts and
// joins it; the answer must be false for them, and (in the ThreadSanitizer
// build) the question must not race with the owner's bookkeeping.
TEST(CThreadTest, OtherThreadsMayAskIsCurrentThreadDuringStartAndJoin)
{
  SProbe probe;
  probe.release.Signal();
  CThread thread(&probe, &ProbeBody, false);
  probe.thread = &thread;
  std::atomic<bool> done{false};
  std::atomic<int> wrongAnswers{0};
  // Keeps asking across all 200 rounds, so that some questions fall within Start and Join
  // themselves.
  std::thread asker([&] {
    while (!done.load())
    {
      if (thread.IsCurrentThread())
        ++wrongAnswers;
    }
  });
  for (int round = 0; round < 200; ++round)
  {
    thread.Start(-1.0f);
    thread.Join();
  }
  done = true;
  asker.join();
  EXPECT_EQ(wrongAnswers.load(), 0);
  EXPECT_EQ(probe.runs.load(), 200);
  EXPECT_TRUE(probe.sawItselfCurrent.load());
}

int PolicyOf(CThread& thread, int* priority)
{
  int policy = -1;
  sched_param parameters{};
  pthread_getschedparam(thread.GetHandle(), &policy, &parameters);
  *priority = parameters.sched_priority;
  return policy;
}

// Starts a probe thread at priority, reads its policy and priority, ends it.
int StartAndReadPolicy(float priority, int* schedPriority, int* status)
{
  SProbe probe;
  CThread thread(&probe, &ProbeBody, false);
  *status = thread.Start(priority);
  // The handle is valid only until the join, so the policy is read while the probe is still held.
  const int policy = PolicyOf(thread, schedPriority);
  probe.release.Signal();
  thread.Join();
  return policy;
}

TEST(CThreadTest, DefaultPriorityKeepsTheInheritedPolicy)
{
  int priority = -1;
  int status = -1;
  EXPECT_EQ(StartAndReadPolicy(-1.0f, &priority, &status), SCHED_OTHER);
  EXPECT_EQ(status, 0);
}

TEST(CThreadTest, FractionsMapOntoTheRangeOfTheInheritedPolicy)
{
  // The mapping is only visible under a policy with a range: run the starts
  // from a FIFO thread, whose policy new threads inherit.
  bool permitted = false;
  int low = -1, middle = -1, high = -1, status = -1;
  // A thread of its own takes the FIFO policy, which leaves the test runner's scheduling as it
  // was. The join below also makes the plain variables written here readable afterwards.
  std::thread realtime([&] {
    sched_param parameters{};
    parameters.sched_priority = 10;
    permitted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
    if (!permitted)
      return;
    StartAndReadPolicy(0.0f, &low, &status);
    StartAndReadPolicy(0.5f, &middle, &status);
    StartAndReadPolicy(1.0f, &high, &status);
  });
  realtime.join();
  if (!permitted)
    GTEST_SKIP() << "this process may not use realtime scheduling";
  const int lowest = sched_get_priority_min(SCHED_FIFO);
  const int highest = sched_get_priority_max(SCHED_FIFO);
  EXPECT_EQ(low, lowest);
  // With Linux's FIFO range of 1 to 99 this is 1 + int(98 * 0.5) = 50.
  EXPECT_EQ(middle, lowest + static_cast<int>((highest - lowest) * 0.5f));
  EXPECT_EQ(high, highest);
  EXPECT_EQ(status, 0);
}

// Counts warnings and ignores messages of other types, so that tests can tell how often a refusal
// was reported.
class CCountingLog : public Korva::Core::IMessageLog
{
public:
  void AddMessage(int type, const char*, unsigned) override
  {
    if (type == kWarning)
      ++Warnings;
  }
  std::atomic<int> Warnings{0};
};

TEST(CThreadTest, TopPriorityAsksForRealtimeAndFallsBackQuietly)
{
  CCountingLog log;
  SetThreadMessageLog(&log);
  int priority = -1;
  int status = -1;
  const int policy = StartAndReadPolicy(1.0f, &priority, &status);
  const int secondPolicy = StartAndReadPolicy(1.0f, &priority, &status);
  // The log lives on this stack frame, so it is detached before the test returns.
  SetThreadMessageLog(nullptr);
  // Whether realtime is granted depends on the machine, so the status of the second start picks
  // which outcome is checked.
  if (status == 0)
  {
    EXPECT_EQ(policy, SCHED_FIFO);
    EXPECT_EQ(secondPolicy, SCHED_FIFO);
    EXPECT_EQ(priority, sched_get_priority_max(SCHED_FIFO));
  }
  else
  {
    // Refused: the threads ran at normal policy, reported at most once.
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_LE(log.Warnings.load(), 1);
  }
}

// Takes realtime scheduling away from this process, as on a desktop where
// RLIMIT_RTPRIO is 0 and the user has no special capability.
bool DropRealtimePermission()
{
  rlimit limit{0, 0};
  if (setrlimit(RLIMIT_RTPRIO, &limit) != 0)
    return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 of the capability interface passes 64 bits as two 32-bit halves, hence two elements,
  // with the division choosing the element and the remainder the bit.
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0)
    return false;
  const unsigned bit = 1u << (CAP_SYS_NICE % 32);
  data[CAP_SYS_NICE / 32].effective &= ~bit;
  // The permitted bit goes too, since a capability that stays permitted can be made effective
  // again.
  data[CAP_SYS_NICE / 32].permitted &= ~bit;
  return syscall(SYS_capset, &header, data) == 0;
}

void StartRealtimeThreadsWithoutPermission()
{
  // Code 2 marks a permission that could not be dropped, apart from code 1 for a wrong outcome.
  if (!DropRealtimePermission())
    std::exit(2);
  CCountingLog log;
  SetThreadMessageLog(&log);
  int priority = -1;
  int status = 0;
  bool allRefused = true;
  bool allNormal = true;
  for (int i = 0; i < 3; ++i)
  {
    // The call stands before the && so that each of the three starts takes place even after a
    // mismatch; the next line then uses the status this call stored.
    allNormal = StartAndReadPolicy(1.0f, &priority, &status) == SCHED_OTHER && allNormal;
    allRefused = status != 0 && allRefused;
  }
  SetThreadMessageLog(nullptr);
  // Exactly one warning for three refusals shows that the report is not repeated. The result
  // travels as the exit code, the one thing the parent checks.
  std::exit(allRefused && allNormal && log.Warnings.load() == 1 ? 0 : 1);
}

TEST(CThreadTest, RefusedRealtimeRunsAtNormalPolicyAndIsReportedOnce)
{
  // The child re-runs only this test, so the refusal is its first.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartRealtimeThreadsWithoutPermission(), ::testing::ExitedWithCode(0), "");
  // The style is a process-wide flag, so it is put back for later tests.
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(CThreadTest, LogicalProcessorCountMatchesGetconf)
{
  FILE* pipe = popen("getconf _NPROCESSORS_ONLN", "r");
  ASSERT_NE(pipe, nullptr);
  int expected = 0;
  const bool read = std::fscanf(pipe, "%d", &expected) == 1;
  pclose(pipe);
  if (!read)
    GTEST_SKIP() << "getconf is not available";
  EXPECT_EQ(GetLogicalProcessorCount(), expected);
}

// Counts runs in itself but destructions in a counter owned by the test, which can still be read
// once the command is gone.
class CCountingCommand : public Korva::Core::ICommand
{
public:
  explicit CCountingCommand(std::atomic<int>& destroyed) : m_destroyed(destroyed) {}
  ~CCountingCommand() override { ++m_destroyed; }
  void Execute() override { ++Runs; }

  std::atomic<int> Runs{0};

private:
  std::atomic<int>& m_destroyed;
};

TEST(CCommandThreadTest, RunsTheCommandOnceAndDeletesItOnlyWhenOwned)
{
  std::atomic<int> destroyed{0};
  CCountingCommand borrowed(destroyed);
  {
    // This command lives on the stack, so a thread that deleted it would be freeing memory that
    // never came from new.
    CCommandThread thread(&borrowed, false, true);
    thread.Join();
  }
  EXPECT_EQ(borrowed.Runs.load(), 1);
  EXPECT_EQ(destroyed.load(), 0);

  auto* owned = new CCountingCommand(destroyed);
  {
    CCommandThread thread(owned, true, false);
    thread.Start(0.5f);
    thread.Join();
    // Read inside the scope, because the owned command is expected to be gone once the thread
    // object is.
    EXPECT_EQ(owned->Runs.load(), 1);
  }
  EXPECT_EQ(destroyed.load(), 1);
}

} // namespace

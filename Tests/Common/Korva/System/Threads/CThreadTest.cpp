#include "Korva/System/Threads/CCommandThread.h"
#include "Korva/System/Locks/CEvent.h"
#include "Korva/System/Threads/CThread.h"

#include "Common/Korva/System/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace Korva::System;
using Korva::Testing::kPatienceMs;

struct SProbe
{
  std::atomic<pid_t> tid{0};
  std::atomic<int> firstPolicy{-1};
  std::atomic<int> runs{0};
  std::atomic<bool> sawItselfCurrent{false};
  CThread* thread = nullptr;
  CEvent release{false};
};

void ProbeBody(void* data)
{
  SProbe* probe = static_cast<SProbe*>(data);
  // What the thread runs with from its first instruction.
  probe->firstPolicy = sched_getscheduler(0);
  probe->tid = gettid();
  ++probe->runs;
  if (probe->thread)
    probe->sawItselfCurrent = probe->thread->IsCurrentThread();
  probe->release.Wait(kPatienceMs);
}

TEST(CThreadTest, RunsItsFunctionOnceAndJoins)
{
  SProbe probe;
  CThread thread(&probe, &ProbeBody, false);
  probe.thread = &thread;
  thread.Join();
  EXPECT_EQ(probe.runs.load(), 0) << "Join of a thread never started returns at once";
  EXPECT_EQ(thread.Start(-1.0f), 0);
  EXPECT_FALSE(thread.IsCurrentThread());
  probe.release.Signal();
  thread.Join();
  thread.Join();
  EXPECT_EQ(probe.runs.load(), 1);
  EXPECT_TRUE(probe.sawItselfCurrent.load());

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

// The scheduling a started thread really has, read from the kernel by its
// thread id.
struct SScheduling
{
  int status = -1;
  int policy = -1;
  int firstPolicy = -1;
  int priority = -1;
  int nice = -100;
};

SScheduling StartAndReadScheduling(float priority)
{
  SProbe probe;
  CThread thread(&probe, &ProbeBody, false);
  SScheduling result;
  result.status = thread.Start(priority);
  if (!Korva::Testing::WaitUntil([&] { return probe.tid.load() != 0; }))
    return result;
  const pid_t tid = probe.tid.load();
  sched_param parameters{};
  result.policy = sched_getscheduler(tid);
  sched_getparam(tid, &parameters);
  result.priority = parameters.sched_priority;
  errno = 0;
  result.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  result.firstPolicy = probe.firstPolicy.load();
  probe.release.Signal();
  thread.Join();
  return result;
}

// Starts a probe thread at priority, reads its policy and priority, ends it.
int StartAndReadPolicy(float priority, int* schedPriority, int* status)
{
  const SScheduling scheduling = StartAndReadScheduling(priority);
  *schedPriority = scheduling.priority;
  *status = scheduling.status;
  return scheduling.policy;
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
  EXPECT_EQ(low, lowest);
  EXPECT_EQ(middle, lowest + static_cast<int>((kRealtimeTopPriority - lowest) * 0.5f));
  EXPECT_EQ(high, kRealtimeTopPriority);
  EXPECT_EQ(status, 0);
}

class CCountingLog : public Korva::Core::IMessageLog
{
public:
  void AddMessage(int type, const char*, unsigned) override
  {
    ++Messages;
    if (type == kWarning)
      ++Warnings;
  }
  std::atomic<int> Messages{0};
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
  SetThreadMessageLog(nullptr);
  if (status == 0)
  {
    EXPECT_EQ(policy, SCHED_FIFO);
    EXPECT_EQ(secondPolicy, SCHED_FIFO);
    // The level of a host's audio thread, below the kernel's threads at 99.
    EXPECT_EQ(priority, kRealtimeTopPriority);
    EXPECT_LT(priority, sched_get_priority_max(SCHED_FIFO));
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
bool DropRealtimePermission(rlim_t realtimeLimit = 0)
{
  rlimit limit{realtimeLimit, realtimeLimit};
  if (setrlimit(RLIMIT_RTPRIO, &limit) != 0)
    return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0)
    return false;
  const unsigned bit = 1u << (CAP_SYS_NICE % 32);
  data[CAP_SYS_NICE / 32].effective &= ~bit;
  data[CAP_SYS_NICE / 32].permitted &= ~bit;
  return syscall(SYS_capset, &header, data) == 0;
}

void StartRealtimeThreadsWithoutPermission()
{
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
    allNormal = StartAndReadPolicy(1.0f, &priority, &status) == SCHED_OTHER && allNormal;
    allRefused = status != 0 && allRefused;
  }
  SetThreadMessageLog(nullptr);
  std::exit(allRefused && allNormal && log.Warnings.load() == 1 ? 0 : 1);
}

TEST(CThreadTest, RefusedRealtimeRunsAtNormalPolicyAndIsReportedOnce)
{
  // The child re-runs only this test, so the refusal is its first.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartRealtimeThreadsWithoutPermission(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// Without a log the report is kept, not printed: inside a host the
// process's output streams are the host's.
void StartARealtimeThreadWithoutALog()
{
  char name[] = "/tmp/korva-thread-output-XXXXXX";
  const int output = mkstemp(name);
  if (output < 0)
    std::_Exit(2);
  unlink(name);
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  int priority = -1;
  int status = 0;
  StartAndReadPolicy(1.0f, &priority, &status);
  std::fflush(stdout);
  std::fflush(stderr);
  const off_t printed = lseek(output, 0, SEEK_END);
  CCountingLog log;
  SetThreadMessageLog(&log);
  const int delivered = log.Messages.load();
  SetThreadMessageLog(nullptr);
  std::_Exit(printed == 0 && delivered == 1 ? 0 : 1);
}

TEST(CThreadTest, TheSchedulingReportGoesToTheNextLogAndIsNeverPrinted)
{
  // The child re-runs only this test, so the report is its first.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartARealtimeThreadWithoutALog(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// An audio group's set-up: no capability, but RLIMIT_RTPRIO allows some
// realtime priority. A realtime thread gets what the limit allows.
void StartRealtimeThreadsUnderALimit(rlim_t limit)
{
  if (!DropRealtimePermission(limit))
    std::exit(2);
  CCountingLog log;
  SetThreadMessageLog(&log);
  const SScheduling first = StartAndReadScheduling(1.0f);
  const SScheduling second = StartAndReadScheduling(1.0f);
  SetThreadMessageLog(nullptr);
  const int expected = std::min(static_cast<int>(limit), kRealtimeTopPriority);
  const bool clamped = first.status == 0 && first.policy == SCHED_FIFO && first.priority == expected &&
                       second.policy == SCHED_FIFO && second.priority == expected;
  // Reported once, as a warning only when the limit cut the priority.
  const bool reported = log.Messages.load() == 1 && log.Warnings.load() == (expected < kRealtimeTopPriority ? 1 : 0);
  std::exit(clamped && reported ? 0 : 1);
}

// A thread of SCHED_IDLE without the right to leave it (an unprivileged
// background job) starts threads of every priority: each still runs, even
// where its scheduling is refused.
void StartThreadsFromAnIdleThreadWithoutPermission()
{
  sched_param none{};
  if (!DropRealtimePermission() || sched_setscheduler(0, SCHED_IDLE, &none) != 0)
    std::exit(2);
  std::atomic<int> runs{0};
  auto count = [](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); };
  const float priorities[] = {-1.0f, 0.0f, 0.5f, 0.99f, 1.0f};
  for (const float priority : priorities)
  {
    CThread thread(&runs, count, false);
    thread.Start(priority);
    thread.Join();
  }
  std::exit(runs.load() == 5 ? 0 : 1);
}

TEST(CThreadTest, ThreadsStartedFromAnIdleThreadRunWhateverTheirPriority)
{
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartThreadsFromAnIdleThreadWithoutPermission(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// Raising the hard RLIMIT_RTPRIO takes CAP_SYS_RESOURCE.
bool CanRaiseTheRealtimeLimit()
{
  rlimit limit{};
  getrlimit(RLIMIT_RTPRIO, &limit);
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= 98)
    return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0)
    return false;
  return (data[CAP_SYS_RESOURCE / 32].effective & (1u << (CAP_SYS_RESOURCE % 32))) != 0;
}

TEST(CThreadTest, RealtimeThreadsTakeThePriorityThatRlimitRtprioAllows)
{
  if (!CanRaiseTheRealtimeLimit())
    GTEST_SKIP() << "this process may not raise RLIMIT_RTPRIO (no CAP_SYS_RESOURCE)";
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const rlim_t limit : {1, 40, 69, 70, 98})
    EXPECT_EXIT(StartRealtimeThreadsUnderALimit(limit), ::testing::ExitedWithCode(0), "") << "limit " << limit;
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(CThreadTest, RealtimeSchedulingIsSetBeforeTheThreadRuns)
{
  const SScheduling scheduling = StartAndReadScheduling(1.0f);
  if (scheduling.status != 0)
    GTEST_SKIP() << "this process may not use realtime scheduling";
  EXPECT_EQ(scheduling.firstPolicy, SCHED_FIFO);
}

TEST(CThreadTest, FractionsUnderNormalSchedulingMapToNiceLevels)
{
  struct SCase
  {
    float priority;
    int policy;
    int nice;
  };
  // Run from a thread of nice 0, as a host's threads usually are.
  for (const SCase& expected : {SCase{0.0f, SCHED_IDLE, -100}, SCase{0.25f, SCHED_OTHER, 14},
                                SCase{0.5f, SCHED_OTHER, 10}, SCase{0.99f, SCHED_OTHER, 0}})
  {
    const SScheduling scheduling = StartAndReadScheduling(expected.priority);
    EXPECT_EQ(scheduling.status, 0) << expected.priority;
    EXPECT_EQ(scheduling.policy, expected.policy) << expected.priority;
    if (expected.nice != -100)
    {
      EXPECT_EQ(scheduling.nice, expected.nice) << expected.priority;
    }
  }
}

void WaitForStopRequest(void* data)
{
  auto* finished = static_cast<std::atomic<bool>*>(data);
  while (!CThread::IsCurrentThreadStopRequested())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  finished->store(true);
}

TEST(CThreadTest, CancelIsAStopRequestTheThreadSees)
{
  std::atomic<bool> finished{false};
  CThread thread(&finished, &WaitForStopRequest, false);
  thread.Start(-1.0f);
  EXPECT_FALSE(thread.IsStopRequested());
  thread.Cancel();
  thread.Join();
  EXPECT_TRUE(finished.load());
}

void RunForAWhile(void* data)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  static_cast<std::atomic<bool>*>(data)->store(true);
}

TEST(CThreadTest, DestroyingARunningThreadJoinsIt)
{
  std::atomic<bool> finished{false};
  {
    CThread thread(&finished, &RunForAWhile, true);
  }
  EXPECT_TRUE(finished.load());

  std::atomic<bool> stopped{false};
  {
    CThread thread(&stopped, &WaitForStopRequest, true);
  }
  EXPECT_TRUE(stopped.load()) << "the destructor asks the thread to stop first";
}

// A thread cannot wait for its own end: a Join from inside (a worker whose
// command stops it) leaves the thread to its owner, whose Join still waits.
struct SSelfJoin
{
  CThread* thread = nullptr;
  std::atomic<bool> selfJoined{false};
  std::atomic<bool> finished{false};
  CEvent release{false};
};

void JoinItself(void* data)
{
  auto* state = static_cast<SSelfJoin*>(data);
  state->thread->Join();
  state->selfJoined = true;
  state->release.Wait(kPatienceMs);
  state->finished = true;
}

TEST(CThreadTest, JoinFromTheThreadItselfLeavesItToTheOwner)
{
  SSelfJoin state;
  CThread thread(&state, &JoinItself, false);
  state.thread = &thread;
  thread.Start(-1.0f);
  ASSERT_TRUE(Korva::Testing::WaitUntil([&] { return state.selfJoined.load(); }));
  EXPECT_TRUE(thread.IsStarted());
  state.release.Signal();
  thread.Join();
  EXPECT_TRUE(state.finished.load()) << "the owner's Join returned before the thread ended";
  EXPECT_FALSE(thread.IsStarted());
}

// A thread that destroys its own CThread is detached and runs on; asking
// for a stop request afterwards must not read the freed object.
struct SSelfDelete
{
  CThread* thread = nullptr;
  CEvent started{false};
  std::atomic<bool> askedAfterwards{false};
  std::atomic<bool> stopRequested{true};
};

void DeleteItself(void* data)
{
  auto* state = static_cast<SSelfDelete*>(data);
  state->started.Wait(kPatienceMs);
  delete state->thread;
  state->stopRequested = CThread::IsCurrentThreadStopRequested();
  state->askedAfterwards = true;
}

TEST(CThreadTest, ThreadThatDeletesItsOwnObjectRunsOnDetached)
{
  SSelfDelete state;
  state.thread = new CThread(&state, &DeleteItself, false);
  state.thread->Start(-1.0f);
  state.started.Signal();
  ASSERT_TRUE(Korva::Testing::WaitUntil([&] { return state.askedAfterwards.load(); }));
  EXPECT_FALSE(state.stopRequested.load()) << "a detached thread has no CThread to ask it to stop";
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
    CCommandThread thread(&borrowed, CCommandThread::ECommand::kBorrowed, CCommandThread::EStart::kNow);
    thread.Join();
  }
  EXPECT_EQ(borrowed.Runs.load(), 1);
  EXPECT_EQ(destroyed.load(), 0);

  auto* owned = new CCountingCommand(destroyed);
  {
    CCommandThread thread(owned, CCommandThread::ECommand::kOwned, CCommandThread::EStart::kLater);
    thread.Start(0.5f);
    thread.Join();
    EXPECT_EQ(owned->Runs.load(), 1);
  }
  EXPECT_EQ(destroyed.load(), 1);
}

} // namespace

#include "Korva/System/Threads/CWorkerTasksScheduler.h"

#include "Korva/System/Locks/Futex.h"
#include "Korva/System/Locks/SpinWait.h"

#include <algorithm>
#include <sched.h>

namespace Korva::System {

namespace {

// How long a pool thread that ran out of work keeps looking before it goes
// back to its pool: longer than the gap between a task and its successor,
// far shorter than the gap between two audio blocks.
constexpr auto kHelperLookTime = std::chrono::microseconds(30);
// How long the caller polls for work or for the end of the run before it
// sleeps: about the time it takes to wake a sleeping thread.
constexpr auto kCallerPollTime = std::chrono::microseconds(100);
// ... and for a heavy graph (see kHeavyWorkNs), until the end of the run
// within this bound: the caller has nothing else to do, and a caller that
// sleeps pays a wake-up (tens of microseconds on a virtual machine) after
// the last task is through.
constexpr auto kHeavyCallerPollTime = std::chrono::microseconds(2000);
// Waking a sleeping thread costs its waker several microseconds (tens on a
// virtual machine) and the woken thread arrives later still: a graph whose
// whole work takes less than this runs on the caller alone.
constexpr std::int64_t kSoloWorkLimitNs = 20000;
// The caller wakes one helper; every helper that arrives and still finds
// work waiting wakes up to this many more, so the cost of the wake-ups is
// spread over the helpers instead of lying on the caller's path.
constexpr int kCallerWakes = 1;
constexpr int kHelperWakes = 2;
// ... unless the graph's work dwarfs a wake-up: then the caller wakes all
// the helpers the ready work needs.
constexpr std::int64_t kHeavyWorkNs = 100000;
// How long a helper woken ahead of a run waits for it: longer than the
// owner's work before the run (the first cells of a block), far shorter
// than the gap between two blocks, so an owner that stops calling Run lets
// the pool threads sleep.
constexpr auto kAheadWaitTime = std::chrono::microseconds(500);
// An ahead wake costs the owner a wake-up call (tens of microseconds on a
// virtual machine when the threads sleep, next to nothing when the pool
// polls for the expected run) and pays off only when the owner's work
// before the run leaves the woken threads time to start: the previous
// block's gap between the ahead wake and the run must be at least this.
// Polling pool threads join within a few microseconds, and an owner that
// wakes where its block begins (a grid, before its input copy, meters and
// PRE cells) leaves them tens of microseconds on a loaded machine, whose
// caches the block then finds cold.
constexpr std::int64_t kAheadWorthNs = 10000;
// Runs further apart than this are not taken for a steady pace (an audio
// block of 4096 frames at 44.1 kHz lasts 93 ms).
constexpr std::int64_t kMaxPacedIntervalNs = 100000000;

// Whether the calling thread is inside Run of some scheduler.
thread_local bool t_isRunCaller = false;
// Tasks this thread ran since it last timed one.
constexpr int kWorkSample = 8;
thread_local int t_tasksSinceSample = kWorkSample - 1;

// Waits for the helpers counted in count to leave: they are a few
// instructions from it, unless the system took their processor.
void WaitUntilNone(const std::atomic<std::int32_t>& count)
{
  for (int spins = 0; count.load(std::memory_order_seq_cst) != 0; ++spins)
  {
    if (spins < 4096)
      PauseProcessor();
    else
      sched_yield();
  }
}

std::int64_t NowNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

} // namespace

// ---------------------------------------------------------------------------
// ScheduledWorkerTask

ScheduledWorkerTask::ScheduledWorkerTask(Core::ICommand* command, bool owned, CWorkerTasksScheduler* scheduler)
    : m_scheduler(scheduler),
      m_command(command, owned ? Core::TOwnership<Core::ICommand>::Owned : Core::TOwnership<Core::ICommand>::Borrowed)
{}

ScheduledWorkerTask::~ScheduledWorkerTask() = default;

void ScheduledWorkerTask::Execute()
{
  if (m_enabled)
  {
    if (Core::ICommand* command = m_command.Get())
      command->Execute();
  }
  NotifySuccessors();
}

void ScheduledWorkerTask::NotifySuccessors()
{
  // A successor whose last predecessor is through becomes ready; this
  // thread takes one ready task itself, pool threads the others.
  int ready = 0;
  for (ScheduledWorkerTask* successor : m_successors)
  {
    if (successor->m_doneCount.fetch_add(1, std::memory_order_acq_rel) + 1 == successor->m_predecessorCount)
    {
      m_scheduler->PushReady(successor);
      ++ready;
    }
  }
  if (ready > 1)
    m_scheduler->RequestHelp(ready - 1);
}

// ---------------------------------------------------------------------------
// Helpers: pool tasks that run ready tasks on pool threads

class CWorkerTasksScheduler::CHelperCommand : public virtual Core::ICommand
{
public:
  CHelperCommand(CWorkerTasksScheduler* scheduler, SHelper* helper) : m_scheduler(scheduler), m_helper(helper) {}
  void Execute() override { m_scheduler->Help(*m_helper); }

private:
  CWorkerTasksScheduler* m_scheduler;
  SHelper* m_helper;
};

void CWorkerTasksScheduler::Help(SHelper& helper)
{
  helper.active.store(true, std::memory_order_seq_cst);
  // Inside now: a waker skips it for as long as it is active, and may wake
  // it anew once it has left.
  helper.woken.store(false, std::memory_order_seq_cst);
  // The wait for a run comes before the helper counts itself inside: Run
  // waits for the helpers inside to leave, never for one waiting for the
  // next run.
  if (m_awaitingRun.load(std::memory_order_seq_cst) && !m_runActive.load(std::memory_order_seq_cst))
  {
    // Counted before looking at the flag again, so that the owner, which
    // clears it before it waits for the count, never changes the helpers
    // while we wake some of them.
    m_helpersAwaiting.fetch_add(1, std::memory_order_seq_cst);
    if (m_awaitingRun.load(std::memory_order_seq_cst))
      AwaitRun();
    m_helpersAwaiting.fetch_sub(1, std::memory_order_seq_cst);
  }
  // Counted inside before looking at the run, so that Run, which clears the
  // flag before it waits for the count, never returns while we are in it.
  m_helpersInside.fetch_add(1, std::memory_order_seq_cst);
  if (m_runActive.load(std::memory_order_seq_cst))
  {
    m_helpersJoined.fetch_add(1, std::memory_order_relaxed);
    RequestHelp(QueuedCount());
    RunReadyTasks(false);
  }
  m_helpersInside.fetch_sub(1, std::memory_order_seq_cst);
  helper.active.store(false, std::memory_order_seq_cst);
}

std::int32_t CWorkerTasksScheduler::QueuedCount() const
{
  const std::int64_t queued = static_cast<std::int64_t>(m_pushIndex.load(std::memory_order_acquire)) -
                              static_cast<std::int64_t>(m_popIndex.load(std::memory_order_acquire));
  return queued > 0 ? static_cast<std::int32_t>(queued) : 0;
}

void CWorkerTasksScheduler::RequestHelp(int readyBeyondOwn)
{
  if (m_solo.load(std::memory_order_relaxed))
    return;
  // Threads spinning for work take it without a wake-up.
  int count = readyBeyondOwn - m_spinning.load(std::memory_order_seq_cst);
  if (t_isRunCaller)
    count = m_lastWorkNs >= kHeavyWorkNs ? count : std::min(count, kCallerWakes);
  else
    count = std::min(count, kHelperWakes);
  WakeHelpers(count);
}

void CWorkerTasksScheduler::WakeHelpers(int count)
{
  if (count <= 0 || m_helpers.empty())
    return;
  int released = 0;
  int coming = 0;
  for (size_t tried = 0; tried < m_helpers.size() && coming < count; ++tried)
  {
    // Any thread that finishes a task may wake helpers: the round-robin
    // cursor is shared.
    SHelper& helper = *m_helpers[m_nextHelper.fetch_add(1, std::memory_order_relaxed) % m_helpers.size()];
    if (helper.active.load(std::memory_order_seq_cst))
      continue;
    // Already woken and on its way, or woken now. The pool task's pending
    // mark alone cannot tell: a pool thread clears it when it takes the
    // task, before the helper is active, and marking it again then would
    // wake a pool thread (a system call on this thread's way to its own
    // task) for a helper that is already coming.
    if (!helper.woken.exchange(true, std::memory_order_seq_cst) && helper.task->MarkPending())
      ++released;
    ++coming;
  }
  m_pool->ReleaseThreads(released);
}

void CWorkerTasksScheduler::WakeHelpersAhead()
{
  m_aheadCallNs = NowNs();
  if (m_lastHelpersJoined == 0 || m_helpers.empty() || m_lastAheadLeadNs < kAheadWorthNs)
    return;
  const int wanted = std::min(m_lastHelpersJoined, static_cast<int>(m_helpers.size()));
  // The owner wakes one, whose wake-up costs it least. For a graph whose
  // work dwarfs a wake-up that one wakes all the others in one call, rather
  // than starting a chain of helpers each waking a few, which on a loaded
  // machine leaves the last one still on its way when the run starts.
  m_aheadWakeShare.store(m_lastWorkNs >= kHeavyWorkNs ? wanted : kHelperWakes, std::memory_order_relaxed);
  m_aheadWakesLeft.store(wanted - kCallerWakes, std::memory_order_seq_cst);
  m_awaitingRun.store(true, std::memory_order_seq_cst);
  WakeHelpers(kCallerWakes);
}

void CWorkerTasksScheduler::ExpectNextRun(std::int64_t runStartNs, bool solo)
{
  // A block that comes late makes one long interval and the next one short:
  // the shortest of the last few is the host's period, and from it the
  // earliest time the next run may come.
  const std::int64_t interval = m_lastRunStartNs != 0 ? runStartNs - m_lastRunStartNs : 0;
  m_lastRunStartNs = runStartNs;
  m_intervalsNs[m_nextInterval] = interval > 0 && interval <= kMaxPacedIntervalNs ? interval : 0;
  m_nextInterval = (m_nextInterval + 1) % kPaceIntervals;
  std::int64_t shortest = 0;
  for (const std::int64_t recent : m_intervalsNs)
    if (recent > 0 && (shortest == 0 || recent < shortest))
      shortest = recent;
  if (solo || m_lastHelpersJoined == 0 || shortest == 0)
    return;
  m_pool->ExpectWork(this, runStartNs + shortest, std::min(m_lastHelpersJoined, static_cast<int>(m_helpers.size())));
}

void CWorkerTasksScheduler::AwaitRun()
{
  // Claim a share of the wake-ups still to make, so that each helper pays
  // for a few and none is woken twice.
  std::int32_t left = m_aheadWakesLeft.load(std::memory_order_seq_cst);
  std::int32_t claimed = 0;
  do
    claimed = std::min<std::int32_t>(left, m_aheadWakeShare.load(std::memory_order_relaxed));
  while (claimed > 0 && !m_aheadWakesLeft.compare_exchange_weak(left, left - claimed, std::memory_order_seq_cst));
  WakeHelpers(claimed);
  // Counted as spinning: the run's first wake-ups leave this helper out.
  m_spinning.fetch_add(1, std::memory_order_seq_cst);
  SpinWait(
      [this] {
        return m_runActive.load(std::memory_order_seq_cst) || !m_awaitingRun.load(std::memory_order_seq_cst);
      },
      kAheadWaitTime);
  m_spinning.fetch_sub(1, std::memory_order_seq_cst);
}

void CWorkerTasksScheduler::StopAwaitingRun()
{
  m_awaitingRun.store(false, std::memory_order_seq_cst);
  WaitUntilNone(m_helpersAwaiting);
}

void CWorkerTasksScheduler::DeleteHelpers()
{
  StopAwaitingRun();
  if (m_pool != nullptr)
    m_pool->ForgetExpectedWork(this);
  // Deleting a pool task waits until no pool thread runs it.
  for (auto& helper : m_helpers)
    delete helper->task;
  m_helpers.clear();
}

// ---------------------------------------------------------------------------
// CWorkerTasksScheduler

CWorkerTasksScheduler::CWorkerTasksScheduler(CWorkerThreadsPool* pool) : m_pool(pool) {}

CWorkerTasksScheduler::~CWorkerTasksScheduler()
{
  RemoveAllTasks();
}

ScheduledWorkerTask* CWorkerTasksScheduler::AddTask(Core::ICommand* command, bool owned)
{
  if (!m_pool)
  {
    if (owned)
      delete command;
    return nullptr;
  }
  ScheduledWorkerTask* task = new ScheduledWorkerTask(command, owned, this);
  m_tasks.push_back(task);
  // Everything Run and the edge changes need is sized here.
  EnsureCapacity();
  m_searchStack.reserve(m_tasks.size());
  return task;
}

void CWorkerTasksScheduler::EnsureCapacity()
{
  if (m_readyCapacity < m_tasks.size())
  {
    const size_t capacity = std::max<size_t>(m_tasks.size(), 2 * m_readyCapacity);
    m_ready.reset(new std::atomic<ScheduledWorkerTask*>[capacity]);
    for (size_t i = 0; i < capacity; ++i)
      m_ready[i].store(nullptr, std::memory_order_relaxed);
    m_readyCapacity = capacity;
  }
  // One helper per pool thread that a graph of this size could keep busy
  // besides the caller.
  const size_t wanted =
      std::min(static_cast<size_t>(std::max(m_pool->GetMaxThreadCount(), 0)), m_tasks.size() - 1);
  if (m_helpers.size() < wanted)
    StopAwaitingRun();
  while (m_helpers.size() < wanted)
  {
    auto helper = std::make_unique<SHelper>();
    auto* poolTask = dynamic_cast<CWorkerThreadsPool::CWorkerTask*>(
        m_pool->CreateTask(new CHelperCommand(this, helper.get()), true));
    if (poolTask == nullptr)
      break;
    helper->task = poolTask;
    m_helpers.push_back(std::move(helper));
  }
}

void CWorkerTasksScheduler::ReserveDependencies(int maxSuccessors)
{
  int count = maxSuccessors < 0 ? GetTaskCount() - 1 : maxSuccessors;
  count = std::max(count, 0);
  for (ScheduledWorkerTask* task : m_tasks)
    task->m_successors.reserve(static_cast<size_t>(count));
}

bool CWorkerTasksScheduler::Reaches(ScheduledWorkerTask* from, const ScheduledWorkerTask* target)
{
  if (++m_searchGeneration == 0)
  {
    // The marks wrapped around: start them afresh.
    for (ScheduledWorkerTask* task : m_tasks)
      task->m_searchMark = 0;
    m_searchGeneration = 1;
  }
  // Each task is pushed at most once, so the stack never outgrows the
  // capacity reserved in AddTask.
  m_searchStack.clear();
  from->m_searchMark = m_searchGeneration;
  m_searchStack.push_back(from);
  while (!m_searchStack.empty())
  {
    ScheduledWorkerTask* task = m_searchStack.back();
    m_searchStack.pop_back();
    if (task == target)
      return true;
    for (ScheduledWorkerTask* successor : task->m_successors)
    {
      if (successor->m_searchMark != m_searchGeneration)
      {
        successor->m_searchMark = m_searchGeneration;
        m_searchStack.push_back(successor);
      }
    }
  }
  return false;
}

bool CWorkerTasksScheduler::AddDependency(ScheduledWorkerTask* predecessor, ScheduledWorkerTask* successor)
{
  if (!predecessor || !successor)
    return false;
  if (Reaches(successor, predecessor))
    return false;
  predecessor->m_successors.push_back(successor);
  ++successor->m_predecessorCount;
  return true;
}

void CWorkerTasksScheduler::ClearDependencies()
{
  for (ScheduledWorkerTask* task : m_tasks)
  {
    task->m_predecessorCount = 0;
    task->m_successors.clear();
  }
}

void CWorkerTasksScheduler::SetTaskEnabled(ScheduledWorkerTask* task, bool enabled)
{
  if (task)
    task->m_enabled = enabled;
}

void CWorkerTasksScheduler::SetTaskLight(ScheduledWorkerTask* task, bool light)
{
  if (task)
    task->m_light = light;
}

void CWorkerTasksScheduler::SignalReady()
{
  m_progress.fetch_add(1, std::memory_order_seq_cst);
  if (m_callerSleeping.load(std::memory_order_seq_cst))
    FutexWake(m_progress, 1);
}

void CWorkerTasksScheduler::PushReady(ScheduledWorkerTask* task)
{
  // Sequentially consistent, as the look of a spinner that gives up is.
  const std::uint32_t slot = m_pushIndex.fetch_add(1, std::memory_order_seq_cst);
  m_ready[slot].store(task, std::memory_order_release);
  SignalReady();
}

int CWorkerTasksScheduler::PushRoots()
{
  // Before the run opens nobody else pushes, pops or waits for progress (a
  // sleeping caller would be this thread): the roots take the first slots
  // and are published with one store.
  std::uint32_t count = 0;
  for (ScheduledWorkerTask* task : m_tasks)
    if (task->m_predecessorCount == 0)
      m_ready[count++].store(task, std::memory_order_relaxed);
  m_pushIndex.store(count, std::memory_order_release);
  return static_cast<int>(count);
}

bool CWorkerTasksScheduler::HasReadyWork() const
{
  return m_popIndex.load(std::memory_order_acquire) < m_pushIndex.load(std::memory_order_acquire);
}

ScheduledWorkerTask* CWorkerTasksScheduler::PopReady()
{
  std::uint32_t index = m_popIndex.load(std::memory_order_acquire);
  for (;;)
  {
    if (index >= m_pushIndex.load(std::memory_order_acquire))
      return nullptr;
    if (m_popIndex.compare_exchange_weak(index, index + 1, std::memory_order_acq_rel))
      break;
  }
  // The slot is claimed before the task is stored into it: wait for the
  // store, a few instructions away on the pushing thread.
  ScheduledWorkerTask* task = nullptr;
  while ((task = m_ready[index].exchange(nullptr, std::memory_order_acq_rel)) == nullptr)
    PauseProcessor();
  return task;
}

void CWorkerTasksScheduler::RunTask(ScheduledWorkerTask* task, int& ran)
{
  if (task->m_enabled)
    ++ran;
  // Outside a solo run every kWorkSample-th task of a thread (light ones
  // left out) is timed, so that the next run knows whether helpers pay off
  // without a clock read around every task.
  const bool measure =
      !task->m_light && !m_solo.load(std::memory_order_relaxed) && ++t_tasksSinceSample >= kWorkSample;
  const std::int64_t start = measure ? NowNs() : 0;
  task->Execute();
  if (measure)
  {
    t_tasksSinceSample = 0;
    m_workNs.fetch_add((NowNs() - start) * kWorkSample, std::memory_order_relaxed);
    m_workSamples.fetch_add(1, std::memory_order_relaxed);
  }
  // The last task ends the run: a sleeping caller must learn of it.
  if (m_remaining.fetch_sub(1, std::memory_order_acq_rel) == 1)
    SignalReady();
}

// A solo run that turns out longer than a wake-up costs calls the helpers
// for the work still waiting.
void CWorkerTasksScheduler::CheckSoloRun(std::int64_t runStartNs)
{
  if (!m_solo.load(std::memory_order_relaxed) || NowNs() - runStartNs < kSoloWorkLimitNs)
    return;
  m_solo.store(false, std::memory_order_relaxed);
  RequestHelp(QueuedCount());
}

// Waits for ready work or the end of the run: true when there is work. A
// helper gives up after a short look; the caller polls, then sleeps on the
// progress futex.
bool CWorkerTasksScheduler::WaitForWork(bool caller)
{
  auto workOrEnd = [this] { return HasReadyWork() || m_remaining.load(std::memory_order_acquire) == 0; };
  // Only the caller reads the work of the previous run, which it writes.
  const auto pollTime = !caller ? kHelperLookTime : m_lastWorkNs >= kHeavyWorkNs ? kHeavyCallerPollTime : kCallerPollTime;
  // Counted among the spinners only while it looks: one still counted once
  // it saw work would make a thread pushing work meanwhile count on
  // it and wake nobody, and that work would wait for a thread to come back
  // from its task (often the caller). So the spinner leaves the count as
  // soon as it sees work, and comes back to it when another thread took
  // that work first (the next wait). One that gives up leaves the count
  // after its last look and looks once more: a pusher either read the count
  // after it left, and woke a thread itself, or pushed before that look
  // (both sides are sequentially consistent), and the look sees the work.
  m_spinning.fetch_add(1, std::memory_order_seq_cst);
  const bool seen = SpinWait(
      [this, &workOrEnd] {
        if (!workOrEnd())
          return false;
        m_spinning.fetch_sub(1, std::memory_order_seq_cst);
        return true;
      },
      pollTime);
  if (seen)
    return HasReadyWork();
  m_spinning.fetch_sub(1, std::memory_order_seq_cst);
  if (m_popIndex.load(std::memory_order_seq_cst) < m_pushIndex.load(std::memory_order_seq_cst))
    return true;
  if (!caller)
    return false;
  for (;;)
  {
    const int progress = m_progress.load(std::memory_order_seq_cst);
    m_callerSleeping.store(true, std::memory_order_seq_cst);
    if (workOrEnd())
      break;
    FutexWait(m_progress, progress, -1);
    if (workOrEnd())
      break;
  }
  m_callerSleeping.store(false, std::memory_order_seq_cst);
  return HasReadyWork();
}

int CWorkerTasksScheduler::RunReadyTasks(bool caller, std::int64_t runStartNs)
{
  int ran = 0;
  for (;;)
  {
    if (ScheduledWorkerTask* task = PopReady())
    {
      RunTask(task, ran);
      if (caller)
        CheckSoloRun(runStartNs);
      continue;
    }
    if (m_remaining.load(std::memory_order_acquire) == 0)
      return ran;
    if (!WaitForWork(caller) && !caller)
      return ran;
  }
}

int CWorkerTasksScheduler::Run()
{
  const size_t taskCount = m_tasks.size();
  if (taskCount == 0)
    return 0;
  // The previous run left every slot null and no helper inside.
  m_pushIndex.store(0, std::memory_order_relaxed);
  m_popIndex.store(0, std::memory_order_relaxed);
  m_remaining.store(static_cast<std::int32_t>(taskCount), std::memory_order_relaxed);
  m_helpersJoined.store(0, std::memory_order_relaxed);
  const int roots = PushRoots();
  // A light graph runs on this thread alone (see kSoloWorkLimitNs);
  // otherwise this thread takes one root itself and calls help for the rest.
  const bool solo = m_lastWorkNs < kSoloWorkLimitNs;
  m_solo.store(solo, std::memory_order_relaxed);
  m_workNs.store(0, std::memory_order_relaxed);
  m_workSamples.store(0, std::memory_order_relaxed);
  // Opened once it is set up: helpers woken ahead spin on these flags, and
  // each write to their line before they are let in would cost this thread
  // a transfer of the line. The run flag first: a helper that sees the wait
  // for the run end must find the run open.
  m_runActive.store(true, std::memory_order_seq_cst);
  m_awaitingRun.store(false, std::memory_order_seq_cst);
  t_isRunCaller = true;
  const std::int64_t runStart = NowNs();
  m_lastAheadLeadNs = m_aheadCallNs != 0 ? runStart - m_aheadCallNs : 0;
  m_aheadCallNs = 0;
  ExpectNextRun(runStart, solo);
  RequestHelp(roots - 1);
  const int ran = RunReadyTasks(true, runStart);
  t_isRunCaller = false;
  // A solo run's work is its length; a run with helpers summed the tasks it
  // timed. A run that timed none (few tasks spread over many threads, each
  // timing one task in kWorkSample) learned nothing: taking its 0 as the
  // work would make the next run solo, and a heavy graph would then start
  // on the caller alone. A run that started solo and called helpers once
  // it turned out long took at least its length: its samples (none, often,
  // since the solo stretch times nothing) would otherwise leave the work
  // below the limit, and every next run would start solo again.
  const bool sampled = m_workSamples.load(std::memory_order_relaxed) > 0;
  const std::int64_t sampledNs = sampled ? m_workNs.load(std::memory_order_relaxed) : 0;
  if (m_solo.load(std::memory_order_relaxed))
    m_lastWorkNs = NowNs() - runStart;
  else if (solo)
    m_lastWorkNs = std::max(NowNs() - runStart, sampledNs);
  else if (sampled)
    m_lastWorkNs = sampledNs;

  m_runActive.store(false, std::memory_order_seq_cst);
  // A helper that came in during the run is on its way out (nothing is
  // left); one that comes later sees the run over and touches nothing.
  WaitUntilNone(m_helpersInside);
  m_lastHelpersJoined = m_helpersJoined.load(std::memory_order_relaxed);
  for (ScheduledWorkerTask* task : m_tasks)
    task->m_doneCount.store(0, std::memory_order_relaxed);
  return ran;
}

void CWorkerTasksScheduler::RemoveAllTasks()
{
  DeleteHelpers();
  for (ScheduledWorkerTask* task : m_tasks)
    delete task;
  m_tasks.clear();
}

} // namespace Korva::System

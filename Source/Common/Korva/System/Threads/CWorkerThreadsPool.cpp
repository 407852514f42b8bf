#include "Korva/System/Threads/CWorkerThreadsPool.h"

#include "Korva/System/Locks/Futex.h"
#include "Korva/System/Locks/SpinWait.h"

#include <algorithm>
#include <sched.h>

namespace Korva::System {

namespace {

using Ownership = Core::TOwnership<Core::ICommand>;

// How long an idle pool thread or a waiting caller keeps polling before it
// sleeps. Long enough to cover the gap between two audio-rate runs of a task
// graph on a busy pool, short enough not to burn a core on an idle one.
constexpr auto kSpinTime = std::chrono::microseconds(100);
// A thread waiting up for expected work wakes this long before it, plus
// how late timed wake-ups have recently been (tens of microseconds on bare
// metal, hundreds on a busy virtual machine), and polls until this long
// after it, plus how late the work itself has recently come (the waker's
// own wake-up varies as much).
constexpr std::int64_t kExpectLeadNs = 100000;
constexpr std::int64_t kExpectLateNs = 100000;
// The recent lateness is a maximum that decays by 1/16 at each sample, and
// never counts more than this, so one stall of the system leaves the
// threads polling only a bounded while.
constexpr std::int64_t kMaxLatenessNs = 500000;
constexpr int kLatenessDecayShift = 4;

// Longer than this is a pause (work that stopped for a while), not
// lateness.
constexpr std::int64_t kPauseNs = 4 * kMaxLatenessNs;

// Folds one lateness sample into a decaying maximum.
void RecordLateness(std::atomic<std::int64_t>& recent, std::int64_t sampleNs)
{
  if (sampleNs > kPauseNs)
    return;
  const std::int64_t sample = std::clamp<std::int64_t>(sampleNs, 0, kMaxLatenessNs);
  std::int64_t old = recent.load(std::memory_order_relaxed);
  std::int64_t updated = 0;
  do
    updated = std::max(sample, old - (old >> kLatenessDecayShift));
  while (!recent.compare_exchange_weak(old, updated, std::memory_order_relaxed));
}

// Whether the calling thread is a thread of some pool.
thread_local bool t_isPoolThread = false;

std::int64_t NowNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

} // namespace

// ---------------------------------------------------------------------------
// Pool thread

class CWorkerThreadsPool::CPoolWorkerThread : public virtual Core::ICommand
{
public:
  explicit CPoolWorkerThread(CWorkerThreadsPool* pool) : m_thread(this, CCommandThread::ECommand::kBorrowed, CCommandThread::EStart::kLater), m_pool(pool) {}
  ~CPoolWorkerThread() override { m_thread.Join(); }

  void Start(float priority)
  {
    m_running.store(true, std::memory_order_release);
    m_thread.Start(priority);
  }
  void RequestStop() { m_running.store(false, std::memory_order_release); }

  void Execute() override
  {
    t_isPoolThread = true;
    FollowPoolWorkGroup(true);
    for (;;)
    {
      m_pool->m_wakeSemaphore.Acquire();
      if (!m_running.load(std::memory_order_acquire))
        break;
      FollowPoolWorkGroup(false);
      m_pool->RunOnePendingTask();
    }
    m_joinedWorkGroup.Leave();
  }

private:
  void FollowPoolWorkGroup(bool mayBlock)
  {
    // In the serving loop the lock is only tried: a change being made right
    // now is picked up on a later wake.
    if (mayBlock)
      m_pool->m_workGroupLock.Lock();
    else if (!m_pool->m_workGroupLock.TryLock())
      return;
    if (!m_joinedWorkGroup.IsJoinedTo(m_pool->m_workGroup))
    {
      m_joinedWorkGroup.Leave();
      m_joinedWorkGroup = CWorkGroupJoin::Join(m_pool->m_workGroup);
    }
    m_pool->m_workGroupLock.Unlock();
  }

  CCommandThread m_thread;
  std::atomic<bool> m_running{false};
  CWorkerThreadsPool* m_pool;
  CWorkGroupJoin m_joinedWorkGroup;
};

// ---------------------------------------------------------------------------
// Wake semaphore

bool CWorkerThreadsPool::CWakeSemaphore::TryTake()
{
  int count = m_count.load(std::memory_order_seq_cst);
  while (count > 0)
  {
    if (m_count.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst))
      return true;
  }
  return false;
}

void CWorkerThreadsPool::CWakeSemaphore::Release(int count)
{
  // The processor to keep free is the one of the thread that waits for the
  // tasks (an audio thread): a pool thread that passes wake-ups on runs
  // tasks itself and needs no processor kept free for it.
  if (!t_isPoolThread)
    m_wakerProcessor.store(sched_getcpu(), std::memory_order_relaxed);
  const int pending = m_count.fetch_add(count, std::memory_order_seq_cst) + count;
  // Threads polling the count take releases without a wake-up: only what
  // they cannot take must come from the sleepers. Waking a sleeper for a
  // release that a poller takes would cost the waker a system call and the
  // woken thread a processor for nothing (tens of microseconds on a virtual
  // machine). Every poller counted here is still to take a release (it
  // leaves the count before it takes one, see PollFor), and the pollers are
  // set against all the pending releases, not only this call's, so that
  // releases in quick succession do not each count on the same poller. At
  // worst a sleeper wakes for a release that a thread already on its way
  // takes first, and sleeps again.
  const int toWake = std::min(count, pending - m_polling.load(std::memory_order_seq_cst));
  // A sleeper registers itself before its last look at the count, so either
  // it sees this release or this release sees it. One call for many
  // threads: each wake-up call is a system call for the waker, which is
  // usually the thread waiting for the tasks.
  if (toWake > 0 && m_sleepers.load(std::memory_order_seq_cst) != 0)
    FutexWake(m_count, toWake);
}

bool CWorkerThreadsPool::CWakeSemaphore::PollFor(std::chrono::microseconds limit)
{
  // Counted among the pollers only while it looks: a poller that has taken
  // a release but still counted would make a release meanwhile count on it
  // and wake nobody, and that release would wait for a thread to come back
  // from its task. So the poller leaves the count before it takes, and
  // comes back to it when another thread took that release first. A poller
  // that gives up leaves the count after its last look, and its caller
  // looks once more before it sleeps (a release meanwhile counted on it).
  m_polling.fetch_add(1, std::memory_order_seq_cst);
  const bool taken = SpinWait(
      [this] {
        if (m_count.load(std::memory_order_seq_cst) <= 0)
          return false;
        m_polling.fetch_sub(1, std::memory_order_seq_cst);
        if (TryTake())
          return true;
        m_polling.fetch_add(1, std::memory_order_seq_cst);
        return false;
      },
      limit);
  if (!taken)
    m_polling.fetch_sub(1, std::memory_order_seq_cst);
  return taken;
}

void CWorkerThreadsPool::CWakeSemaphore::Acquire()
{
  // A realtime pool thread polling on the processor of the thread outside
  // the pool that wakes it would keep that thread (usually the one waiting
  // for the tasks) off its processor; such a thread goes to sleep at once
  // instead, and does not wait up for expected work either.
  const bool onWakerProcessor = sched_getcpu() == m_wakerProcessor.load(std::memory_order_relaxed);
  if (!onWakerProcessor && PollFor(kSpinTime))
    return;
  while (!TryTake())
  {
    const std::int64_t expectedNs = onWakerProcessor ? 0 : ClaimExpectedTime();
    if (expectedNs != 0)
    {
      if (AwaitExpected(expectedNs))
        return;
      continue;
    }
    Sleep(-1);
  }
}

void CWorkerThreadsPool::CWakeSemaphore::Sleep(long long timeoutNs)
{
  // No lock: the sleep is a futex wait on the count itself, so the audio
  // thread releasing pool threads never waits for a pool thread's lock. A
  // sleeper registers itself before its last look at the count (inside the
  // futex call), so either it sees a release or the release sees it.
  m_sleepers.fetch_add(1, std::memory_order_seq_cst);
  FutexWait(m_count, 0, timeoutNs);
  m_sleepers.fetch_sub(1, std::memory_order_seq_cst);
}

bool CWorkerThreadsPool::CWakeSemaphore::IsComing(std::int64_t atNs, std::int64_t nowNs) const
{
  return atNs != 0 && nowNs < atNs + PollAfterNs();
}

CWorkerThreadsPool::CWakeSemaphore::SExpectation* CWorkerThreadsPool::CWakeSemaphore::SlotFor(const void* source)
{
  for (SExpectation& slot : m_expectations)
    if (slot.source.load(std::memory_order_acquire) == source)
      return &slot;
  // A slot whose work has passed goes to the newcomer. Should its old
  // source write its next expectation at the same moment, the two mix in
  // one slot for a block: a poll at a wrong time, nothing worse.
  const std::int64_t now = NowNs();
  for (SExpectation& slot : m_expectations)
  {
    const void* held = slot.source.load(std::memory_order_acquire);
    if ((held == nullptr || !IsComing(slot.atNs.load(std::memory_order_acquire), now)) &&
        slot.source.compare_exchange_strong(held, source, std::memory_order_acq_rel))
    {
      slot.atNs.store(0, std::memory_order_release);
      return &slot;
    }
  }
  return nullptr;
}

void CWorkerThreadsPool::CWakeSemaphore::Expect(const void* source, std::int64_t atNs, int threadCount)
{
  SExpectation* slot = SlotFor(source);
  if (slot == nullptr)
    return;
  // Expectations come as the expected work starts: how late it came after
  // the source's previous one tells how long the threads must poll past
  // the next.
  const std::int64_t previousNs = slot->atNs.load(std::memory_order_relaxed);
  if (previousNs != 0)
    RecordLateness(m_workLateNs, NowNs() - previousNs);
  slot->places.store(threadCount, std::memory_order_relaxed);
  slot->atNs.store(atNs, std::memory_order_release);
}

void CWorkerThreadsPool::CWakeSemaphore::Forget(const void* source)
{
  for (SExpectation& slot : m_expectations)
  {
    const void* held = source;
    if (slot.source.load(std::memory_order_acquire) == source)
    {
      slot.places.store(0, std::memory_order_relaxed);
      slot.atNs.store(0, std::memory_order_release);
      (void)slot.source.compare_exchange_strong(held, nullptr, std::memory_order_acq_rel);
    }
  }
}

std::int64_t CWorkerThreadsPool::CWakeSemaphore::ClaimExpectedTime()
{
  // The soonest coming work with a place left; another thread may take the
  // last place meanwhile, so the search runs again then.
  for (int attempt = 0; attempt < 2 * kExpectationSlots; ++attempt)
  {
    const std::int64_t now = NowNs();
    SExpectation* soonest = nullptr;
    std::int64_t soonestNs = 0;
    for (SExpectation& slot : m_expectations)
    {
      const std::int64_t atNs = slot.atNs.load(std::memory_order_acquire);
      if (!IsComing(atNs, now) || slot.places.load(std::memory_order_relaxed) <= 0)
        continue;
      if (soonest == nullptr || atNs < soonestNs)
      {
        soonest = &slot;
        soonestNs = atNs;
      }
    }
    if (soonest == nullptr)
      return 0;
    int places = soonest->places.load(std::memory_order_relaxed);
    while (places > 0)
      if (soonest->places.compare_exchange_weak(places, places - 1, std::memory_order_relaxed))
        return soonestNs;
  }
  return 0;
}

std::int64_t CWorkerThreadsPool::CWakeSemaphore::WakeLeadNs() const
{
  return kExpectLeadNs + m_wakeLateNs.load(std::memory_order_relaxed);
}

std::int64_t CWorkerThreadsPool::CWakeSemaphore::PollAfterNs() const
{
  return kExpectLateNs + m_workLateNs.load(std::memory_order_relaxed);
}

bool CWorkerThreadsPool::CWakeSemaphore::AwaitExpected(std::int64_t expectedNs)
{
  // Woken early (a release another thread took, or a spurious return), the
  // thread sleeps again rather than poll for the rest of the gap.
  const std::int64_t wakeNs = expectedNs - WakeLeadNs();
  for (std::int64_t now = NowNs(); now < wakeNs;)
  {
    Sleep(wakeNs - now);
    if (TryTake())
      return true;
    now = NowNs();
    if (now >= wakeNs)
      RecordLateness(m_wakeLateNs, now - wakeNs);
  }
  const std::int64_t pollNs = expectedNs + PollAfterNs() - NowNs();
  return pollNs > 0 && PollFor(std::chrono::microseconds(pollNs / 1000));
}

// ---------------------------------------------------------------------------
// Tasks

CWorkerThreadsPool::CWorkerTask::CWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command, bool owned)
    : m_pool(pool), m_command(command, owned ? Ownership::Owned : Ownership::Borrowed)
{}

CWorkerThreadsPool::CWorkerTask::~CWorkerTask()
{
  Unregister();
}

void CWorkerThreadsPool::CWorkerTask::Unregister()
{
  if (m_pool)
    m_pool->Unregister(this);
  m_pool = nullptr;
}

void CWorkerThreadsPool::CWorkerTask::Wake()
{
  if (MarkPending() && m_pool)
    m_pool->ReleaseThreads(1);
}

bool CWorkerThreadsPool::CWorkerTask::RunIfPending()
{
  // The run lock, as a pool thread takes it: while one runs the task (its
  // run began before this wake), running it here too would run the body on
  // two threads at once. The wake stays pending for that pool thread, which
  // sees it when its run ends.
  if (!m_runLock.TryLock())
    return false;
  const bool pending = TakePending();
  if (pending)
    Execute();
  // Woken again meanwhile: a pool thread that came for it found it busy.
  const bool wokenMeanwhile = pending && IsPending();
  m_runLock.Unlock();
  if (wokenMeanwhile && m_pool)
    m_pool->ReleaseThreads(1);
  return pending;
}

void CWorkerThreadsPool::CWorkerTask::Execute()
{
  if (Core::ICommand* command = m_command.Get())
    command->Execute();
}

CWorkerThreadsPool::CWaitableWorkerTask::CWaitableWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command,
                                                             bool owned)
    : CWorkerTask(pool, command, owned)
{}

CWorkerThreadsPool::CWaitableWorkerTask::~CWaitableWorkerTask()
{
  Unregister();
}

void CWorkerThreadsPool::CWaitableWorkerTask::Execute()
{
  CWorkerTask::Execute();
  m_finished.store(true, std::memory_order_release);
  m_doneEvent.Signal();
}

void CWorkerThreadsPool::CWaitableWorkerTask::Wait()
{
  SpinWait([this] { return m_finished.load(std::memory_order_acquire); }, kSpinTime);
  m_doneEvent.Wait(-1);
  m_finished.store(false, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Pool

CWorkerThreadsPool::CWorkerThreadsPool(int threadCount, float priority)
    : m_maxThreadCount(threadCount < 0 ? GetLogicalProcessorCount() : threadCount), m_priority(priority)
{
  m_threads.reserve(static_cast<size_t>(m_maxThreadCount));
}

CWorkerThreadsPool::~CWorkerThreadsPool()
{
  m_registrationLock.Lock();
  StopAllThreads();
  m_listLock.Lock();
  STaskList* list = m_taskList;
  m_taskList = nullptr;
  if (list)
  {
    // Tasks that outlive their pool must not come back to it.
    for (int i = 0; i < list->Count; ++i)
      list->Tasks[i]->m_pool = nullptr;
  }
  m_listLock.Unlock();
  m_registrationLock.Unlock();
  delete list;
  m_workGroup.Reset();
}

CWorkerThreadsPool::CWaitableWorkerTask* CWorkerThreadsPool::CreateWaitableWorkerTask(Core::ICommand* command,
                                                                                      bool owned)
{
  if (!command)
    return nullptr;
  CWaitableWorkerTask* task = new CWaitableWorkerTask(this, command, owned);
  Register(task);
  return task;
}

void CWorkerThreadsPool::ExpectWork(const void* source, std::int64_t atNs, int threadCount)
{
  if (m_maxThreadCount > 0)
    m_wakeSemaphore.Expect(source, atNs, threadCount);
}

void CWorkerThreadsPool::ForgetExpectedWork(const void* source)
{
  m_wakeSemaphore.Forget(source);
}

void CWorkerThreadsPool::ReleaseThreads(int count)
{
  // A pool without threads has nobody to take the releases; counting them
  // would only grow the count for as long as the program runs.
  if (count > 0 && m_maxThreadCount > 0)
    m_wakeSemaphore.Release(count);
}

IPoolWorkerTask* CWorkerThreadsPool::CreateTask(Core::ICommand* command, bool owned)
{
  if (!command)
    return nullptr;
  CWorkerTask* task = new CWorkerTask(this, command, owned);
  Register(task);
  return task;
}

IWaitablePoolWorkerTask* CWorkerThreadsPool::CreateWaitableTask(Core::ICommand* command, bool owned)
{
  return CreateWaitableWorkerTask(command, owned);
}

void CWorkerThreadsPool::SetWorkGroup(const CWorkGroupRef& group)
{
  // Audio threads hand their group over once per block; the usual case, no
  // change, takes no lock.
  if (m_workGroupHandle.load(std::memory_order_acquire) == group.Get())
    return;
  m_listLock.Lock();
  m_workGroupLock.Lock();
  if (!m_workGroup.IsSame(group))
  {
    m_workGroup = group;
    m_workGroupHandle.store(group.Get(), std::memory_order_release);
  }
  m_workGroupLock.Unlock();
  m_listLock.Unlock();
}

int CWorkerThreadsPool::GetThreadCount() const
{
  m_registrationLock.Lock();
  const int count = static_cast<int>(m_threads.size());
  m_registrationLock.Unlock();
  return count;
}

CWorkerThreadsPool::STaskList* CWorkerThreadsPool::GetTaskListForRegistration() const KORVA_NO_THREAD_SAFETY_ANALYSIS
{
  // Either lock guards reading the pointer (see the declaration); the
  // analysis knows only one guard per field.
  return m_taskList;
}

void CWorkerThreadsPool::Register(CWorkerTask* task)
{
  m_registrationLock.Lock();
  STaskList* list = GetTaskListForRegistration();
  const int index = list ? list->Count : 0;
  STaskList* retired = nullptr;
  if (!list || list->Count == list->Capacity)
  {
    STaskList* grown = new STaskList(2 * index + 2);
    for (int i = 0; i < index; ++i)
      grown->Tasks[i] = list->Tasks[i];
    grown->Tasks[index] = task;
    grown->Count = index + 1;
    m_listLock.Lock();
    task->m_index = index;
    m_taskList = grown;
    m_listLock.Unlock();
    retired = list;
  }
  else
  {
    m_listLock.Lock();
    list->Tasks[index] = task;
    list->Count = index + 1;
    task->m_index = index;
    m_listLock.Unlock();
  }
  const int registered = index + 1;
  if (static_cast<int>(m_threads.size()) < registered && registered <= m_maxThreadCount)
  {
    CPoolWorkerThread* thread = new CPoolWorkerThread(this);
    m_threads.push_back(thread);
    thread->Start(m_priority);
  }
  m_registrationLock.Unlock();
  delete retired;
}

void CWorkerThreadsPool::Unregister(CWorkerTask* task)
{
  m_registrationLock.Lock();
  STaskList* retired = nullptr;
  if (task->m_index >= 0 && GetTaskListForRegistration() != nullptr)
  {
    m_listLock.Lock();
    STaskList* list = m_taskList;
    for (int i = task->m_index + 1; i < list->Count; ++i)
    {
      list->Tasks[i - 1] = list->Tasks[i];
      list->Tasks[i - 1]->m_index = i - 1;
    }
    --list->Count;
    if (list->Count == 0)
    {
      retired = list;
      m_taskList = nullptr;
    }
    m_listLock.Unlock();
  }
  task->m_index = -1;
  ++m_removalsWaiting;
  m_registrationLock.Unlock();
  // Out of the list, the task can no longer be claimed; a pool thread that
  // claimed it already holds its run lock until it is done. The wait is made
  // outside the registration lock, since the task's command may itself
  // create or delete tasks of this pool.
  task->m_runLock.Lock();
  task->m_runLock.Unlock();
  // The threads stop once no task is left and no removal still waits for a
  // run: then no pool thread runs a command, so joining them cannot wait
  // for one that needs the registration lock.
  m_registrationLock.Lock();
  --m_removalsWaiting;
  if (GetTaskListForRegistration() == nullptr && m_removalsWaiting == 0)
    StopAllThreads();
  m_registrationLock.Unlock();
  delete retired;
}

void CWorkerThreadsPool::StopAllThreads()
{
  if (m_threads.empty())
    return;
  for (CPoolWorkerThread* thread : m_threads)
    thread->RequestStop();
  m_wakeSemaphore.Release(static_cast<int>(m_threads.size()));
  for (CPoolWorkerThread* thread : m_threads)
    delete thread;
  m_threads.clear();
}

void CWorkerThreadsPool::LockListFromPoolThread()
{
  // Woken pool threads arrive here together and each holds the lock only for
  // a short scan. Blocking on a priority-inheriting mutex goes through the
  // kernel and would line them up one system call apart, so poll briefly
  // before blocking.
  for (int attempt = 0; attempt < 2000; ++attempt)
  {
    if (m_listLock.TryLock())
      return;
    PauseProcessor();
  }
  m_listLock.Lock();
}

void CWorkerThreadsPool::RunOnePendingTask()
{
  LockListFromPoolThread();
  const int count = m_taskList ? m_taskList->Count : 0;
  for (int tried = 0; tried < count; ++tried)
  {
    m_cursor = m_cursor + 1 >= count ? 0 : m_cursor + 1;
    CWorkerTask* task = m_taskList->Tasks[m_cursor];
    // A task woken again while another pool thread still runs it is left
    // pending: waiting for its run lock here, with the list lock held, would
    // hold up every other task (and deadlock a task that registers or
    // removes tasks). Its runner releases a thread for it when it is done.
    if (!task->IsPending() || !task->m_runLock.TryLock())
      continue;
    if (!task->TakePending())
    {
      task->m_runLock.Unlock();
      continue;
    }
    m_listLock.Unlock();
    task->Execute();
    // Woken again meanwhile: a thread that came for it found it busy, so
    // release another. Looking under the list lock keeps a skipping thread
    // from falling between this look and the unlock, and keeps the task
    // alive (its removal waits for the run lock).
    LockListFromPoolThread();
    const bool wokenMeanwhile = task->IsPending();
    task->m_runLock.Unlock();
    m_listLock.Unlock();
    if (wokenMeanwhile)
      m_wakeSemaphore.Release(1);
    return;
  }
  m_listLock.Unlock();
}

CWorkerThreadsPool& CWorkerThreadsPool::GetDefaultPool()
{
  static CWorkerThreadsPool pool(GetLogicalProcessorCount() < 2 ? 0 : GetLogicalProcessorCount() - 1, 1.0f);
  return pool;
}

CWorkerThreadsPool& CWorkerThreadsPool::GetBackgroundPool()
{
  static CWorkerThreadsPool pool(GetLogicalProcessorCount(), 0.5f);
  return pool;
}

} // namespace Korva::System

#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/System/Threads/CCommandThread.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Locks/CWaitableEvent.h"
#include "Korva/System/Threads/CWorkGroupRef.h"
#include "Korva/System/Threads/IWorkerTask.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Korva::System {

// A pool of threads serving registered tasks. A task is woken from any
// thread; a pool thread picks up woken tasks in round-robin order, and the
// waker may run a still-unclaimed task itself (RunIfPending). Pool threads
// exist only while tasks are registered: one per task, up to the pool's
// thread count. A pool of thread count 0 has no threads; its tasks run only
// where somebody calls RunIfPending.
//
// Lock order: registration lock, list lock, a task's run lock. Inside the
// list lock a run lock is only tried, never waited for, so a pool thread that
// runs a task may take the list lock once more when the task is done. The
// work-group lock is taken alone or inside the list lock.
class CWorkerThreadsPool
{
public:
  class CWorkerTask;
  class CWaitableWorkerTask;

  // A negative thread count means one thread per logical processor.
  CWorkerThreadsPool(int threadCount, float priority);
  virtual ~CWorkerThreadsPool();

  CWorkerThreadsPool(const CWorkerThreadsPool&) = delete;
  CWorkerThreadsPool& operator=(const CWorkerThreadsPool&) = delete;

  // Null for a null command. Deleting the task unregisters it.
  virtual IPoolWorkerTask* CreateTask(Core::ICommand* command, bool owned);
  virtual IWaitablePoolWorkerTask* CreateWaitableTask(Core::ICommand* command, bool owned);
  // The same, as the pool's own type, for callers that wake in batches.
  CWaitableWorkerTask* CreateWaitableWorkerTask(Core::ICommand* command, bool owned);

  // Lets count pool threads look for pending tasks: the second half of a
  // batch of MarkPending calls. One release of many threads costs the waker
  // one system call instead of one per task, and lets the woken threads
  // spread over the processors together.
  void ReleaseThreads(int count);

  // Tells the pool that work of source (any key; a scheduler passes
  // itself) for about threadCount of its threads is expected at atNs
  // (steady clock, nanoseconds; audio blocks come at a steady pace). That
  // many threads going to sleep from now on wake shortly before that time
  // and poll for a bounded while, so that the work finds them running
  // instead of paying for their wake-up. Work that does not come lets them
  // sleep again; a source's latest call replaces its earlier ones. The pool
  // keeps the expectations of a few sources at once (instances of a
  // product sharing the pool each run at their own moment of the block);
  // beyond them a source gets none until another's has passed. No lock and
  // no system call.
  void ExpectWork(const void* source, std::int64_t atNs, int threadCount);
  // The source expects nothing more (a scheduler going away).
  void ForgetExpectedWork(const void* source);

  // The work group the pool threads join before their next run. Setting the
  // current group again takes no lock, so audio threads may call it on every
  // block.
  void SetWorkGroup(const CWorkGroupRef& group);

  int GetMaxThreadCount() const { return m_maxThreadCount; }
  int GetThreadCount() const;
  float GetPriority() const { return m_priority; }

  // The realtime pool: one thread fewer than the logical processors (none
  // with a single processor), priority 1.
  static CWorkerThreadsPool& GetDefaultPool();
  // One thread per logical processor at priority 0.5.
  static CWorkerThreadsPool& GetBackgroundPool();

  class CWorkerTask : public virtual IPoolWorkerTask, public virtual Core::ICommand
  {
  public:
    CWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command, bool owned);
    ~CWorkerTask() override;

    void Wake() override;
    bool RunIfPending() override;
    void Execute() override;
    // Wake without releasing a pool thread; true when the task was not
    // pending yet and so needs one release (ReleaseThreads) to be seen.
    bool MarkPending() { return m_pending.exchange(1, std::memory_order_acq_rel) == 0; }

  protected:
    // Takes the task out of its pool and waits until no pool thread runs it.
    // Every most-derived destructor calls it first, so that no pool thread
    // can be inside a half-destroyed task.
    void Unregister();

  private:
    friend class CWorkerThreadsPool;

    bool TakePending() { return m_pending.exchange(0, std::memory_order_acq_rel) == 1; }
    bool IsPending() const { return m_pending.load(std::memory_order_seq_cst) == 1; }

    CWorkerThreadsPool* m_pool;
    // Its place in the pool's task list; the pool's registration lock guards
    // it.
    int m_index = -1;
    std::atomic<std::int32_t> m_pending{0};
    Core::TOwnership<Core::ICommand> m_command;
    // Held by the pool thread running the task.
    CCriticalSection m_runLock;
  };

  class CWaitableWorkerTask : public CWorkerTask, public virtual IWaitablePoolWorkerTask
  {
  public:
    CWaitableWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command, bool owned);
    ~CWaitableWorkerTask() override;

    void Execute() override;
    void Wait() override;

  private:
    CWaitableEvent m_doneEvent;
    // Lets Wait see a completion by spinning briefly before it sleeps on the
    // event; waking a sleeping thread costs more than a short task takes.
    std::atomic<bool> m_finished{false};
  };

private:
  class CPoolWorkerThread;

  // A counting semaphore whose waiters spin a little before they sleep (on a
  // futex, without a lock), and whose releases make no system call while
  // nobody sleeps.
  class CWakeSemaphore
  {
  public:
    void Release(int count);
    void Acquire();
    void Expect(const void* source, std::int64_t atNs, int threadCount);
    void Forget(const void* source);

  private:
    bool TryTake();
    // The expected time when this thread may wait up for it (it took one of
    // the expectation's places), else 0.
    std::int64_t ClaimExpectedTime();
    // Sleeps until shortly before the expected time, then polls until a
    // little after it: true when a release was taken meanwhile.
    bool AwaitExpected(std::int64_t expectedNs);
    // How long before expected work a waiting thread wakes, and how long
    // after it the thread still polls.
    std::int64_t WakeLeadNs() const;
    std::int64_t PollAfterNs() const;
    void Sleep(long long timeoutNs);
    // Polls the count for up to limit, counted among the pollers: true when
    // a release was taken.
    bool PollFor(std::chrono::microseconds limit);

    std::atomic<int> m_count{0};
    std::atomic<int> m_sleepers{0};
    std::atomic<int> m_polling{0};
    std::atomic<int> m_wakerProcessor{-1};
    // The next expected work of one source (at 0: none) and the threads
    // still to wait up for it. Only the thread that claimed the slot for its
    // source writes the time and the places; waiting threads take places.
    struct SExpectation
    {
      std::atomic<const void*> source{nullptr};
      std::atomic<std::int64_t> atNs{0};
      std::atomic<int> places{0};
    };
    static constexpr int kExpectationSlots = 4;
    // The slot of source, claiming a free or passed one when it has none;
    // null when every slot holds another source's coming work.
    SExpectation* SlotFor(const void* source);
    // Whether work expected at atNs (0: none) may still come at nowNs.
    bool IsComing(std::int64_t atNs, std::int64_t nowNs) const;

    SExpectation m_expectations[kExpectationSlots];
    // Decaying maxima of how late timed wake-ups ended and how late expected
    // work came (ns).
    std::atomic<std::int64_t> m_wakeLateNs{0};
    std::atomic<std::int64_t> m_workLateNs{0};
  };

  struct STaskList
  {
    explicit STaskList(int capacity) : Capacity(capacity), Tasks(new CWorkerTask*[capacity]) {}
    ~STaskList() { delete[] Tasks; }

    int Capacity;
    int Count = 0;
    CWorkerTask** Tasks;
  };

  void Register(CWorkerTask* task) KORVA_EXCLUDES(m_registrationLock, m_listLock);
  void Unregister(CWorkerTask* task) KORVA_EXCLUDES(m_registrationLock, m_listLock);
  void StopAllThreads() KORVA_REQUIRES(m_registrationLock);
  void LockListFromPoolThread() KORVA_ACQUIRE(m_listLock);
  void RunOnePendingTask() KORVA_EXCLUDES(m_listLock);
  // The task list as the registration lock's holder reads it: writers hold
  // both locks, so either keeps it still.
  STaskList* GetTaskListForRegistration() const KORVA_REQUIRES(m_registrationLock);

  mutable CCriticalSection m_registrationLock;
  CCriticalSection m_listLock;
  CCriticalSection m_workGroupLock;
  int m_cursor KORVA_GUARDED_BY(m_listLock) = -1;
  // Written with the registration and the list lock held; pool threads read
  // it with the list lock, the registration side with its own.
  STaskList* m_taskList KORVA_GUARDED_BY(m_listLock) = nullptr;
  // Removals that took their task out of the list and wait for its run to
  // end.
  int m_removalsWaiting KORVA_GUARDED_BY(m_registrationLock) = 0;
  std::vector<CPoolWorkerThread*> m_threads KORVA_GUARDED_BY(m_registrationLock);
  int m_maxThreadCount;
  CWakeSemaphore m_wakeSemaphore;
  float m_priority;
  CWorkGroupRef m_workGroup KORVA_GUARDED_BY(m_workGroupLock);
  // The handle of m_workGroup, readable without the locks.
  std::atomic<WorkGroupHandle> m_workGroupHandle{nullptr};
};

} // namespace Korva::System

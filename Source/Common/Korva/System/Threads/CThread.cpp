#include "Korva/System/Threads/CThread.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Korva::System {

namespace {

// The CThread whose function runs on the calling thread, if any. Set by the
// thread itself, so it is right from the first instruction of the function,
// before the starting thread has even stored the handle.
thread_local const CThread* t_currentThread = nullptr;

std::atomic<bool> g_realtimeOutcomeReported{false};

// The installed log and the report made while none was, under ReportLock:
// nothing is printed (inside a host the process's streams are the host's),
// and the report kept goes to the next log installed.
struct SReports
{
  Core::IMessageLog* log = nullptr;
  int keptType = 0;
  char kept[200] = {};
};

// Both trivially destructible: they stay usable through the program's end
// and leave nothing behind when the module unloads.
std::mutex g_reportLock;
SReports g_reports;

std::mutex& ReportLock()
{
  return g_reportLock;
}

SReports& Reports()
{
  return g_reports;
}

void Report(int type, const char* message)
{
  const std::lock_guard<std::mutex> guard(ReportLock());
  SReports& reports = Reports();
  if (reports.log != nullptr)
  {
    reports.log->AddMessage(type, message, 0);
    return;
  }
  reports.keptType = type;
  std::snprintf(reports.kept, sizeof(reports.kept), "%s", message);
}

// Says once per process what a realtime request obtained.
void ReportRealtimeOutcomeOnce(int priority, int requested)
{
  if (g_realtimeOutcomeReported.exchange(true))
    return;
  char message[200];
  if (priority <= 0)
  {
    Report(Core::IMessageLog::kWarning, "Realtime thread scheduling is not permitted for this process; "
                                        "realtime threads run at normal priority.");
    return;
  }
  std::snprintf(message, sizeof(message), "Realtime threads run at SCHED_FIFO priority %d%s.", priority,
                priority < requested ? " (the limit RLIMIT_RTPRIO allows)" : "");
  Report(priority < requested ? Core::IMessageLog::kWarning : Core::IMessageLog::kInfo, message);
}

// What a fractional priority asks of the scheduler (see CThread.h).
struct SSchedulingPlan
{
  bool inherit = true;
  int policy = SCHED_OTHER;
  int priority = 0;
  int nice = 100; // CThread::kKeepNice
  bool idle = false;
  bool realtimeRequest = false;
};

bool IsRealtimePolicy(int policy)
{
  return policy == SCHED_FIFO || policy == SCHED_RR;
}

SSchedulingPlan PlanScheduling(float priority)
{
  SSchedulingPlan plan;
  if (!(priority >= 0.0f))
    return plan;
  plan.inherit = false;
  if (priority >= 1.0f)
  {
    plan.policy = SCHED_FIFO;
    plan.priority = kRealtimeTopPriority;
    plan.realtimeRequest = true;
    return plan;
  }
  int creatorPolicy = SCHED_OTHER;
  sched_param creator{};
  pthread_getschedparam(pthread_self(), &creatorPolicy, &creator);
  if (IsRealtimePolicy(creatorPolicy))
  {
    const int lowest = sched_get_priority_min(SCHED_FIFO);
    plan.policy = SCHED_FIFO;
    plan.priority = lowest + static_cast<int>(static_cast<float>(kRealtimeTopPriority - lowest) * priority);
    return plan;
  }
  if (priority == 0.0f)
  {
    // The attributes take only the POSIX policies: the thread switches to
    // SCHED_IDLE itself, before its function starts.
    plan.policy = SCHED_OTHER;
    plan.idle = true;
    return plan;
  }
  plan.policy = SCHED_OTHER;
  plan.nice = static_cast<int>(std::lround(19.0 * (1.0 - static_cast<double>(priority))));
  return plan;
}

// The highest realtime priority RLIMIT_RTPRIO lets an unprivileged thread
// take; 0 when none.
int RealtimeLimit()
{
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0)
    return 0;
  if (limit.rlim_cur == RLIM_INFINITY)
    return kRealtimeTopPriority;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, static_cast<rlim_t>(kRealtimeTopPriority)));
}

int CreateWithScheduling(pthread_t* handle, void* (*entry)(void*), void* argument, bool inherit, int policy,
                         int priority)
{
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (!inherit)
  {
    sched_param parameters{};
    parameters.sched_priority = priority;
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, policy);
    pthread_attr_setschedparam(&attributes, &parameters);
  }
  const int status = pthread_create(handle, &attributes, entry, argument);
  pthread_attr_destroy(&attributes);
  return status;
}

} // namespace

void AddThreadLogMessage(int type, const char* message)
{
  if (message != nullptr)
    Report(type, message);
}

void SetThreadMessageLog(Core::IMessageLog* log)
{
  const std::lock_guard<std::mutex> guard(ReportLock());
  SReports& reports = Reports();
  reports.log = log;
  if (log == nullptr || reports.kept[0] == '\0')
    return;
  log->AddMessage(reports.keptType, reports.kept, 0);
  reports.kept[0] = '\0';
}

CThread::CThread(void* userData, ThreadFunction function, bool startNow)
    : m_handle(), m_userData(userData), m_function(function)
{
  if (startNow)
    Start(-1.0f);
}

CThread::~CThread()
{
  if (!m_started)
    return;
  if (IsCurrentThread())
  {
    // The thread runs on without its object: it must no longer find it.
    t_currentThread = nullptr;
    pthread_detach(pthread_self());
    return;
  }
  Cancel();
  Join();
}

void* CThread::ThreadEntry(void* thread)
{
  CThread* self = static_cast<CThread*>(thread);
  t_currentThread = self;
  // A nice value is the thread's own (Linux keeps one per thread), so the
  // thread sets it; lowering it may be refused and then the thread runs on.
  if (self->m_nice != kKeepNice)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), self->m_nice);
  if (self->m_idle)
  {
    sched_param parameters{};
    sched_setscheduler(0, SCHED_IDLE, &parameters);
  }
  if (self->m_function)
    self->m_function(self->m_userData);
  return nullptr;
}

int CThread::Start(float priority)
{
  if (m_started)
    return 0;
  m_stopRequested.store(false, std::memory_order_release);
  const SSchedulingPlan plan = PlanScheduling(priority);
  m_nice = plan.nice;
  m_idle = plan.idle;
  int status = CreateWithScheduling(&m_handle, &CThread::ThreadEntry, this, plan.inherit, plan.policy, plan.priority);
  int refusal = 0;
  if (status == EPERM && !plan.inherit)
  {
    // Not permitted: a realtime request tries the level RLIMIT_RTPRIO allows,
    // then normal policy; other requests keep the creator's scheduling.
    refusal = status;
    const int limit = plan.realtimeRequest || IsRealtimePolicy(plan.policy) ? RealtimeLimit() : 0;
    if (limit > 0 && limit < plan.priority)
    {
      status = CreateWithScheduling(&m_handle, &CThread::ThreadEntry, this, false, SCHED_FIFO, limit);
      if (status == 0)
        refusal = 0;
    }
    if (status == EPERM)
      status = CreateWithScheduling(&m_handle, &CThread::ThreadEntry, this, false, SCHED_OTHER, 0);
    // Even normal policy is refused to a creator that may not leave
    // SCHED_IDLE: the thread then keeps the creator's scheduling, which is
    // never refused, so that it still runs.
    if (status == EPERM)
      status = CreateWithScheduling(&m_handle, &CThread::ThreadEntry, this, true, SCHED_OTHER, 0);
  }
  if (status != 0)
    return status;
  m_started = true;
  if (plan.realtimeRequest)
  {
    int policy = SCHED_OTHER;
    sched_param obtained{};
    pthread_getschedparam(m_handle, &policy, &obtained);
    ReportRealtimeOutcomeOnce(IsRealtimePolicy(policy) ? obtained.sched_priority : 0, plan.priority);
  }
  return refusal;
}

void CThread::Cancel()
{
  m_stopRequested.store(true, std::memory_order_release);
}

bool CThread::IsCurrentThreadStopRequested()
{
  return t_currentThread != nullptr && t_currentThread->IsStopRequested();
}

bool CThread::IsCurrentThread() const
{
  return t_currentThread == this;
}

void CThread::Join()
{
  // A thread cannot wait for its own end (pthread_join would refuse): it
  // stays started, so that the owner's Join, or the destructor, still waits
  // for it or detaches it. Asked first: the starting thread may still be
  // storing m_started.
  if (IsCurrentThread() || !m_started)
    return;
  pthread_join(m_handle, nullptr);
  m_started = false;
  m_handle = ThreadHandle();
}

ThreadHandle CThread::GetHandle() const
{
  return m_handle;
}

ThreadHandle GetCurrentThreadHandle()
{
  return pthread_self();
}

void JoinThread(ThreadHandle handle)
{
  pthread_join(handle, nullptr);
}

bool IsSameThread(ThreadHandle first, ThreadHandle second)
{
  return pthread_equal(first, second) != 0;
}

int GetLogicalProcessorCount()
{
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

} // namespace Korva::System

/*
 * Runs a function on a POSIX thread and sets the thread's scheduling from a fraction. Start
 * creates the thread first and adjusts its priority afterwards, so the function may already be
 * running at default scheduling. The started flag then guards Cancel and Join, and Join clears it.
 * The message log and the once-only refusal flag are shared by all threads of the process, hence
 * atomic.
 */
#include "Korva/System/CThread.h"

#include <atomic>
#include <cstdio>
#include <sched.h>
#include <unistd.h>

namespace Korva::System {

namespace {

// The CThread whose function runs on the calling thread, if any. Set by the
// thread itself, so it is right from the first instruction of the function,
// before the starting thread has even stored the handle.
thread_local const CThread* t_currentThread = nullptr;

std::atomic<Core::IMessageLog*> g_messageLog{nullptr};
std::atomic<bool> g_realtimeRefusalReported{false};

void ReportRealtimeRefusalOnce()
{
  // exchange returns the old value, so of several threads refused at once just one gets past this
  // line.
  if (g_realtimeRefusalReported.exchange(true))
    return;
  const char* message = "Realtime thread scheduling is not permitted for this process; "
                        "realtime threads run at normal priority.";
  if (Core::IMessageLog* log = g_messageLog.load())
    log->AddMessage(Core::IMessageLog::kWarning, message, 0);
  else
    std::fprintf(stderr, "%s\n", message);
}

int PriorityInRange(int policy, float priority)
{
  // Written as a negation so that NaN also becomes 1. With a range of 1 to 99, 0.5 gives 1 + 49 =
  // 50. Negative values are not clamped here; Start returns before passing one on.
  if (!(priority <= 1.0f))
    priority = 1.0f;
  const int lowest = sched_get_priority_min(policy);
  const int highest = sched_get_priority_max(policy);
  return lowest + static_cast<int>(static_cast<float>(highest - lowest) * priority);
}

int ApplyPolicyPriority(ThreadHandle handle, float priority)
{
  int policy = 0;
  sched_param parameters{};
  if (pthread_getschedparam(handle, &policy, &parameters) != 0)
    return 0;
  parameters.sched_priority = PriorityInRange(policy, priority);
  return pthread_setschedparam(handle, policy, &parameters);
}

// Linux's counterpart of a time-constraint thread is the FIFO policy at the
// top of its range.
int ApplyRealtimePolicy(ThreadHandle handle, float priority)
{
  sched_param parameters{};
  parameters.sched_priority = PriorityInRange(SCHED_FIFO, priority);
  const int status = pthread_setschedparam(handle, SCHED_FIFO, &parameters);
  if (status != 0)
    ReportRealtimeRefusalOnce();
  return status;
}

} // namespace

void SetThreadMessageLog(Core::IMessageLog* log)
{
  g_messageLog.store(log);
}

CThread::CThread(void* userData, ThreadFunction function, bool startNow)
    : m_handle(), m_userData(userData), m_function(function)
{
  // Inside a constructor this calls CThread's own Start, not an override, and the function may run
  // before a derived class has finished constructing.
  if (startNow)
    Start(-1.0f);
}

CThread::~CThread() = default;

void* CThread::ThreadEntry(void* thread)
{
  CThread* self = static_cast<CThread*>(thread);
  t_currentThread = self;
  if (self->m_function)
    self->m_function(self->m_userData);
  return nullptr;
}

int CThread::Start(float priority)
{
  if (m_started)
    return 0;
  int status = pthread_create(&m_handle, nullptr, &CThread::ThreadEntry, this);
  if (status != 0)
    return status;
  // Set before the priority is tried: even if that fails, the thread exists and must be joined.
  m_started = true;
  if (priority < 0.0f)
    return 0;
  status = ApplyPolicyPriority(m_handle, priority);
  if (priority >= 1.0f)
    status = ApplyRealtimePolicy(m_handle, priority);
  return status;
}

void CThread::Cancel()
{
  // Only a request: by default the thread ends at its next cancellation point, and it still has to
  // be joined.
  if (m_started)
    pthread_cancel(m_handle);
}

bool CThread::IsCurrentThread() const
{
  return t_currentThread == this;
}

void CThread::Join()
{
  if (!m_started)
    return;
  pthread_join(m_handle, nullptr);
  // Joining a POSIX thread twice is undefined, so the cleared flag makes a second Join return
  // early. It also lets Start create a new thread.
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

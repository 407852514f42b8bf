#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/Lifetime/KeptUntilUnload.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Korva::Platform::NativeGUI {
namespace {
// Worker threads' loops live as long as their thread; the GUI thread uses the
// main loop instead.
thread_local std::unique_ptr<CRunLoop> t_loop;
} // namespace

class CRunLoop::CCaller
{
public:
  explicit CCaller(const CRunLoop& loop) : m_loop(const_cast<CRunLoop&>(loop)) { m_loop.m_callers.fetch_add(1); }
  ~CCaller() { m_loop.m_callers.fetch_sub(1); }
  CCaller(const CCaller&) = delete;
  CCaller& operator=(const CCaller&) = delete;

private:
  CRunLoop& m_loop;
};

double CRunLoop::NowMs()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

CRunLoop& CRunLoop::GetMain()
{
  // Destroyed after every static object (invokers of objects that outlive
  // the statics post to it), when the program ends or the host unloads the
  // plug-in: else each load would leave its wake-up descriptor and its
  // memory in the host's process.
  static CRunLoop* main = KeepUntilUnload(new CRunLoop(true));
  return *main;
}

// Asking for a loop never claims the GUI thread: a worker that asks first
// gets a loop of its own.
CRunLoop& CRunLoop::GetCurrent()
{
  if (GetGUIThreadId() == std::this_thread::get_id())
    return GetMain();
  if (t_loop == nullptr)
    t_loop.reset(new CRunLoop(false));
  return *t_loop;
}

CRunLoop::CRunLoop(bool main) : m_main(main), m_thread(std::this_thread::get_id())
{
  m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

// Tasks still queued are dropped (deleted without running), which tells
// their owners, so that nobody waits for them for ever.
CRunLoop::~CRunLoop()
{
  while (m_callers.load() != 0)
    std::this_thread::yield();
  std::deque<SQueued> tasks;
  {
    CLoopLock lock(m_mutex);
    tasks.swap(m_tasks);
    m_timers.clear();
  }
  tasks.clear();
  if (m_wakeFd >= 0)
    close(m_wakeFd);
}

std::thread::id CRunLoop::GetThreadId() const
{
  return m_main ? GetGUIThreadId() : m_thread;
}

bool CRunLoop::IsCurrent() const
{
  return GetThreadId() == std::this_thread::get_id();
}

bool CRunLoop::IsMain() const
{
  return m_main;
}

void CRunLoop::Wake()
{
  const CCaller caller(*this);
  const uint64_t one = 1;
  // A full counter (EAGAIN) already wakes the loop.
  [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof(one));
}

void CRunLoop::DrainWake()
{
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t read_ = read(m_wakeFd, &count, sizeof(count));
}

void CRunLoop::Perform(std::unique_ptr<IRunLoopTask> task, unsigned modes)
{
  if (task == nullptr)
    return;
  const CCaller caller(*this);
  {
    CLoopLock lock(m_mutex);
    m_tasks.push_back({std::move(task), modes});
  }
  Wake();
}

int CRunLoop::GetQueuedTaskCount() const
{
  CLoopLock lock(m_mutex);
  return static_cast<int>(m_tasks.size());
}

RunLoopTimerId CRunLoop::AddTimer(std::function<void()> callback, double fireAtMs, double intervalMs, unsigned modes)
{
  const CCaller caller(*this);
  RunLoopTimerId id = 0;
  {
    CLoopLock lock(m_mutex);
    id = m_nextTimer++;
    m_timers[id] = STimer{std::move(callback), fireAtMs, std::max(intervalMs, 0.0), modes, false};
  }
  if (!IsCurrent())
    Wake();
  return id;
}

// A timer removed while its callback runs is only marked: the pass that
// fires it erases it afterwards, so the callback's own state stays whole.
void CRunLoop::RemoveTimer(RunLoopTimerId timer)
{
  std::function<void()> released;
  {
    CLoopLock lock(m_mutex);
    const auto found = m_timers.find(timer);
    if (found == m_timers.end())
      return;
    if (found->second.firing)
    {
      found->second.removed = true;
      return;
    }
    released = std::move(found->second.callback);
    m_timers.erase(found);
  }
}

bool CRunLoop::GetTimerFireTime(RunLoopTimerId timer, double& fireAtMs) const
{
  CLoopLock lock(m_mutex);
  const auto found = m_timers.find(timer);
  if (found == m_timers.end() || found->second.removed)
    return false;
  fireAtMs = found->second.fireAt;
  return true;
}

void CRunLoop::AddSource(IRunLoopSource& source)
{
  if (std::find(m_sources.begin(), m_sources.end(), &source) == m_sources.end())
    m_sources.push_back(&source);
}

void CRunLoop::RemoveSource(IRunLoopSource& source)
{
  m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), &source), m_sources.end());
}

std::vector<int> CRunLoop::GetFileDescriptors() const
{
  std::vector<int> descriptors{m_wakeFd};
  for (const IRunLoopSource* source : m_sources)
    descriptors.push_back(source->GetFileDescriptor());
  return descriptors;
}

double CRunLoop::GetNextTimerDelayMs(unsigned mode) const
{
  CLoopLock lock(m_mutex);
  double next = -1;
  for (const auto& [id, timer] : m_timers)
    if ((timer.modes & mode) != 0 && !timer.removed && !timer.firing && (next < 0 || timer.fireAt < next))
      next = timer.fireAt;
  if (next < 0)
    return -1;
  return std::max(0.0, next - NowMs());
}

bool CRunLoop::HasPendingWork()
{
  for (IRunLoopSource* source : m_sources)
    if (source->HasPendingInput())
      return true;
  if (GetNextTimerDelayMs() == 0)
    return true;
  CLoopLock lock(m_mutex);
  return HasReadyWork(kRunLoopDefaultMode);
}

bool CRunLoop::HasReadyWork(unsigned mode)
{
  for (const SQueued& queued : m_tasks)
    if ((queued.modes & mode) != 0)
      return true;
  return false;
}

void CRunLoop::Wait(unsigned mode, double timeoutMs)
{
  for (IRunLoopSource* source : std::vector<IRunLoopSource*>(m_sources))
    source->BeforeWaiting();
  {
    CLoopLock lock(m_mutex);
    if (HasReadyWork(mode))
      timeoutMs = 0;
  }
  for (IRunLoopSource* source : m_sources)
    if (source->HasPendingInput())
      timeoutMs = 0;
  const double timerDelay = GetNextTimerDelayMs(mode);
  if (timerDelay >= 0 && (timeoutMs < 0 || timerDelay < timeoutMs))
    timeoutMs = timerDelay;
  std::vector<pollfd> descriptors;
  descriptors.push_back({m_wakeFd, POLLIN, 0});
  for (IRunLoopSource* source : m_sources)
    descriptors.push_back({source->GetFileDescriptor(), POLLIN, 0});
  // Rounded up, so that a timer due in 0.3 ms is not polled for 0 ms over and over.
  const int timeout = timeoutMs < 0 ? -1 : static_cast<int>(std::ceil(std::min(timeoutMs, 1.0e9)));
  while (poll(descriptors.data(), descriptors.size(), timeout) < 0 && errno == EINTR)
  {
  }
  if ((descriptors[0].revents & POLLIN) != 0)
    DrainWake();
}

bool CRunLoop::RunTasks(unsigned mode)
{
  // The tasks queued now; those they queue wait for the next pass.
  std::vector<std::unique_ptr<IRunLoopTask>> ready;
  {
    CLoopLock lock(m_mutex);
    for (auto queued = m_tasks.begin(); queued != m_tasks.end();)
    {
      if ((queued->modes & mode) == 0)
      {
        ++queued;
        continue;
      }
      ready.push_back(std::move(queued->task));
      queued = m_tasks.erase(queued);
    }
  }
  for (std::unique_ptr<IRunLoopTask>& task : ready)
  {
    task->Run();
    task.reset();
  }
  return !ready.empty();
}

// The earliest due timer of the mode fires; ties go to the older timer.
bool CRunLoop::FireNextDueTimer(unsigned mode, double now)
{
  RunLoopTimerId id = 0;
  std::function<void()>* callback = nullptr;
  {
    CLoopLock lock(m_mutex);
    double earliest = 0;
    for (auto& [timerId, timer] : m_timers)
      if ((timer.modes & mode) != 0 && !timer.removed && !timer.firing && timer.fireAt <= now &&
          (id == 0 || timer.fireAt < earliest))
      {
        id = timerId;
        earliest = timer.fireAt;
        callback = &timer.callback;
      }
    if (id == 0)
      return false;
    m_timers[id].firing = true;
  }
  // The map node stays while the timer fires (RemoveTimer only marks it),
  // in loops nested in its callback too.
  (*callback)();
  CLoopLock lock(m_mutex);
  const auto found = m_timers.find(id);
  if (found == m_timers.end())
    return true;
  STimer& timer = found->second;
  timer.firing = false;
  if (timer.removed || timer.interval <= 0)
  {
    m_timers.erase(found);
    return true;
  }
  // Missed periods are skipped, not caught up.
  const double current = NowMs();
  timer.fireAt += timer.interval;
  if (timer.fireAt <= current)
    timer.fireAt += std::ceil((current - timer.fireAt) / timer.interval + 1e-9) * timer.interval;
  return true;
}

bool CRunLoop::RunDueTimers(unsigned mode)
{
  const double now = NowMs();
  bool fired = false;
  // Each timer fires at most once a pass: the ones it reschedules lie in the future.
  for (int count = 0; count < 1000 && FireNextDueTimer(mode, now); ++count)
    fired = true;
  return fired;
}

bool CRunLoop::RunOnce(unsigned mode, double timeoutMs)
{
  const unsigned outerMode = m_mode;
  m_mode = mode;
  ++m_depth;
  Wait(mode, timeoutMs);
  bool served = false;
  for (IRunLoopSource* source : std::vector<IRunLoopSource*>(m_sources))
  {
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
      continue;
    source->DispatchInput();
    served = true;
  }
  served = RunTasks(mode) || served;
  served = RunDueTimers(mode) || served;
  --m_depth;
  m_mode = outerMode;
  return served;
}

void CRunLoop::Run()
{
  RunWhile(kRunLoopDefaultMode, [] { return true; });
}

void CRunLoop::RunWhile(unsigned mode, const std::function<bool()>& keepRunning)
{
  while (keepRunning())
  {
    if (m_stopRequested.exchange(false))
      return;
    RunOnce(mode, -1);
    if (m_stopRequested.exchange(false))
      return;
  }
}

void CRunLoop::Stop()
{
  const CCaller caller(*this);
  m_stopRequested.store(true);
  Wake();
}
} // namespace Korva::Platform::NativeGUI

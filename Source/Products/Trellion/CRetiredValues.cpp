#include "Products/Trellion/CRetiredValues.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <algorithm>
#include <chrono>

namespace PluginsFilters {

namespace {

// How long the release task stays after the last value or request it
// served, and how often it looks meanwhile: a retired plug-in waits at most
// one period, and a session of grid changes wakes the task once.
constexpr std::chrono::milliseconds kWatchTime{1500};
constexpr int kLookPeriodMs = 10;

// Watching tasks hold a thread of the shared background pool each: many
// grids changing at once (a session loading) keep a part of the pool for
// the other tasks, the tasks beyond it serving each wake and leaving.
std::atomic<int> g_watchingTasks{0};

int GetMaxWatchingTasks()
{
  return std::max(1, Korva::System::CWorkerThreadsPool::GetBackgroundPool().GetMaxThreadCount() / 4);
}

} // namespace

class CRetiredValues::CReleaseCommand : public Korva::Core::ICommand
{
public:
  explicit CReleaseCommand(CRetiredValues& owner) : m_owner(owner) {}
  void Execute() override { m_owner.WatchAndRelease(); }

private:
  CRetiredValues& m_owner;
};

CRetiredValues::CRetiredValues(int capacity)
    : m_capacity(std::max(capacity, 1)), m_ring(new std::atomic<Item*>[static_cast<size_t>(m_capacity)])
{
  for (int index = 0; index < m_capacity; ++index)
    m_ring[index].store(nullptr, std::memory_order_relaxed);
  m_task.reset(Korva::System::CWorkerThreadsPool::GetBackgroundPool().CreateTask(new CReleaseCommand(*this), true));
}

CRetiredValues::~CRetiredValues()
{
  m_stopping.store(true);
  (void)m_stopEvent.Signal();
  m_task.reset();
  Flush();
}

bool CRetiredValues::HasRoom(int count) const
{
  return m_pushed.load(std::memory_order_relaxed) - m_released.load(std::memory_order_acquire) +
             static_cast<std::uint64_t>(std::max(count, 0)) <=
         static_cast<std::uint64_t>(m_capacity);
}

bool CRetiredValues::Push(Item* item)
{
  if (item == nullptr)
    return true;
  if (!HasRoom())
    return false;
  const std::uint64_t slot = m_pushed.load(std::memory_order_relaxed);
  m_ring[slot % static_cast<std::uint64_t>(m_capacity)].store(item, std::memory_order_relaxed);
  // Publishes the slot to the consumer.
  m_pushed.store(slot + 1, std::memory_order_release);
  return true;
}

void CRetiredValues::SetVisitor(Korva::Core::ICommand* visitor)
{
  const Korva::Core::CScopedLock lock(m_visitorLock);
  m_visitor = visitor;
}

void CRetiredValues::Visit()
{
  const Korva::Core::CScopedLock lock(m_visitorLock);
  if (m_visitor != nullptr)
    m_visitor->Execute();
}

void CRetiredValues::RequestRelease()
{
  // Publishes what the visitor is to find (written before the request).
  m_requested.store(true, std::memory_order_release);
  // The push and the request before this are seen by a watching task, or
  // the task's leaving is seen here (and the task woken again).
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (m_task != nullptr && !m_watching.load(std::memory_order_relaxed))
    m_task->Wake();
}

void CRetiredValues::WatchAndRelease()
{
  static const int maxWatching = GetMaxWatchingTasks();
  if (g_watchingTasks.fetch_add(1) >= maxWatching)
  {
    g_watchingTasks.fetch_sub(1);
    m_requested.store(false, std::memory_order_relaxed);
    Flush();
    Visit();
    return;
  }
  WatchAsOneOfTheWatchers();
  g_watchingTasks.fetch_sub(1);
}

void CRetiredValues::WatchAsOneOfTheWatchers()
{
  using Clock = std::chrono::steady_clock;
  m_watching.store(true, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  Clock::time_point lastWork = Clock::now();
  while (!m_stopping.load())
  {
    // Taken in one step: a request made meanwhile stays for the next look.
    const bool requested = m_requested.exchange(false, std::memory_order_acq_rel);
    if (requested || GetPendingCount() > 0)
    {
      Flush();
      Visit();
      lastWork = Clock::now();
    }
    if (Clock::now() - lastWork >= kWatchTime)
    {
      m_watching.store(false, std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_seq_cst);
      // A push or request that still saw the task watching is served before
      // it goes.
      if (!HasWork())
        return;
      m_watching.store(true, std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_seq_cst);
      continue;
    }
    (void)m_stopEvent.Wait(kLookPeriodMs);
  }
  m_watching.store(false, std::memory_order_relaxed);
  Flush();
  Visit();
}

void CRetiredValues::Flush()
{
  // The last reference to a plug-in may go here, and with it the plug-in.
  KORVA_ASSERT_NOT_REALTIME("CRetiredValues::Flush");
  const Korva::Core::CScopedLock lock(m_consumerLock);
  const std::uint64_t pushed = m_pushed.load(std::memory_order_acquire);
  while (m_releasedByConsumers != pushed)
  {
    std::atomic<Item*>& slot = m_ring[m_releasedByConsumers % static_cast<std::uint64_t>(m_capacity)];
    Item* item = slot.exchange(nullptr, std::memory_order_relaxed);
    if (item != nullptr)
      item->Release();
    ++m_releasedByConsumers;
    // Frees the slot for the producer.
    m_released.store(m_releasedByConsumers, std::memory_order_release);
  }
}

int CRetiredValues::GetPendingCount() const
{
  return static_cast<int>(m_pushed.load(std::memory_order_acquire) - m_released.load(std::memory_order_acquire));
}

} // namespace PluginsFilters

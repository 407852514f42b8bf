#include "Products/Trellion/CRetiredValues.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Threads/CWorkerThreadsPool.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <algorithm>

namespace PluginsFilters {

class CRetiredValues::CReleaseCommand : public Korva::Core::ICommand
{
public:
  explicit CReleaseCommand(CRetiredValues& owner) : m_owner(owner) {}
  void Execute() override { m_owner.Flush(); }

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

void CRetiredValues::RequestRelease()
{
  if (m_task != nullptr)
    m_task->Wake();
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

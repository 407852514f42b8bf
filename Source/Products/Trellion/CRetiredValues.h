#pragma once

#include "Korva/Audio/DSP/FilterBase/IFilterProperties.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Korva::System {
class IPoolWorkerTask;
} // namespace Korva::System

namespace PluginsFilters {

// Cell values the audio thread no longer uses. The last reference to a
// plug-in value may be the grid's own, and releasing it would destroy a
// hosted plug-in (unloading a library, freeing its memory) on the audio
// thread; so the audio thread only pushes the reference into a fixed ring,
// and a task of the background pool releases it.
//
// One producer at a time (the product's property application, which the
// plug-in internals serialise); Push never allocates, locks or waits. The
// consumers (the release task, Flush, the destructor) share a lock that the
// producer never takes, and never run on the audio thread: Flush asserts it
// in debug builds.
class CRetiredValues
{
public:
  using Item = Korva::Audio::DSP::CustomPropertyItem;

  explicit CRetiredValues(int capacity = 256);
  CRetiredValues(const CRetiredValues&) = delete;
  CRetiredValues& operator=(const CRetiredValues&) = delete;
  // Stops the release task, then releases what is left.
  ~CRetiredValues();

  // False when the ring is full: the caller keeps its reference and retries
  // later. A null item is accepted and ignored.
  [[nodiscard]] bool Push(Item* item);
  // Whether count more items fit.
  [[nodiscard]] bool HasRoom(int count = 1) const;
  // Wakes the release task; lock-free.
  void RequestRelease();
  // Releases every pushed reference on the calling thread (not the audio
  // thread).
  void Flush() KORVA_EXCLUDES(m_consumerLock);
  int GetPendingCount() const;

private:
  class CReleaseCommand;

  const int m_capacity;
  std::unique_ptr<std::atomic<Item*>[]> m_ring;
  // How many items were pushed; written by the producer only.
  std::atomic<std::uint64_t> m_pushed{0};
  Korva::System::CCriticalSection m_consumerLock;
  // How many items the consumers released, and the same count as the
  // producer reads it (stored after each release, so that the slot is free).
  std::uint64_t m_releasedByConsumers KORVA_GUARDED_BY(m_consumerLock) = 0;
  std::atomic<std::uint64_t> m_released{0};
  std::unique_ptr<Korva::System::IPoolWorkerTask> m_task;
};

} // namespace PluginsFilters

#pragma once

#include "Korva/Audio/DSP/FilterBase/IFilterProperties.h"
#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Locks/ThreadAnnotations.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Korva/System/Locks/CWaitableEvent.h"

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
//
// Waking a sleeping pool thread is a system call, which would cost the
// block that retires a grid more than the rest of its changes. So the task,
// once woken, stays on its pool thread for a while after the last value it
// released, looking at the ring every few milliseconds: the values of a
// series of grid changes (a preset browser, state loads) are released
// without the audio thread waking anything. Only a ring retired into while
// the task is away wakes it. A quarter of the pool's threads at most watch
// at a time (over all grids); a task beyond them serves its wake and goes.
// The owner may have the task visit it at each look (SetVisitor), for other
// work it would otherwise wake a thread for from the block; a request
// (RequestRelease) then also keeps the task there.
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
  // Has the values pushed so far released, and the visitor run, soon:
  // wakes the release task unless it is still looking at the ring.
  // Lock-free; a system call only when the task is away.
  void RequestRelease();
  // Not owned; run by the release task at each look, never on the audio
  // thread. Null stops the visits: once SetVisitor returns, no visit runs.
  void SetVisitor(Korva::Core::ICommand* visitor) KORVA_EXCLUDES(m_visitorLock);
  // Whether the release task is still looking at the ring, so that a push
  // wakes nothing; for checks.
  bool IsReleaseTaskWatching() const { return m_watching.load(std::memory_order_relaxed); }
  // Releases every pushed reference on the calling thread (not the audio
  // thread).
  void Flush() KORVA_EXCLUDES(m_consumerLock);
  int GetPendingCount() const;

private:
  class CReleaseCommand;

  // The release task's body: releases what the ring holds (and visits)
  // until nothing came for a while, or the destructor stops it; beyond the
  // watchers' number, once. Pool thread.
  void WatchAndRelease();
  void WatchAsOneOfTheWatchers();
  void Visit() KORVA_EXCLUDES(m_visitorLock);
  // Whether a push or a request came that the task has not seen yet.
  bool HasWork() const { return GetPendingCount() > 0 || m_requested.load(std::memory_order_acquire); }

  const int m_capacity;
  std::unique_ptr<std::atomic<Item*>[]> m_ring;
  // How many items were pushed; written by the producer only.
  std::atomic<std::uint64_t> m_pushed{0};
  Korva::System::CCriticalSection m_consumerLock;
  // How many items the consumers released, and the same count as the
  // producer reads it (stored after each release, so that the slot is free).
  std::uint64_t m_releasedByConsumers KORVA_GUARDED_BY(m_consumerLock) = 0;
  std::atomic<std::uint64_t> m_released{0};
  // Set by the release task while it looks at the ring (a push then needs no
  // wake); the producer reads it after its push, the task reads the ring
  // after clearing it, a full fence between each pair.
  std::atomic<bool> m_watching{false};
  // Set by each request, taken by the task's looks.
  std::atomic<bool> m_requested{false};
  Korva::System::CCriticalSection m_visitorLock;
  Korva::Core::ICommand* m_visitor KORVA_GUARDED_BY(m_visitorLock) = nullptr;
  // Ends the task's watch early; set and signalled by the destructor.
  std::atomic<bool> m_stopping{false};
  Korva::System::CWaitableEvent m_stopEvent;
  std::unique_ptr<Korva::System::IPoolWorkerTask> m_task;
};

} // namespace PluginsFilters

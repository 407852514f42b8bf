#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Containers/IVector.h"
#include "Korva/Containers/TConstVectorAdapter.h"
#include "Korva/Containers/TVectorAdapter.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Locks/ILock.h"

#include <atomic>
#include <cstdint>
#include <typeinfo>

namespace Korva::Audio::MIDI {

// Collects copies of the events producers add, in a preallocated array, and
// puts them into time order only when a reader needs it. A reader of one block
// of `length` samples calls SeekTime(length), reads GetEvents, calls
// SeekTime(-1), then RemoveEventsBefore(length), which leaves the later events
// with times relative to the next block.
//
// The buffer has no lock of its own. A producer on another thread is given a
// lock with SetLock; only AddEvent and AddEvents take it. Everything else runs
// on the thread that owns the buffer while no producer adds (or under the same
// lock, taken by the caller).
//
// Nothing is allocated while the count stays within the capacity. Beyond it
// the array grows to exactly the count needed, on the adding thread, which is
// why users give their working size up front. A buffer filled on the audio
// thread is given a fixed capacity instead: what does not fit is dropped and
// counted, and the buffer never allocates after its preparation.
class CBufferMIDITarget : public IMIDITarget
{
public:
  // Capacity 0 allocates nothing.
  explicit CBufferMIDITarget(int capacity = 0);
  // Copies take the stored events and the sorted flag; the lock and the end
  // limit of the read view stay the copy's own (none and "all").
  CBufferMIDITarget(const CBufferMIDITarget& source);
  // Moving relocates the buffer whole (an array of buffers that grows):
  // events, flag, end limit, lock, fixed capacity and dropped count. The
  // source is left empty.
  CBufferMIDITarget(CBufferMIDITarget&& source) noexcept;
  CBufferMIDITarget& operator=(const CBufferMIDITarget& source);
  ~CBufferMIDITarget() override;

  bool AddEvent(const IConstMIDIEvent& event) override;
  bool AddEvents(const Containers::IConstVector<IConstMIDIEvent>& events) override;
  // The same for an event of this class, inline: producers holding their
  // own events add them one at a time, by the hundred per block.
  bool AddEvent(const CMIDIEvent& event)
  {
    // With a lock, other producers change the count: it is read under the
    // lock only, on the longer way.
    if (m_lock != nullptr)
      return AddEvent(static_cast<const IConstMIDIEvent&>(event));
    const int count = m_events.GetSize();
    // The type's own record, compared by address: one load fewer than
    // comparing the types. A copy of the record in another module sends
    // the event the longer way, which compares them in full.
    if (count >= m_events.GetCapacity() || &typeid(event) != &typeid(CMIDIEvent))
      return AddEvent(static_cast<const IConstMIDIEvent&>(event));
    m_events[count] = event;
    m_events.SetSize(count + 1);
    m_sorted = false;
    return true;
  }

  // The stored events before the end limit that SeekTime set (all of them
  // without one); never more than the buffer holds.
  const Containers::IConstVector<IConstMIDIEvent>& GetEvents() const { return m_readView; }
  // Every stored event, whatever the end limit.
  Containers::IVector<IMIDIEvent>& GetWritableEvents() { return m_writeView; }

  // The number of stored events, whatever the end limit.
  int GetStoredCount() const { return m_events.GetSize(); }
  // Whether the buffer may hold events, read without its lock: an owner
  // that would only try the lock to find the buffer empty skips even that.
  // Kept for a buffer with a lock (every addition to it takes the lock and
  // sets the flag; Clear and RemoveEventsBefore clear it when they leave
  // nothing); an addition racing the read shows in the owner's next look,
  // as when the lock was busy.
  bool MayHoldEvents() const { return m_mayHoldEvents.load(std::memory_order_acquire); }
  int GetCapacity() const { return m_events.GetCapacity(); }
  // Makes room for capacity events, keeping the stored ones; never shrinks.
  // Allocates, so it belongs before processing starts (also with a fixed
  // capacity).
  void Reserve(int capacity);
  // With a fixed capacity, additions past it drop the events that do not fit
  // (AddEvent and AddEvents answer false) instead of growing the array. For
  // the owning thread before producers add.
  void SetFixedCapacity(bool fixed) { m_fixedCapacity = fixed; }
  bool HasFixedCapacity() const { return m_fixedCapacity; }
  // The events dropped for want of room since construction; any thread.
  std::int64_t GetDroppedCount() const { return m_dropped.load(std::memory_order_relaxed); }

  // Sorts the stored events by time (stable) unless they are known to be in
  // order.
  void SortEvents();
  // Empties the buffer (the room stays allocated) and drops the end limit, so
  // what is added next is shown.
  void Clear();
  // Whether the buffer is as Clear leaves it: empty, sorted, no end limit.
  // For the owning thread while nobody adds.
  bool IsClear() const
  {
    return m_events.GetSize() == 0 && m_sorted && m_readView.count == -1 &&
           !m_mayHoldEvents.load(std::memory_order_relaxed);
  }
  // Sorts, drops the events before time (and those whose time is not a
  // number), moves the rest to the front in order and subtracts time from
  // their times, also when nothing was dropped. The end limit is dropped: it
  // indexed events that have moved.
  void RemoveEventsBefore(double time);
  // Sorts and limits what GetEvents shows to the events before time; a
  // negative time (or not a number) shows them all again.
  void SeekTime(double time);
  // The lock taken around AddEvent and AddEvents, or null. Not owned: it must
  // outlive its use.
  void SetLock(Core::ILock* lock) { m_lock = lock; }
  Core::ILock* GetLock() const { return m_lock; }

private:
  // The read view: the adapter's count field is the end limit, which GetCount
  // caps at the stored count.
  class CReadView : public Containers::TConstVectorAdapter<IConstMIDIEvent, CMIDIEvent, Core::Array<CMIDIEvent>>
  {
  public:
    explicit CReadView(const Core::Array<CMIDIEvent>* events)
        : Containers::TConstVectorAdapter<IConstMIDIEvent, CMIDIEvent, Core::Array<CMIDIEvent>>(events)
    {}
    int GetCount() const override;
  };
  using CWriteView = Containers::TVectorAdapter<CMIDIEvent, IMIDIEvent, Core::Array<CMIDIEvent>>;

  // Grows the array to hold count events (exactly count when it must grow).
  void EnsureCapacity(int count);
  // EnsureCapacity, false when memory ran out or the capacity is fixed.
  bool MakeRoom(int count);
  void CountDropped(int events) { m_dropped.fetch_add(events, std::memory_order_relaxed); }
  // AddEvent under the lock, or growing the array.
  bool AddEventSlowly(const IConstMIDIEvent& event);
  // The array behind events when they are the read view of a buffer (whose
  // events are copied as a block), else null.
  static const Core::Array<CMIDIEvent>* StoredEventsOf(const Containers::IConstVector<IConstMIDIEvent>& events);
  // Index of the first stored event at or after time (all stored events are
  // sorted).
  int FindFirstNotBefore(double time) const;

  // Every slot up to the capacity holds a constructed event, so a slot is
  // overwritten when an event is added. Additions change the events and the
  // sorted flag under m_lock when one is set; every other operation runs on
  // the owning thread while nobody adds.
  Core::Array<CMIDIEvent> m_events;
  bool m_sorted = true;
  CReadView m_readView{&m_events};
  CWriteView m_writeView{&m_events};
  Core::ILock* m_lock = nullptr;
  std::atomic<bool> m_mayHoldEvents{false};
  // Set by the owner before producers add; read by the adding thread.
  bool m_fixedCapacity = false;
  // Written by the adding thread, read by any.
  std::atomic<std::int64_t> m_dropped{0};
};

} // namespace Korva::Audio::MIDI

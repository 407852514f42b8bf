#include "Korva/Audio/MIDI/CBufferMIDITarget.h"

#include "Korva/Audio/MIDI/SortMIDIEvents.h"
#include "Korva/Core/Locks/CScopedLock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <typeinfo>

namespace Korva::Audio::MIDI {

int CBufferMIDITarget::CReadView::GetCount() const
{
  const int stored = source->GetSize();
  return count < 0 ? stored : std::min(count, stored);
}

CBufferMIDITarget::CBufferMIDITarget(int capacity)
{
  m_events.SetLiveSize(false);
  m_events.SetCapacity(capacity);
}

CBufferMIDITarget::CBufferMIDITarget(const CBufferMIDITarget& source) : CBufferMIDITarget(source.GetCapacity())
{
  *this = source;
}

CBufferMIDITarget::CBufferMIDITarget(CBufferMIDITarget&& source) noexcept
    : m_events(std::move(source.m_events)), m_sorted(source.m_sorted), m_lock(source.m_lock),
      m_fixedCapacity(source.m_fixedCapacity), m_dropped(source.GetDroppedCount())
{
  m_readView.count = source.m_readView.count;
  m_mayHoldEvents.store(m_events.GetSize() > 0, std::memory_order_release);
  source.m_mayHoldEvents.store(false, std::memory_order_release);
  source.m_events.SetLiveSize(false);
  source.m_sorted = true;
  source.m_readView.count = -1;
  source.m_lock = nullptr;
}

CBufferMIDITarget& CBufferMIDITarget::operator=(const CBufferMIDITarget& source)
{
  if (this == &source)
    return *this;
  const int count = source.GetStoredCount();
  EnsureCapacity(count);
  std::copy(source.m_events.begin(), source.m_events.end(), m_events.GetData());
  m_events.SetSize(count);
  m_mayHoldEvents.store(count > 0, std::memory_order_release);
  m_sorted = source.m_sorted;
  // The limit indexed the events this buffer held before: the new content is
  // shown whole.
  m_readView.count = -1;
  return *this;
}

CBufferMIDITarget::~CBufferMIDITarget() = default;

void CBufferMIDITarget::Reserve(int capacity)
{
  EnsureCapacity(capacity);
}

void CBufferMIDITarget::EnsureCapacity(int count)
{
  if (count > m_events.GetCapacity())
    m_events.SetCapacity(count);
}

bool CBufferMIDITarget::MakeRoom(int count)
{
  if (m_fixedCapacity)
    return count <= m_events.GetCapacity();
  try
  {
    // At least doubling: a run of single additions (a peer's flood, a long
    // take) then copies each event a bounded number of times, where growing
    // to the count alone copied them all at every event.
    const std::int64_t doubled = 2 * static_cast<std::int64_t>(m_events.GetCapacity());
    EnsureCapacity(std::max(count, static_cast<int>(std::min<std::int64_t>(doubled, std::numeric_limits<int>::max()))));
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  return true;
}

bool CBufferMIDITarget::AddEvent(const IConstMIDIEvent& event)
{
  // Producers add one event at a time, most of them to a buffer without a
  // lock and with room left: that road is a copy and a count. With a lock
  // the count belongs to whoever holds it, so it is not even read here.
  if (m_lock != nullptr)
    return AddEventSlowly(event);
  const int count = m_events.GetSize();
  if (count < m_events.GetCapacity())
  {
    m_events[count].Assign(event);
    m_events.SetSize(count + 1);
    m_sorted = false;
    return true;
  }
  return AddEventSlowly(event);
}

bool CBufferMIDITarget::AddEventSlowly(const IConstMIDIEvent& event)
{
  Core::CScopedLock lock(m_lock);
  const int count = m_events.GetSize();
  if (count >= m_events.GetCapacity() && !MakeRoom(count + 1))
  {
    CountDropped(1);
    return false;
  }
  m_events[count].Assign(event);
  m_events.SetSize(count + 1);
  m_sorted = false;
  m_mayHoldEvents.store(true, std::memory_order_release);
  return true;
}

const Core::Array<CMIDIEvent>* CBufferMIDITarget::StoredEventsOf(const Containers::IConstVector<IConstMIDIEvent>& events)
{
  if (typeid(events) != typeid(CReadView))
    return nullptr;
  // The vector interface is a virtual base: the view is its most derived object.
  return static_cast<const CReadView*>(dynamic_cast<const void*>(&events))->source;
}

bool CBufferMIDITarget::AddEvents(const Containers::IConstVector<IConstMIDIEvent>& events)
{
  const int offered = events.GetCount();
  if (offered <= 0)
    return true;
  Core::CScopedLock lock(m_lock);
  const int count = m_events.GetSize();
  int added = offered;
  if (count + added > m_events.GetCapacity() && !MakeRoom(count + added))
  {
    // A fixed buffer keeps the earliest offered events that fit.
    if (!m_fixedCapacity)
    {
      CountDropped(offered);
      return false;
    }
    added = m_events.GetCapacity() - count;
  }
  // The source may be a view of this very buffer: its first `added` events
  // are read from the array after it grew, into slots past them.
  CMIDIEvent* destination = m_events.GetData() + count;
  if (const Core::Array<CMIDIEvent>* stored = StoredEventsOf(events))
    std::copy(stored->GetData(), stored->GetData() + added, destination);
  else
    for (int index = 0; index < added; ++index)
      destination[index].Assign(*events.GetAt(index));
  m_events.SetSize(count + added);
  m_sorted = false;
  m_mayHoldEvents.store(true, std::memory_order_release);
  if (added == offered)
    return true;
  CountDropped(offered - added);
  return false;
}

void CBufferMIDITarget::SortEvents()
{
  // Writes nothing when sorted already: readers of a shared node on other
  // threads may be walking it.
  if (m_sorted)
    return;
  if (m_events.GetSize() != 0)
    SortMIDIEvents(m_events.GetData(), m_events.GetSize());
  m_sorted = true;
}

void CBufferMIDITarget::Clear()
{
  m_events.SetSize(0);
  m_sorted = true;
  m_readView.count = -1;
  m_mayHoldEvents.store(false, std::memory_order_release);
}

void CBufferMIDITarget::RemoveEventsBefore(double time)
{
  SortEvents();
  if (std::isnan(time))
    return;
  // One pass that keeps the events at or after time in their order. On
  // sorted times this is the move of the tail to the front; it also drops
  // events whose time is not a number wherever they stand, which would
  // otherwise stay in the buffer forever.
  const int count = m_events.GetSize();
  CMIDIEvent* events = m_events.GetData();
  int kept = 0;
  for (int index = 0; index < count; ++index)
  {
    const double eventTime = events[index].CMIDIEvent::GetTime();
    if (!(eventTime >= time))
      continue;
    if (kept != index)
      events[kept] = events[index];
    events[kept].CMIDIEvent::SetTime(eventTime - time);
    ++kept;
  }
  m_events.SetSize(kept);
  m_readView.count = -1;
  m_mayHoldEvents.store(kept > 0, std::memory_order_release);
}

void CBufferMIDITarget::SeekTime(double time)
{
  SortEvents();
  if (std::isnan(time) || time < 0.0)
  {
    m_readView.count = -1;
    return;
  }
  const int first = FindFirstNotBefore(time);
  const int count = first < m_events.GetSize() ? first : -1;
  // The same cut again leaves the view alone (see SortEvents).
  if (m_readView.count != count)
    m_readView.count = count;
}

int CBufferMIDITarget::FindFirstNotBefore(double time) const
{
  // An event whose time is not a number counts as before any time.
  const CMIDIEvent* begin = m_events.begin();
  const CMIDIEvent* found = std::partition_point(
      begin, m_events.end(), [time](const CMIDIEvent& event) { return !(event.CMIDIEvent::GetTime() >= time); });
  return static_cast<int>(found - begin);
}

} // namespace Korva::Audio::MIDI

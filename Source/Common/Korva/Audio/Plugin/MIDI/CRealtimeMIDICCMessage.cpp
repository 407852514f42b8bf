/*
 * Hands the latest MIDI message from the storing thread to timer threads without locking the
 * storing side. Store claims the record by making m_sequence odd, compares and replaces the
 * fields, then makes it even; Load repeats its copy until the count held still. Two running
 * counters tell DeliverStored whether anything was stored and whether anything changed since its
 * last run, so many stores collapse into one notification.
 */
#include "Korva/Audio/Plugin/MIDI/CRealtimeMIDICCMessage.h"

#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/System/Threads/RealtimeScope.h"

#include <cstring>
#include <thread>

namespace Korva::Audio::Plugin {

bool CRealtimeMIDICCMessage::BeginStore()
{
  std::uint32_t even = m_sequence.load(std::memory_order_relaxed);
  // The load catches a store already under way, the exchange one that slipped in since. Moving 6
  // to 7 claims the fields; a loser returns at once rather than wait, and must not call EndStore.
  if ((even & 1U) != 0 ||
      !m_sequence.compare_exchange_strong(even, even + 1, std::memory_order_acquire, std::memory_order_relaxed))
  {
    m_dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  // The fields' writes must not be seen before the odd count.
  std::atomic_thread_fence(std::memory_order_release);
  return true;
}

void CRealtimeMIDICCMessage::EndStore()
{
  // Release order makes the field writes visible to a reader that sees the new even count.
  m_sequence.fetch_add(1, std::memory_order_release);
}

MIDI::CMIDIEvent CRealtimeMIDICCMessage::ReadFields() const
{
  MIDI::CMIDIEvent event;
  const std::uint32_t bytes = m_bytes.load(std::memory_order_relaxed);
  // The message bytes travel as one 32-bit atomic, copied in and out the same way, so byte order
  // does not matter.
  std::memcpy(event.GetWritableData(), &bytes, sizeof bytes);
  event.SetSize(m_size.load(std::memory_order_relaxed));
  event.SetTime(m_time.load(std::memory_order_relaxed));
  event.SetPort(m_port.load(std::memory_order_relaxed));
  return event;
}

void CRealtimeMIDICCMessage::WriteFields(const MIDI::CMIDIEvent& event)
{
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, event.GetData(), sizeof bytes);
  m_bytes.store(bytes, std::memory_order_relaxed);
  m_size.store(event.GetSize(), std::memory_order_relaxed);
  m_time.store(event.GetTime(), std::memory_order_relaxed);
  m_port.store(event.GetPort(), std::memory_order_relaxed);
}

void CRealtimeMIDICCMessage::Store(const MIDI::IConstMIDIEvent& event, bool force)
{
  if (!BeginStore())
    return;
  const MIDI::CMIDIEvent stored = ReadFields();
  MIDI::CMIDIEvent copy;
  copy.Assign(event);
  // Plain load and store suffice for both counters because the odd sequence keeps other writers
  // out. The comparison must precede WriteFields, which overwrites the old message.
  if (force || !MIDI::IsSameMessage(copy, stored))
    m_changes.store(m_changes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  m_stores.store(m_stores.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  WriteFields(copy);
  EndStore();
}

CRealtimeMIDICCMessage::SSnapshot CRealtimeMIDICCMessage::Load() const
{
  for (;;)
  {
    const std::uint32_t before = m_sequence.load(std::memory_order_acquire);
    if ((before & 1U) == 0)
    {
      SSnapshot snapshot;
      snapshot.event = ReadFields();
      snapshot.stores = m_stores.load(std::memory_order_relaxed);
      snapshot.changes = m_changes.load(std::memory_order_relaxed);
      // Keeps the field reads ahead of the second count check. If a store moved the count from 6
      // to 8 meanwhile, the copy may mix two messages and is discarded.
      std::atomic_thread_fence(std::memory_order_acquire);
      if (m_sequence.load(std::memory_order_relaxed) == before)
        return snapshot;
    }
    // A store takes a few instructions; the reader is never the audio thread.
    std::this_thread::yield();
  }
}

void CRealtimeMIDICCMessage::SetType(int kind)
{
  MIDI::CMIDIEvent event = LoadLatest();
  MIDI::SetMessageType(event, kind);
  // Setting the type it already has still counts as a store but not as a change.
  Store(event, false);
}

void CRealtimeMIDICCMessage::SetChannel(int channel)
{
  MIDI::CMIDIEvent event = LoadLatest();
  MIDI::SetChannel(event, channel);
  Store(event, false);
}

void CRealtimeMIDICCMessage::SetNumber(int number)
{
  MIDI::CMIDIEvent event = LoadLatest();
  MIDI::SetNoteNumber(event, number);
  Store(event, false);
}

bool CRealtimeMIDICCMessage::DeliverStored()
{
  KORVA_ASSERT_NOT_REALTIME("CRealtimeMIDICCMessage::DeliverStored");
  Core::CScopedLock lock(&m_deliverLock);
  const SSnapshot latest = Load();
  if (latest.stores == m_deliveredStores)
    return false;
  // Counters are compared, not messages: storing A, B, A since the last delivery still reports a
  // change.
  const bool changed = latest.changes != m_deliveredChanges;
  m_deliveredStores = latest.stores;
  m_deliveredChanges = latest.changes;
  if (changed)
    GetStoredEvent() = latest.event;
  // The lock is still held here, so a slow listener delays deliveries on other timer threads,
  // though never a store.
  Changed(changed);
  return true;
}

} // namespace Korva::Audio::Plugin

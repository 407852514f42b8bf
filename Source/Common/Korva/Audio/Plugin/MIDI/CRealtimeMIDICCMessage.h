#pragma once

#include "Korva/Audio/Plugin/MIDI/CMIDICCMessage.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace Korva::Audio::Plugin {

// The plug-in's last-message record, stored where MIDI arrives (the audio
// thread) and read by timers. A store costs its thread a few atomic writes:
// no lock, no allocation and no notification. DeliverStored, on any other
// thread (every timer proxy's tick calls it), takes the latest message into
// the record and fires its events there, once for all the stores since the
// last delivery: the changed event when one of them changed the message or
// was forced, the received event in every case.
//
// The message is handed over under a sequence count: a store makes it odd
// while it writes and even again after, and a reader copies the fields until
// it saw the same even count on both sides of its copy. A store that finds
// another store of a second thread in progress is dropped and counted; the
// one in progress is as recent. The record's getters answer the message as
// last delivered.
class CRealtimeMIDICCMessage : public CMIDICCMessage
{
public:
  CRealtimeMIDICCMessage() = default;

  // Store side: any thread, the audio thread included.
  void Store(const MIDI::IConstMIDIEvent& event, bool force);
  void SetEvent(const MIDI::IConstMIDIEvent& event) override { Store(event, false); }
  void CopyFrom(const IConstMIDICCMessage& message, bool force) override { Store(message.GetEvent(), force); }
  // These read the latest message, change one field and store it back: a
  // store of another thread in between is overwritten.
  void SetType(int kind) override;
  void SetChannel(int channel) override;
  void SetNumber(int number) override;

  // Never on the audio thread. True when something was stored since the last
  // delivery (and the events fired).
  bool DeliverStored() override;

  // The latest message stored, on any thread but the one storing.
  MIDI::CMIDIEvent LoadLatest() const { return Load().event; }
  // Stores dropped because another thread's store was in progress.
  std::uint32_t GetDroppedStores() const { return m_dropped.load(std::memory_order_relaxed); }

private:
  struct SSnapshot
  {
    MIDI::CMIDIEvent event;
    std::uint32_t stores = 0;
    std::uint32_t changes = 0;
  };

  bool BeginStore();
  void EndStore();
  // The fields as the store in progress sees them (inside Begin/EndStore).
  MIDI::CMIDIEvent ReadFields() const;
  void WriteFields(const MIDI::CMIDIEvent& event);
  SSnapshot Load() const;

  // Odd while a store writes the fields.
  std::atomic<std::uint32_t> m_sequence{0};
  // The message's fields, each written and read relaxed under m_sequence.
  std::atomic<std::uint32_t> m_bytes{0};
  std::atomic<std::int32_t> m_size{3};
  std::atomic<double> m_time{0.0};
  std::atomic<std::int32_t> m_port{-1};
  std::atomic<std::uint32_t> m_stores{0};
  std::atomic<std::uint32_t> m_changes{0};
  std::atomic<std::uint32_t> m_dropped{0};

  // Serialises the deliveries of several timer threads.
  System::CCriticalSection m_deliverLock;
  std::uint32_t m_deliveredStores KORVA_GUARDED_BY(m_deliverLock) = 0;
  std::uint32_t m_deliveredChanges KORVA_GUARDED_BY(m_deliverLock) = 0;
};

} // namespace Korva::Audio::Plugin

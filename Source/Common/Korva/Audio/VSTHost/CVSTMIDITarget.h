#pragma once

#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Platform/VST2/VST2Interface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korva::Audio::VSTHost {

// Turns the host's MIDI events of one block into the VstEvents block handed
// to effProcessEvents: short messages as VstMidiEvent records, System
// Exclusive messages (which arrive in pieces of up to four bytes) assembled
// into buffers and handed over whole as VstMidiSysexEvent records.
//
// Audio thread: every record (maxEvents of them) and the SysEx buffers of
// 4096 bytes are allocated at construction or by Reserve, outside
// processing, and adding events never allocates. A block holds at most
// maxEvents; a SysEx message beyond the block's buffers, or longer than
// 4096 bytes, is dropped whole. What is dropped for want of room is counted
// (GetDroppedCount, read on any thread) for the host to report.
class CVSTMIDITarget : public MIDI::IMIDITarget
{
public:
  static constexpr int kMaxEvents = 32000;
  static constexpr int kRecordSize = 48;
  static constexpr int kPreparedSysExBuffers = 64;
  static constexpr int kPreparedSysExSize = 4096;

  explicit CVSTMIDITarget(int maxEvents = kMaxEvents, int sysExBuffers = kPreparedSysExBuffers);
  CVSTMIDITarget(const CVSTMIDITarget&) = delete;
  CVSTMIDITarget& operator=(const CVSTMIDITarget&) = delete;
  ~CVSTMIDITarget() override;

  // False when the block is full or a SysEx message has no room (both
  // counted), or for a message that cannot travel as a VST2 event (longer
  // than three bytes without being SysEx data).
  bool AddEvent(const MIDI::IConstMIDIEvent& event) override;
  // Every event in order; a refused event does not stop the ones after it,
  // so a note-off behind an odd message still arrives. True when all were
  // taken.
  bool AddEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) override;
  // AddEvent with the event's time moved earlier by offset (a slice of a
  // block starts there); earlier times become 0.
  bool AddEventAt(const MIDI::IConstMIDIEvent& event, double offset);

  // Room for maxEvents in a block (never less than there is); the events of
  // the block so far stay. Allocates: not while a block is being filled.
  void Reserve(int maxEvents);
  int GetCapacity() const { return m_capacity; }

  // The events and SysEx messages dropped for want of room since
  // construction; any thread.
  std::int64_t GetDroppedCount() const { return m_dropped.load(std::memory_order_relaxed); }

  VST2::VstEvents* GetEvents() { return m_events; }
  int GetCount() const { return m_events->numEvents; }
  // After the block: the count returns to 0; a SysEx message still being
  // assembled keeps its buffer for the next block. Every block ends, most
  // with no SysEx buffer in use, so that check stays inline.
  void EndBlock()
  {
    m_events->numEvents = 0;
    if (HoldsSysExBuffersToRelease())
      ReleaseSysExBuffers();
  }
  // Whether EndBlock has anything to do: events to forget or finished SysEx
  // messages' buffers to give back. A caller whose blocks mostly have
  // neither checks inline and leaves the block's records untouched.
  bool HasBlockToEnd() const { return m_events->numEvents != 0 || HoldsSysExBuffersToRelease(); }

private:
  bool HoldsAssemblingBuffer() const { return m_assembling && !m_dropping; }
  bool HoldsSysExBuffersToRelease() const { return m_usedBuffers > (HoldsAssemblingBuffer() ? 1 : 0); }
  void ReleaseSysExBuffers();
  void* NextRecord();
  bool AddShort(const uint8_t* data, int size, int32_t delta);
  bool AddSysExPiece(const uint8_t* data, int size, int32_t delta);
  void BeginSysEx();
  bool EndSysEx(int32_t delta);
  void CountDropped() { m_dropped.fetch_add(1, std::memory_order_relaxed); }

  // The VstEvents header with room for m_capacity pointers, and the records
  // they point to.
  int m_capacity = 0;
  std::unique_ptr<char[]> m_eventsStorage;
  VST2::VstEvents* m_events = nullptr;
  std::unique_ptr<unsigned char[]> m_records;
  // The SysEx buffers: m_usedBuffers of them hold this block's messages, the
  // last one the message being assembled while m_assembling.
  std::vector<std::vector<unsigned char>> m_sysExBuffers;
  int m_usedBuffers = 0;
  bool m_assembling = false;
  // Inside a message being skipped for want of room (m_assembling is set
  // too); it holds no buffer.
  bool m_dropping = false;
  std::atomic<std::int64_t> m_dropped{0};
};

} // namespace Korva::Audio::VSTHost

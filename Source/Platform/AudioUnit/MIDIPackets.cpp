#include "Platform/AudioUnit/MIDIPackets.h"

#include <cstring>

namespace AU {
namespace {
// A packet's header: time stamp and length, before its data bytes.
constexpr size_t kPacketHeader = offsetof(MIDIPacket, data);
} // namespace

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list)
{
  list->numPackets = 0;
  return &list->packet[0];
}

MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, size_t listSize, MIDIPacket* current, uint64_t time,
                              size_t byteCount, const uint8_t* data)
{
  if (byteCount > sizeof(current->data))
    return nullptr;
  const auto* base = reinterpret_cast<const uint8_t*>(list);
  const auto* at = reinterpret_cast<const uint8_t*>(current);
  // Ours keep every packet at the record's alignment so they can be read
  // in place (the platform packs them unaligned).
  if (list->numPackets > 0)
    at += (kPacketHeader + current->length + alignof(MIDIPacket) - 1) & ~(alignof(MIDIPacket) - 1);
  const size_t used = static_cast<size_t>(at - base);
  if (used + kPacketHeader + byteCount > listSize)
    return nullptr;
  auto* packet = reinterpret_cast<MIDIPacket*>(const_cast<uint8_t*>(at));
  packet->timeStamp = time;
  packet->length = static_cast<uint16_t>(byteCount);
  std::memcpy(packet->data, data, byteCount);
  ++list->numPackets;
  return packet;
}
} // namespace AU

#pragma once

// Building a MIDI packet list in caller storage, as the system's
// MIDIPacketListInit and MIDIPacketListAdd do.

#include "Platform/AudioUnit/AudioUnitTypes.h"

#include <cstddef>

namespace AU {
// The first packet of an emptied list.
MIDIPacket* MIDIPacketListInit(MIDIPacketList* list);
// Appends a packet after current; null when the list's storage (listSize
// bytes) cannot hold it.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, size_t listSize, MIDIPacket* current, uint64_t time,
                              size_t byteCount, const uint8_t* data);
} // namespace AU

#pragma once

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Core/Buffers/Array.h"

#include <cstdint>

namespace Korva::Audio::Plugin {
// Appends a SysEx dump to a block's input events as pieces of up to four
// bytes, the last one holding only what is left (its size says so), so a
// message spread over several host events joins up without zero bytes
// between its pieces. A dump whose pieces do not all fit within maxEvents
// is dropped whole; answers the number of bytes stored (0 or size). Shared
// by the VST2, VST3 and AU plug-ins.
//
// Audio thread: allocates nothing as long as maxEvents is within the
// array's capacity.
int AppendSysExPieces(const uint8_t* bytes, int size, double time, Core::Array<MIDI::CMIDIEvent>& events,
                      int maxEvents);
} // namespace Korva::Audio::Plugin

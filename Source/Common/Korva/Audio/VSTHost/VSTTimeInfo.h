#pragma once

#include "Platform/VST2/VST2Interface.h"

namespace Korva::Audio::MIDI {
class ITransportInfo;
}

namespace Korva::Audio::VSTHost {

// Fills the VST2 time record of one block from the host's transport (null:
// stopped, tempo 100, 4/4). previousPlayBits carries the playing and
// recording bits from block to block, so kVstTransportChanged marks only the
// block where they change. nanoseconds is the host clock's reading.
void UpdateVSTTimeInfo(VST2::VstTimeInfo& info, double sampleRate, const MIDI::ITransportInfo* transport,
                       int& previousPlayBits, double nanoseconds);

// The monotonic host clock in nanoseconds.
double GetHostNanoseconds();

} // namespace Korva::Audio::VSTHost

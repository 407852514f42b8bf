#pragma once

#include <cstdint>

namespace VST2 {
struct AEffect;
}

namespace Korva::Audio::VSTHost {

// The host callback every plug-in gets. It finds its adapter in the effect's
// resvd1 (none while the entry point runs, or for an effect the host has
// let go) and answers with the defaults of an absent adapter when there is
// none; indexes from the plug-in are checked. Which thread may call:
//  - audio thread: audioMasterGetTime, audioMasterProcessEvents,
//    audioMasterAutomate, audioMasterGetSampleRate/BlockSize/ProcessLevel;
//  - user-interface thread: audioMasterSizeWindow, audioMasterBeginEdit,
//    audioMasterEndEdit, audioMasterUpdateDisplay, audioMasterCanDo;
//  - any thread: the version, vendor and product texts, and
//    audioMasterIOChanged (the latency is read again, into an atomic).
// audioMasterIOChanged answers 1 when it reaches an open adapter.
// It takes no lock itself; the processor's MIDI output takes its own.
intptr_t VSTHostCallback(VST2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

} // namespace Korva::Audio::VSTHost

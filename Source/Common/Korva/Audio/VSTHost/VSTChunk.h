#pragma once

#include <cstddef>
#include <cstdint>

namespace VST2 {
struct AEffect;
}

namespace Korva::Audio::VSTHost {

// Hands a saved state chunk of size bytes to the plug-in (effSetChunk; a
// program's chunk when program, else the bank's) and gives its answer. The
// plug-in gets a copy followed by one zero byte outside the size given:
// some plug-ins read their chunk as a text with strlen, and many hosts pad
// it so; a copy also keeps the caller's data from a plug-in that writes
// into what it is given.
intptr_t HandChunkToPlugin(VST2::AEffect* effect, bool program, const void* data, size_t size);

} // namespace Korva::Audio::VSTHost

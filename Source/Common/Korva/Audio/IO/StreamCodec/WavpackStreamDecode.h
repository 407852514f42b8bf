#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korva::Audio {
class CAudioData;
}

namespace Korva::Audio::DSP {

// The receive side: one frame of codec blocks (network input) back into
// planar audio data; null for a frame that is not float audio with channels,
// a rate and samples. `scratch` is the caller's, grown as needed. Damaged
// blocks decode as silence; `crcErrors` (may be null) receives their count.
CAudioData* DecodeWavpackStreamFrame(std::vector<int32_t>& scratch, const void* data, size_t size,
                                     uint32_t* crcErrors = nullptr);

} // namespace Korva::Audio::DSP

#pragma once

#include <cstdint>

namespace Korva::Audio::DSP {

// How the encoder's hot loops run (the search's paired two-channel passes
// and its training scans of the medians): plain C++ on any processor, or
// with AVX2 on a processor that has it. Both give the same results to the
// bit; what the vector kernel does not cover runs plain.
enum class EStreamKernel : uint8_t
{
  Plain,
  Vector,
};

// The fastest kernel this processor runs: a test of what the runtime found
// at start-up, cheap and without a lock.
EStreamKernel FastestStreamKernel();

} // namespace Korva::Audio::DSP

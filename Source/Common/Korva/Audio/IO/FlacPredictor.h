#pragma once

#include <Korva/Core/TargetClones.h>

#include <cstdint>

// Linear prediction of FLAC subframes (LPC and fixed), in place: samples[0 ..
// order) hold the warm-up samples and samples[order .. count) the residuals,
// which become samples: each is its residual plus the weighted sum of the
// order samples before it, shifted right by shift. order is 1 to 32.
//
// The sum is computed in 32 bits where FlacPredictionFitsIn32Bits proves it
// cannot overflow, else in 64 bits; both wrap (as the format's reference
// arithmetic does on damaged data) instead of overflowing. Each sample waits
// for the one before it, so the loops are paced by that chain: the scalar
// ones unroll each order, and from order 5 on, processors with AVX2 sum all
// but the newest four taps in vector registers, off the chain.

// The FLAC reader's hot loops are built twice: for x86-64-v3 (AVX2, LZCNT and
// BMI2's one-cycle variable shifts, which shorten the chains from one sample
// or one code to the next) and for the baseline (KORVA_TARGET_CLONES).

namespace Korva::Audio {

// True when order coefficients of precision bits over samples of depth bits
// sum within a signed 32-bit value: depth + precision + ceil(log2(order)) <= 32.
bool FlacPredictionFitsIn32Bits(uint32_t depth, uint32_t precision, uint32_t order);

// Which loops predict: the fastest the processor runs (AVX2 from order 5 on,
// where the processor has it), or the portable scalar ones; both give the
// same samples, on damaged data too.
enum class EFlacKernels : uint8_t
{
  Fastest,
  Portable,
};

// Sums in 32 bits; only exact when FlacPredictionFitsIn32Bits holds.
void PredictFlacSamples32(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order, uint32_t shift,
                          EFlacKernels kernels = EFlacKernels::Fastest);
// Sums in 64 bits: exact for every sample of up to 32 bits.
void PredictFlacSamples64(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order, uint32_t shift,
                          EFlacKernels kernels = EFlacKernels::Fastest);
// The 33-bit samples of a 32-bit stream's side channel, summed in 64 bits.
void PredictFlacWideSamples(int64_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order,
                            uint32_t shift);

} // namespace Korva::Audio

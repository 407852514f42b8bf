#pragma once

#include <cstdint>

// Linear prediction of FLAC subframes (LPC and fixed), in place: samples[0 ..
// order) hold the warm-up samples and samples[order .. count) the residuals,
// which become samples: each is its residual plus the weighted sum of the
// order samples before it, shifted right by shift. order is 1 to 32.
//
// The sum is computed in 32 bits where FlacPredictionFitsIn32Bits proves it
// cannot overflow, else in 64 bits; both wrap (as the format's reference
// arithmetic does on damaged data) instead of overflowing. Each function picks
// a build for AVX2 processors or the baseline one at load time.
namespace Korva::Audio {

// True when order coefficients of precision bits over samples of depth bits
// sum within a signed 32-bit value: depth + precision + ceil(log2(order)) <= 32.
bool FlacPredictionFitsIn32Bits(uint32_t depth, uint32_t precision, uint32_t order);

// Sums in 32 bits; only exact when FlacPredictionFitsIn32Bits holds.
void PredictFlacSamples32(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order,
                          uint32_t shift);
// Sums in 64 bits: exact for every sample of up to 32 bits.
void PredictFlacSamples64(int32_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order,
                          uint32_t shift);
// The 33-bit samples of a 32-bit stream's side channel, summed in 64 bits.
void PredictFlacWideSamples(int64_t* samples, uint32_t count, const int32_t* coefficients, uint32_t order,
                            uint32_t shift);

} // namespace Korva::Audio

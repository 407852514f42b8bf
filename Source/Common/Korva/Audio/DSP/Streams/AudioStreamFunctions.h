#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"

#include <cstddef>

namespace Korva::Audio::DSP {

// The functions that move samples between stages, and where silence is
// propagated: a silent source is never read, a copy of silence over a whole
// stream only marks it silent, and a clear of a whole stream writes nothing.
// Counts are sample counts. Copies, additions, negation and gains never touch
// samples beyond a stream's size, whatever count the caller passes. Nothing
// here allocates or locks.

// Samples with all exponent bits zero (zero or denormal) are written as 0.0 by
// gain, fade and ramp code.
constexpr float kSmallestNormalFloat = 1.1754944e-38f;
// An input whose every sample's magnitude is at most this counts as silent.
constexpr float kSilenceThreshold = 1e-10f;

// Zeroes count samples of raw memory laid out with a stride (stride 0: the
// single sample). The writing stream functions and the stream classes share
// it.
void ZeroStridedSamples(float* data, int stride, int count);
// sum[k] += sources[0][k], then sources[1][k], ... in that order (so the
// result is that of adding the sources one after the other), a few samples
// at a time held in registers: every source's memory is read in one pass.
void AddSamplesInOrder(float* sum, const float* const* sources, int sourcesCount, int count);
// out[k] = (sources[0][k] + sources[1][k] + ... in that order) * gain, with
// a gain below 1 flushing denormal products to 0.0: the samples of copying
// the first source, AddSamplesInOrder of the others and ApplyGain, in one
// pass that writes out once. The gain is above 0; out may be any source's
// memory or none's.
void ScaleSumOfSamplesInOrder(float* out, const float* const* sources, int sourcesCount, int count, float gain);

// n covering the whole stream marks it silent; otherwise the first n samples
// are zeroed (stride 0: the single sample).
void ClearStream(IAudioStream& stream, int n);
void ClearStreams(IAudioStreams& streams, int n);
void SetStreamSilent(IAudioStream& stream);
void SetStreamsSilent(IAudioStreams& streams);

// A source without memory reads as a constant 0.0; a constant destination
// (stride 0) takes one value.
void CopyStream(const IAudioStream& source, IAudioStream& destination, int n);
// A silent source adds nothing; a silent destination receives a copy.
void AddStream(const IAudioStream& source, IAudioStream& destination, int n);

// Destination channels beyond the sources receive the last source channel.
void CopyStreams(const IConstAudioStreams& sources, IAudioStreams& destinations, int n);
// Destination channels beyond the sources are cleared.
void CopyStreamsAndClear(const IConstAudioStreams& sources, IAudioStreams& destinations, int n);
// Destination channels beyond the sources receive the last source channel.
void AddStreams(const IConstAudioStreams& sources, IAudioStreams& destinations, int n);

// Flips the sign bit of the first n samples of every stream that is not
// silent (0.0 becomes -0.0).
void NegateStreams(IAudioStreams& streams, int n);
// A gain below 1 flushes denormal products to 0.0; 0 clears.
void ApplyGain(IAudioStream& stream, int n, float gain);
void ApplyGainToStreams(IAudioStreams& streams, int n, float gain);
// Denormals, infinities and NaNs of every stream that is not silent become 0.0.
void SanitizeStreams(IAudioStreams& streams);

[[nodiscard]] bool IsStreamBelowThreshold(const IAudioStream& stream, float threshold);
[[nodiscard]] bool AreStreamsBelowThreshold(const IConstAudioStreams& streams, float threshold);
// Whether the address ranges from first to last sample intersect.
[[nodiscard]] bool StreamsOverlap(const IAudioStream& a, const IAudioStream& b);
// n below 0 compares the larger size.
[[nodiscard]] bool StreamEqual(const IAudioStream& a, const IAudioStream& b, int n);
[[nodiscard]] bool StreamsEqual(const IConstAudioStreams& a, const IConstAudioStreams& b, int n);

// The base of the interleaved buffer the channels lie in, or null when they
// are not channels of one buffer; length (when given) receives its length in
// floats, 0 with a null answer.
const float* GetInterleavedBuffer(const IConstAudioStreams& streams, int* length);
// The channel's offset from that base, or -1.
int GetInterleavedChannelOffset(const IConstAudioStreams& streams, int channel);

// The number of samples up to and including the last one above the threshold.
[[nodiscard]] int GetSignalLength(const IAudioStream& stream, float threshold);
[[nodiscard]] int GetStreamsSignalLength(const IConstAudioStreams& streams, float threshold);

// out[k] := a[k] + (b[k] - a[k]) * gain, then gain steps by step and is kept
// in [0, 1]. Silence is not consulted. Answers whether the fade still runs
// (gain neither 0 nor 1).
bool CrossFadeStream(const IAudioStream& a, const IAudioStream& b, IAudioStream& out, int n, float& gain, float step);
// Every channel starts from the gain held at the call; missing channels of a
// or b read as 0.0. A negative channel count means every destination channel.
bool CrossFadeStreams(const IConstAudioStreams& a, const IConstAudioStreams& b, IAudioStreams& out, int n, float& gain,
                      int channelsCount, float step);

// The shape of a gain ramp: the weight applied for a gain.
using GainShapeFunction = double (*)(void* shape, double gain);

bool ApplyGainRampWith(const IConstAudioStreams& sources, IAudioStreams& destinations, int n, float& gain,
                       GainShapeFunction shapeFunction, void* shape, float step, bool backwards);

// destination[k] := source[k] * shape(gain) (or * gain without a shape), the
// gain stepping per sample and kept in [0, 1]; every channel starts from the
// gain held at the call. Missing source channels read as 0.0. Answers whether
// the ramp still runs. The backwards form walks from each stream's last
// sample towards its first. Shape is any type with Evaluate(double) -> double.
template <class Shape>
bool ApplyGainRamp(const IConstAudioStreams& sources, IAudioStreams& destinations, int n, float& gain, Shape* shape,
                   float step)
{
  return ApplyGainRampWith(
      sources, destinations, n, gain, [](void* s, double g) { return static_cast<double>(static_cast<Shape*>(s)->Evaluate(g)); },
      const_cast<void*>(static_cast<const void*>(shape)), step, false);
}

template <class Shape>
bool ApplyGainRampBackwards(const IConstAudioStreams& sources, IAudioStreams& destinations, int n, float& gain,
                            Shape* shape, float step)
{
  return ApplyGainRampWith(
      sources, destinations, n, gain, [](void* s, double g) { return static_cast<double>(static_cast<Shape*>(s)->Evaluate(g)); },
      const_cast<void*>(static_cast<const void*>(shape)), step, true);
}

inline bool ApplyGainRamp(const IConstAudioStreams& sources, IAudioStreams& destinations, int n, float& gain,
                          std::nullptr_t, float step)
{
  return ApplyGainRampWith(sources, destinations, n, gain, nullptr, nullptr, step, false);
}

inline bool ApplyGainRampBackwards(const IConstAudioStreams& sources, IAudioStreams& destinations, int n, float& gain,
                                   std::nullptr_t, float step)
{
  return ApplyGainRampWith(sources, destinations, n, gain, nullptr, nullptr, step, true);
}

} // namespace Korva::Audio::DSP

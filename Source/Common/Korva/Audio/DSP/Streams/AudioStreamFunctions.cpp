#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Streams/CHostBufferChannels.h"
#include "Korva/Audio/DSP/Streams/FindExactStreams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Korva::Audio::DSP {

namespace {

// Zero or denormal (all exponent bits zero) becomes 0.0.
inline float FlushDenormal(float value)
{
  return std::fabs(value) < kSmallestNormalFloat ? 0.0f : value;
}

// The clamp only bites at the ends of a fade; the branch keeps it off the
// dependency chain of the gain while the gain is inside.
inline float ClampUnit(float value)
{
  if (value >= 0.0f && value <= 1.0f) [[likely]]
    return value;
  return std::min(1.0f, std::max(0.0f, value));
}

// A read-only view of a stream's samples: a null pointer or an index past the
// stream's size reads as 0.0, so a short or empty source never over-reads.
struct CSampleReader
{
  const float* data = nullptr;
  long long stride = 0;
  int size = 0;

  explicit CSampleReader(const IAudioStream* stream)
  {
    if (stream == nullptr)
      return;
    data = stream->GetReadData();
    stride = stream->GetStride();
    size = data != nullptr ? stream->GetSize() : 0;
  }

  float operator[](long long index) const { return index < size ? data[index * stride] : 0.0f; }
};

// The number of samples a writer may touch: the count bounded by the size, 1
// for a constant stream.
template <class TStream>
inline int BoundCount(const TStream& stream, int n)
{
  if (n <= 0)
    return 0;
  const int bounded = std::min(n, std::max(stream.GetSize(), 0));
  return stream.GetStride() == 0 ? std::min(bounded, 1) : bounded;
}

// Contiguous loops in blocks of eight: all loads of a block happen before its
// stores, so the compiler can vectorise them without proving that the
// buffers do not alias.
template <class Function>
[[gnu::always_inline]] inline void ForEachContiguousPair(float* out, const float* in, int count, Function function)
{
  int index = 0;
  for (; index + 8 <= count; index += 8)
  {
    float block[8];
#pragma GCC unroll 8
    for (int lane = 0; lane < 8; ++lane)
      block[lane] = function(out[index + lane], in[index + lane]);
#pragma GCC unroll 8
    for (int lane = 0; lane < 8; ++lane)
      out[index + lane] = block[lane];
  }
  for (; index < count; ++index)
    out[index] = function(out[index], in[index]);
}

// The same on buffers that are one or do not overlap, four blocks of eight a
// step: the loop's own count and branch are paid once for 32 samples. Each
// sample depends only on its own pair, so the samples are those of the loop
// above; overlapping buffers keep that loop, whose order of loads and stores
// they see.
template <class Function>
[[gnu::always_inline]] inline void ForEachDisjointPair(float* out, const float* in, int count, Function function)
{
  if (out != in && out < in + count && in < out + count)
  {
    ForEachContiguousPair(out, in, count, function);
    return;
  }
  constexpr int kStep = 32;
  int index = 0;
  for (; index + kStep <= count; index += kStep)
  {
    float block[kStep];
#pragma GCC unroll 32
    for (int lane = 0; lane < kStep; ++lane)
      block[lane] = function(out[index + lane], in[index + lane]);
#pragma GCC unroll 32
    for (int lane = 0; lane < kStep; ++lane)
      out[index + lane] = block[lane];
  }
  ForEachContiguousPair(out + index, in + index, count - index, function);
}

// The sum of a contiguous pair of blocks, the destination first: each lane
// adds its own pair, so the wide loop below gives the same samples.
[[gnu::always_inline]] inline void AddContiguousLoop(float* out, const float* in, int count)
{
  ForEachDisjointPair(out, in, count, [](float sum, float addend) { return sum + addend; });
}

// A contiguous block times a gain, products below the smallest normal number
// written as 0 when the gain attenuates: each lane scales its own sample, so
// the wide loop below gives the same samples.
[[gnu::always_inline]] inline void ScaleContiguousLoop(float* data, int count, float gain)
{
  if (gain >= 1.0f)
    ForEachDisjointPair(data, data, count, [gain](float value, float) { return value * gain; });
  else
    ForEachDisjointPair(data, data, count, [gain](float value, float) { return FlushDenormal(value * gain); });
}

// The scaled sum a tile of 16 samples at a time: every source's samples of
// the tile are loaded and added before it is stored, so out may be one of
// the sources, and each lane adds and scales its own sample in the sources'
// order, so the wide loop below gives the same samples. The sources of a
// grid's sum were written by other processors (its rows, run on the pool):
// each tile asks for the lines a few tiles ahead, so that their transfers
// overlap the additions instead of each tile waiting for its own.
[[gnu::always_inline]] inline void ScaleSumLoop(float* out, const float* const* sources, int sourcesCount, int count,
                                                float gain)
{
  constexpr int kTile = 16;
  constexpr int kAhead = 4 * kTile;
  int k = 0;
  for (; k + kTile <= count; k += kTile)
  {
    const bool fetchAhead = k + kAhead < count;
    float tile[kTile];
    if (fetchAhead)
      __builtin_prefetch(sources[0] + k + kAhead);
#pragma GCC unroll 16
    for (int j = 0; j < kTile; ++j)
      tile[j] = sources[0][k + j];
    for (int source = 1; source < sourcesCount; ++source)
    {
      const float* samples = sources[source] + k;
      if (fetchAhead)
        __builtin_prefetch(samples + kAhead);
#pragma GCC unroll 16
      for (int j = 0; j < kTile; ++j)
        tile[j] += samples[j];
    }
    if (gain < 1.0f)
    {
#pragma GCC unroll 16
      for (int j = 0; j < kTile; ++j)
        tile[j] = FlushDenormal(tile[j] * gain);
    }
    else if (gain != 1.0f)
    {
#pragma GCC unroll 16
      for (int j = 0; j < kTile; ++j)
        tile[j] *= gain;
    }
#pragma GCC unroll 16
    for (int j = 0; j < kTile; ++j)
      out[k + j] = tile[j];
  }
  for (; k < count; ++k)
  {
    float sum = sources[0][k];
    for (int source = 1; source < sourcesCount; ++source)
      sum += sources[source][k];
    if (gain < 1.0f)
      sum = FlushDenormal(sum * gain);
    else if (gain != 1.0f)
      sum *= gain;
    out[k] = sum;
  }
}

#if defined(__x86_64__)
// Rows are summed, and their sum averaged, on every block: on eight lanes
// where the processor has them (checked once, when the library loads).
const bool kHasWideVectors = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

[[gnu::target("avx2")]] void AddContiguousWide(float* out, const float* in, int count)
{
  AddContiguousLoop(out, in, count);
}

[[gnu::target("avx2")]] void ScaleContiguousWide(float* data, int count, float gain)
{
  ScaleContiguousLoop(data, count, gain);
}

[[gnu::target("avx2")]] void ScaleSumWide(float* out, const float* const* sources, int sourcesCount, int count,
                                         float gain)
{
  ScaleSumLoop(out, sources, sourcesCount, count, gain);
}

void ScaleSum(float* out, const float* const* sources, int sourcesCount, int count, float gain)
{
  if (kHasWideVectors)
    ScaleSumWide(out, sources, sourcesCount, count, gain);
  else
    ScaleSumLoop(out, sources, sourcesCount, count, gain);
}

void AddContiguous(float* out, const float* in, int count)
{
  if (kHasWideVectors)
    AddContiguousWide(out, in, count);
  else
    AddContiguousLoop(out, in, count);
}

void ScaleContiguous(float* data, int count, float gain)
{
  if (kHasWideVectors)
    ScaleContiguousWide(data, count, gain);
  else
    ScaleContiguousLoop(data, count, gain);
}
#else
void ScaleSum(float* out, const float* const* sources, int sourcesCount, int count, float gain)
{
  ScaleSumLoop(out, sources, sourcesCount, count, gain);
}

void AddContiguous(float* out, const float* in, int count)
{
  AddContiguousLoop(out, in, count);
}

void ScaleContiguous(float* data, int count, float gain)
{
  ScaleContiguousLoop(data, count, gain);
}
#endif

template <class Function>
void ForEachSample(float* data, int stride, int count, Function function)
{
  if (stride == 1)
  {
    ForEachContiguousPair(data, data, count, [&function](float value, float) { return function(value); });
    return;
  }
  for (long long index = 0; index < count; ++index)
    data[index * stride] = function(data[index * stride]);
}

} // namespace

void ClearStream(IAudioStream& stream, int n)
{
  const int size = stream.GetSize();
  const int count = std::min(size, n);
  if (count == size)
  {
    stream.SetSilent(true);
    return;
  }
  if (count <= 0)
    return;
  const int stride = stream.GetStride();
  float* data = stream.GetWriteData();
  if (data != nullptr)
    ZeroStridedSamples(data, stride, count);
}

void ZeroStridedSamples(float* data, int stride, int count)
{
  if (count <= 0)
    return;
  if (stride == 0)
    data[0] = 0.0f;
  else if (stride == 1)
    std::memset(data, 0, static_cast<size_t>(count) * sizeof(float));
  else
    for (long long index = 0; index < count; ++index)
      data[index * stride] = 0.0f;
}

void ClearStreams(IAudioStreams& streams, int n)
{
  for (int channel = 0; channel < streams.GetCount(); ++channel)
    ClearStream(*streams.GetAt(channel), n);
}

void SetStreamSilent(IAudioStream& stream)
{
  stream.SetSilent(true);
}

void SetStreamsSilent(IAudioStreams& streams)
{
  for (int channel = 0; channel < streams.GetCount(); ++channel)
    streams.GetAt(channel)->SetSilent(true);
}

// The bodies of CopyStream and AddStream for any pair of stream types: the
// interface, or a stream class whose calls inline where both sets are of
// known classes (the grid's rows and sum, a plug-in host's buffers).
template <class TSource, class TDestination>
void CopyStreamOf(const TSource& source, TDestination& destination, int n)
{
  if (static_cast<const IAudioStream*>(&source) == static_cast<const IAudioStream*>(&destination))
    return;
  const AudioStreamView from = source.GetReadView();
  const AudioStreamView to = static_cast<const TDestination&>(destination).GetReadView();
  const float* sourceData = from.data;
  const int sourceStride = from.stride;
  const int destinationStride = to.stride;
  if (sourceData == to.data && sourceStride == destinationStride)
    return;
  // A source without memory is a constant 0.0 of any length, and a constant
  // source repeats its one sample without reading further.
  const int destinationSize = to.size;
  if (sourceData != nullptr && sourceStride != 0)
    n = std::min(n, from.size);
  n = std::min(n, destinationSize);
  if (n <= 0)
    return;
  if (destinationSize == n && from.silent)
  {
    destination.SetSilent(true);
    return;
  }
  float* destinationData = destination.GetWriteData();
  const int readStride = sourceData != nullptr ? sourceStride : 0;
  if (destinationData == nullptr || (sourceData == destinationData && readStride == destinationStride))
    return;
  const int count = destinationStride == 0 ? 1 : n;
  const float zero = 0.0f;
  if (sourceData == nullptr)
    sourceData = &zero;
  if (readStride == 1 && destinationStride == 1)
  {
    std::memmove(destinationData, sourceData, static_cast<size_t>(count) * sizeof(float));
    return;
  }
  if (readStride == 0 && destinationStride == 1)
  {
    const float value = sourceData[0];
    if (value == 0.0f && !std::signbit(value))
      std::memset(destinationData, 0, static_cast<size_t>(count) * sizeof(float));
    else
      std::fill_n(destinationData, count, value);
    return;
  }
  for (long long index = 0; index < count; ++index)
    destinationData[index * destinationStride] = sourceData[index * readStride];
}

template <class TSource, class TDestination>
void AddStreamOf(const TSource& source, TDestination& destination, int n)
{
  if (n <= 0)
    return;
  const AudioStreamView from = source.GetReadView();
  if (from.silent)
    return;
  if (destination.IsSilent())
  {
    CopyStreamOf(source, destination, n);
    return;
  }
  if (from.stride != 0)
    n = std::min(n, from.size);
  const int count = BoundCount(destination, n);
  if (count <= 0)
    return;
  const float* sourceData = from.data;
  const int sourceStride = from.stride;
  const int destinationStride = destination.GetStride();
  float* destinationData = destination.GetWriteData();
  if (sourceData == nullptr || destinationData == nullptr)
    return;
  if (sourceStride == 1 && destinationStride == 1)
  {
    AddContiguous(destinationData, sourceData, count);
    return;
  }
  for (long long index = 0; index < count; ++index)
    destinationData[index * destinationStride] += sourceData[index * sourceStride];
}

void CopyStream(const IAudioStream& source, IAudioStream& destination, int n)
{
  CopyStreamOf(source, destination, n);
}

void AddStream(const IAudioStream& source, IAudioStream& destination, int n)
{
  AddStreamOf(source, destination, n);
}

namespace {
// A set's channel count and channels as their own classes.
int CountOf(const CDynamicAudioStreams& streams) { return streams.GetItems().GetCount(); }
int CountOf(const CHostBufferChannels& streams) { return streams.GetCount(); }
int CountOf(const IConstAudioStreams& streams) { return streams.GetCount(); }
const CDynamicAudioStream& ChannelOf(const CDynamicAudioStreams& streams, int index) { return streams.GetItem(index); }
CDynamicAudioStream& ChannelOf(CDynamicAudioStreams& streams, int index) { return streams.GetItem(index); }
const CHostBufferChannel& ChannelOf(const CHostBufferChannels& streams, int index)
{
  return static_cast<const CHostBufferChannel&>(*streams.GetAt(index));
}
CHostBufferChannel& ChannelOf(CHostBufferChannels& streams, int index)
{
  return static_cast<CHostBufferChannel&>(*streams.GetAt(index));
}
const IAudioStream& ChannelOf(const IConstAudioStreams& streams, int index) { return *streams.GetAt(index); }
IAudioStream& ChannelOf(IAudioStreams& streams, int index) { return *streams.GetAt(index); }

// Calls pair(source, destination) for every destination channel, the last
// source repeated for destinations past the sources; nothing without a
// source.
template <class TSources, class TDestinations, class TPair>
void ForEachChannelPair(const TSources& sources, TDestinations& destinations, TPair pair)
{
  const int count = CountOf(destinations);
  const int common = std::min(CountOf(sources), count);
  if (common <= 0)
    return;
  for (int channel = 0; channel < count; ++channel)
    pair(ChannelOf(sources, std::min(channel, common - 1)), ChannelOf(destinations, channel));
}

// ForEachChannelPair with the sets as their own classes where both are of
// one the grid meets every block: its own dynamic sets, and a plug-in
// host's buffers on the way in or out.
template <class TPair>
void ForEachKnownChannelPair(const IConstAudioStreams& sources, IAudioStreams& destinations, TPair pair)
{
  const CDynamicAudioStreams* dynamicSources = FindExactStreams<CDynamicAudioStreams>(sources);
  CDynamicAudioStreams* dynamicDestinations = FindExactStreams<CDynamicAudioStreams>(destinations);
  if (dynamicSources != nullptr && dynamicDestinations != nullptr)
    return ForEachChannelPair(*dynamicSources, *dynamicDestinations, pair);
  if (dynamicDestinations != nullptr)
    if (const CHostBufferChannels* hostSources = FindExactStreams<CHostBufferChannels>(sources))
      return ForEachChannelPair(*hostSources, *dynamicDestinations, pair);
  if (dynamicSources != nullptr)
    if (CHostBufferChannels* hostDestinations = FindExactStreams<CHostBufferChannels>(destinations))
      return ForEachChannelPair(*dynamicSources, *hostDestinations, pair);
  ForEachChannelPair(sources, destinations, pair);
}
} // namespace

void CopyStreams(const IConstAudioStreams& sources, IAudioStreams& destinations, int n)
{
  ForEachKnownChannelPair(sources, destinations,
                          [n](const auto& source, auto& destination) { CopyStreamOf(source, destination, n); });
}

void CopyStreamsAndClear(const IConstAudioStreams& sources, IAudioStreams& destinations, int n)
{
  const int count = destinations.GetCount();
  const int common = std::max(0, std::min(sources.GetCount(), count));
  for (int channel = 0; channel < common; ++channel)
    CopyStream(*sources.GetAt(channel), *destinations.GetAt(channel), n);
  for (int channel = common; channel < count; ++channel)
    ClearStream(*destinations.GetAt(channel), n);
}

void AddSamplesInOrder(float* sum, const float* const* sources, int sourcesCount, int count)
{
  constexpr int kTile = 16;
  int k = 0;
  for (; k + kTile <= count; k += kTile)
  {
    float tile[kTile];
    for (int j = 0; j < kTile; ++j)
      tile[j] = sum[k + j];
    for (int source = 0; source < sourcesCount; ++source)
      for (int j = 0; j < kTile; ++j)
        tile[j] += sources[source][k + j];
    for (int j = 0; j < kTile; ++j)
      sum[k + j] = tile[j];
  }
  for (; k < count; ++k)
    for (int source = 0; source < sourcesCount; ++source)
      sum[k] += sources[source][k];
}

void ScaleSumOfSamplesInOrder(float* out, const float* const* sources, int sourcesCount, int count, float gain)
{
  if (sourcesCount <= 0 || count <= 0)
    return;
  ScaleSum(out, sources, sourcesCount, count, gain);
}

void AddStreams(const IConstAudioStreams& sources, IAudioStreams& destinations, int n)
{
  if (n <= 0)
    return;
  ForEachKnownChannelPair(sources, destinations,
                          [n](const auto& source, auto& destination) { AddStreamOf(source, destination, n); });
}

void NegateStreams(IAudioStreams& streams, int n)
{
  if (n <= 0)
    return;
  for (int channel = 0; channel < streams.GetCount(); ++channel)
  {
    IAudioStream& stream = *streams.GetAt(channel);
    if (stream.IsSilent())
      continue;
    const int count = BoundCount(stream, n);
    if (count <= 0)
      continue;
    const int stride = stream.GetStride();
    float* data = stream.GetWriteData();
    if (data != nullptr)
      ForEachSample(data, stride, count, [](float value) { return -value; });
  }
}

void ApplyGain(IAudioStream& stream, int n, float gain)
{
  if (gain == 1.0f || stream.IsSilent())
    return;
  if (gain == 0.0f)
  {
    ClearStream(stream, n);
    return;
  }
  const int count = BoundCount(stream, n);
  if (count <= 0)
    return;
  const int stride = stream.GetStride();
  float* data = stream.GetWriteData();
  if (data == nullptr)
    return;
  if (stride == 1)
  {
    ScaleContiguous(data, count, gain);
    return;
  }
  if (gain >= 1.0f)
    ForEachSample(data, stride, count, [gain](float value) { return value * gain; });
  else
    ForEachSample(data, stride, count, [gain](float value) { return FlushDenormal(value * gain); });
}

void ApplyGainToStreams(IAudioStreams& streams, int n, float gain)
{
  for (int channel = 0; channel < streams.GetCount(); ++channel)
    ApplyGain(*streams.GetAt(channel), n, gain);
}

void SanitizeStreams(IAudioStreams& streams)
{
  for (int channel = 0; channel < streams.GetCount(); ++channel)
  {
    IAudioStream& stream = *streams.GetAt(channel);
    if (stream.IsSilent())
      continue;
    const int count = BoundCount(stream, stream.GetSize());
    if (count <= 0)
      continue;
    const int stride = stream.GetStride();
    float* data = stream.GetWriteData();
    if (data != nullptr)
      ForEachSample(data, stride, count, [](float value) {
        return std::isfinite(value) && std::fabs(value) >= kSmallestNormalFloat ? value : 0.0f;
      });
  }
}

// One call for data, size, stride and silence: every cell asks this of its
// inputs on every block.
bool IsStreamBelowThreshold(const IAudioStream& stream, float threshold)
{
  const AudioStreamView view = stream.GetReadView();
  if (view.silent || view.size <= 0 || view.data == nullptr)
    return true;
  const float* data = view.data;
  const long long stride = view.stride;
  if (stride == 0)
    return std::fabs(data[0]) < threshold;
  const int size = view.size;
  for (long long index = 0; index < size; ++index)
    if (std::fabs(data[index * stride]) > threshold)
      return false;
  return true;
}

bool AreStreamsBelowThreshold(const IConstAudioStreams& streams, float threshold)
{
  for (int channel = 0; channel < streams.GetCount(); ++channel)
    if (!IsStreamBelowThreshold(*streams.GetAt(channel), threshold))
      return false;
  return true;
}

bool StreamsOverlap(const IAudioStream& a, const IAudioStream& b)
{
  const float* dataA = a.GetReadData();
  const float* dataB = b.GetReadData();
  if (a.GetSize() <= 0 || b.GetSize() <= 0 || dataA == nullptr || dataB == nullptr)
    return false;
  if (&a == &b)
    return true;
  auto range = [](const float* data, const IAudioStream& stream) {
    const float* last = data + static_cast<long long>(stream.GetSize() - 1) * stream.GetStride();
    return std::make_pair(std::min(data, last), std::max(data, last));
  };
  const auto [firstA, lastA] = range(dataA, a);
  const auto [firstB, lastB] = range(dataB, b);
  return firstA <= lastB && firstB <= lastA;
}

bool StreamEqual(const IAudioStream& a, const IAudioStream& b, int n)
{
  const int sizeA = a.GetSize();
  const int sizeB = b.GetSize();
  if (n < 0)
    n = std::max(sizeA, sizeB);
  if ((sizeA < n) != (sizeB < n))
    return false;
  const int count = std::min({n, sizeA, sizeB});
  const float* dataA = a.GetReadData();
  const float* dataB = b.GetReadData();
  const long long strideA = a.GetStride();
  const long long strideB = b.GetStride();
  if (count <= 0 || dataA == nullptr || dataB == nullptr || (dataA == dataB && strideA == strideB))
    return true;
  if (strideA == 1 && strideB == 1)
    return std::memcmp(dataA, dataB, static_cast<size_t>(count) * sizeof(float)) == 0;
  for (long long index = 0; index < count; ++index)
    if (!(dataA[index * strideA] == dataB[index * strideB]))
      return false;
  return true;
}

bool StreamsEqual(const IConstAudioStreams& a, const IConstAudioStreams& b, int n)
{
  if (a.GetCount() != b.GetCount())
    return false;
  for (int channel = 0; channel < a.GetCount(); ++channel)
    if (!StreamEqual(*a.GetAt(channel), *b.GetAt(channel), n))
      return false;
  return true;
}

const float* GetInterleavedBuffer(const IConstAudioStreams& streams, int* length)
{
  if (length != nullptr)
    *length = 0;
  const int count = streams.GetCount();
  if (count <= 0)
    return nullptr;
  const float* base = nullptr;
  int largestStride = 0;
  for (int channel = 0; channel < count; ++channel)
  {
    const IAudioStream& stream = *streams.GetAt(channel);
    const float* data = stream.GetReadData();
    if (data == nullptr)
      return nullptr;
    base = base == nullptr ? data : std::min(base, data);
    largestStride = std::max(largestStride, stream.GetStride());
  }
  // The block ends after the last sample any channel reaches. Channels of
  // one block usually share stride and size; when they do not, the largest
  // offset, stride and size belong to different channels and together would
  // reach past the block.
  long long total = 0;
  for (int channel = 0; channel < count; ++channel)
  {
    const IAudioStream& stream = *streams.GetAt(channel);
    const long long offset = stream.GetReadData() - base;
    if (offset >= largestStride)
      return nullptr;
    const long long size = stream.GetSize();
    const long long reach = size > 0 ? offset + static_cast<long long>(stream.GetStride()) * (size - 1) + 1 : offset;
    total = std::max(total, reach);
  }
  if (length != nullptr)
    *length = static_cast<int>(std::clamp<long long>(total, 0, INT32_MAX));
  return base;
}

int GetInterleavedChannelOffset(const IConstAudioStreams& streams, int channel)
{
  if (channel < 0 || channel >= streams.GetCount())
    return -1;
  const float* base = GetInterleavedBuffer(streams, nullptr);
  if (base == nullptr)
    return -1;
  return static_cast<int>(streams.GetAt(channel)->GetReadData() - base);
}

int GetSignalLength(const IAudioStream& stream, float threshold)
{
  const int size = stream.GetSize();
  const float* data = stream.GetReadData();
  if (stream.IsSilent() || size <= 0 || data == nullptr)
    return 0;
  const long long stride = stream.GetStride();
  if (stride == 0)
    return std::fabs(data[0]) < threshold ? 0 : size;
  for (long long index = size - 1; index >= 0; --index)
    if (std::fabs(data[index * stride]) > threshold)
      return static_cast<int>(index + 1);
  return 0;
}

int GetStreamsSignalLength(const IConstAudioStreams& streams, float threshold)
{
  int length = 0;
  for (int channel = 0; channel < streams.GetCount(); ++channel)
    length = std::max(length, GetSignalLength(*streams.GetAt(channel), threshold));
  return length;
}

namespace {

inline bool IsFadeRunning(float gain)
{
  return gain != 0.0f && gain != 1.0f;
}

// Whether gain + step, clamped, gives gain again, whatever follows.
inline bool IsGainPinned(float gain, float step)
{
  return step == 0.0f || (gain == 1.0f && step > 0.0f) || (gain == 0.0f && step < 0.0f);
}

// One channel of a crossfade; a or b may be null (a constant 0.0). The gain
// steps n times whatever the sizes; only samples inside the destination are
// written.
float CrossFadeChannel(const IAudioStream* a, const IAudioStream* b, IAudioStream& out, int n, float gain, float step)
{
  const CSampleReader readerA(a);
  const CSampleReader readerB(b);
  const int outSize = std::max(out.GetSize(), 0);
  const long long outStride = out.GetStride();
  float* outData = out.GetWriteData();
  if (outData == nullptr || n <= 0)
  {
    for (int index = 0; index < n; ++index)
      gain = ClampUnit(gain + step);
    return gain;
  }
  const int written = std::min(n, outSize);
  const bool contiguous = outStride == 1 && readerA.stride == 1 && readerB.stride == 1 && readerA.size >= written &&
                          readerB.size >= written;
  int index = 0;
  if (contiguous)
  {
    const float* dataA = readerA.data;
    const float* dataB = readerB.data;
    for (; index < written && !IsGainPinned(gain, step); ++index)
    {
      const float sampleA = dataA[index];
      outData[index] = FlushDenormal(sampleA + (dataB[index] - sampleA) * gain);
      gain = ClampUnit(gain + step);
    }
    // From here on every step leaves the gain where it is.
    const float heldGain = gain;
    for (; index + 8 <= written; index += 8)
    {
      float block[8];
#pragma GCC unroll 8
      for (int lane = 0; lane < 8; ++lane)
        block[lane] = FlushDenormal(dataA[index + lane] + (dataB[index + lane] - dataA[index + lane]) * heldGain);
#pragma GCC unroll 8
      for (int lane = 0; lane < 8; ++lane)
        outData[index + lane] = block[lane];
    }
    for (; index < written; ++index)
      outData[index] = FlushDenormal(dataA[index] + (dataB[index] - dataA[index]) * heldGain);
  }
  else
  {
    for (; index < written; ++index)
    {
      const float sampleA = readerA[index];
      outData[index * outStride] = FlushDenormal(sampleA + (readerB[index] - sampleA) * gain);
      gain = ClampUnit(gain + step);
    }
  }
  for (; index < n && !IsGainPinned(gain, step); ++index)
    gain = ClampUnit(gain + step);
  return gain;
}

} // namespace

bool CrossFadeStream(const IAudioStream& a, const IAudioStream& b, IAudioStream& out, int n, float& gain, float step)
{
  gain = CrossFadeChannel(&a, &b, out, n, gain, step);
  return IsFadeRunning(gain);
}

bool CrossFadeStreams(const IConstAudioStreams& a, const IConstAudioStreams& b, IAudioStreams& out, int n, float& gain,
                      int channelsCount, float step)
{
  if (channelsCount < 0 || channelsCount > out.GetCount())
    channelsCount = out.GetCount();
  const float startGain = gain;
  float endGain = startGain;
  for (int channel = 0; channel < channelsCount; ++channel)
  {
    const IAudioStream* channelA = channel < a.GetCount() ? a.GetAt(channel) : nullptr;
    const IAudioStream* channelB = channel < b.GetCount() ? b.GetAt(channel) : nullptr;
    endGain = CrossFadeChannel(channelA, channelB, *out.GetAt(channel), n, startGain, step);
  }
  gain = endGain;
  return IsFadeRunning(gain);
}

bool ApplyGainRampWith(const IConstAudioStreams& sources, IAudioStreams& destinations, int n, float& gain,
                       GainShapeFunction shapeFunction, void* shape, float step, bool backwards)
{
  const float startGain = gain;
  float endGain = startGain;
  const bool shaped = shapeFunction != nullptr && shape != nullptr;
  for (int channel = 0; channel < destinations.GetCount(); ++channel)
  {
    const IAudioStream* source = channel < sources.GetCount() ? sources.GetAt(channel) : nullptr;
    const CSampleReader reader(source);
    IAudioStream& destination = *destinations.GetAt(channel);
    const long long outStride = destination.GetStride();
    const int outSize = std::max(destination.GetSize(), 0);
    float* outData = destination.GetWriteData();
    float channelGain = startGain;
    for (int stepIndex = 0; stepIndex < n; ++stepIndex)
    {
      const float weight = shaped ? FlushDenormal(static_cast<float>(shapeFunction(shape, channelGain))) : channelGain;
      // The k-th processed sample counts from each stream's own end when
      // walking backwards.
      const long long sourceIndex = backwards ? static_cast<long long>(reader.size) - 1 - stepIndex : stepIndex;
      const long long outIndex = backwards ? static_cast<long long>(outSize) - 1 - stepIndex : stepIndex;
      if (outData != nullptr && outIndex >= 0 && outIndex < outSize)
      {
        const float sample = sourceIndex >= 0 ? reader[sourceIndex] : 0.0f;
        outData[outIndex * outStride] = FlushDenormal(sample * weight);
      }
      channelGain = ClampUnit(channelGain + step);
    }
    endGain = channelGain;
  }
  if (destinations.GetCount() > 0)
    gain = endGain;
  return IsFadeRunning(gain);
}

} // namespace Korva::Audio::DSP

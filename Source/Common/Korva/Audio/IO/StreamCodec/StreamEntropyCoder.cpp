#include <Korva/Audio/IO/StreamCodec/StreamEntropyCoder.h>

#include <Korva/Audio/IO/StreamCodec/StreamCodecFormat.h>

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define KORVA_STREAM_VECTOR_SCAN 1
#else
#define KORVA_STREAM_VECTOR_SCAN 0
#endif

namespace Korva::Audio::DSP {

namespace {

constexpr int kLimitOnes = 16;  // longer unary runs take the escape
constexpr int kMaxEscapeBits = 33;  // a run this long is damage

inline uint32_t Med(const StreamEntropyChannel& c, int n) { return (c.median[n] >> 4) + 1; }

// Medians saturate below 2^32: huge residuals must not wrap them.
inline void Increase(uint32_t& median, int round, int shift)
{
  const uint64_t next = uint64_t(median) + ((uint64_t(median) + uint64_t(round)) >> shift) * 5;
  median = next > 0xFFFF0000u ? 0xFFFF0000u : uint32_t(next);
}
inline void Decrease(uint32_t& median, int round, int shift)
{
  median -= uint32_t(((uint64_t(median) + uint64_t(round)) >> shift) * 2);
}
inline void Dec0(StreamEntropyChannel& c) { Decrease(c.median[0], 126, 7); }
inline void Inc0(StreamEntropyChannel& c) { Increase(c.median[0], 128, 7); }
inline void Dec1(StreamEntropyChannel& c) { Decrease(c.median[1], 62, 6); }
inline void Inc1(StreamEntropyChannel& c) { Increase(c.median[1], 64, 6); }
inline void Dec2(StreamEntropyChannel& c) { Decrease(c.median[2], 30, 5); }
inline void Inc2(StreamEntropyChannel& c) { Increase(c.median[2], 32, 5); }

inline void DecaySlowLevel(StreamEntropyChannel& c) { c.slowLevel -= (c.slowLevel + 128) >> 8; }
inline void UpdateSlowLevel(StreamEntropyChannel& c, uint32_t magnitude)
{
  DecaySlowLevel(c);
  c.slowLevel += uint32_t(Log2Unsigned(magnitude));
}

// The unary count and range of a magnitude; moves the medians.
inline uint32_t SplitMagnitude(StreamEntropyChannel& c, uint32_t value, uint32_t& low, uint32_t& high)
{
  uint32_t ones;
  if (value < Med(c, 0))
  {
    ones = low = 0;
    high = Med(c, 0) - 1;
    Dec0(c);
    return ones;
  }
  low = Med(c, 0);
  Inc0(c);
  if (value - low < Med(c, 1))
  {
    high = low + Med(c, 1) - 1;
    Dec1(c);
    return 1;
  }
  low += Med(c, 1);
  Inc1(c);
  if (value - low < Med(c, 2))
  {
    high = low + Med(c, 2) - 1;
    Dec2(c);
    return 2;
  }
  const uint32_t med2 = Med(c, 2);
  ones = 2 + (value - low) / med2;
  low += (ones - 2) * med2;
  high = low + med2 - 1;
  Inc2(c);
  return ones;
}

// SplitMagnitude's moves of the medians alone, for the scans: without the
// range they need no division (a magnitude past the third median's share
// divides by it), which would otherwise sit in every scanned sample's path.
inline void MoveMedians(StreamEntropyChannel& c, uint32_t value)
{
  uint32_t low = Med(c, 0);
  if (value < low)
  {
    Dec0(c);
    return;
  }
  Inc0(c);
  const uint32_t med1 = Med(c, 1);
  if (value - low < med1)
  {
    Dec1(c);
    return;
  }
  low += med1;
  Inc1(c);
  if (value - low < Med(c, 2))
    Dec2(c);
  else
    Inc2(c);
}

// The reconstructed magnitude of the hybrid binary search.
inline uint32_t HybridMidpoint(uint32_t value, uint32_t low, uint32_t high, uint32_t errorLimit)
{
  uint32_t mid = uint32_t((uint64_t(high) + low + 1) >> 1);
  while (high - low > errorLimit)
  {
    if (value < mid)
      high = mid - 1;
    else
      low = mid;
    mid = uint32_t((uint64_t(high) + low + 1) >> 1);
  }
  return mid;
}

inline bool IsTwoChannel(uint32_t flags) { return !IsMonoData(flags); }

// The code of a value within a range of maxCode + 1 (maxCode > 0): the
// values below `extras` take one bit fewer than the others.
inline uint32_t RangeCodeExtras(uint32_t maxCode, int bitCount)
{
  return uint32_t((uint64_t(1) << bitCount) - maxCode - 1);
}

void PutRangeCode(StreamBitWriter& bits, uint32_t code, uint32_t maxCode)
{
  const int bitCount = StreamBitCount(maxCode);
  const uint32_t extras = RangeCodeExtras(maxCode, bitCount);
  if (code < extras)
  {
    bits.PutBits(code, bitCount - 1);
    return;
  }
  const uint64_t sum = uint64_t(code) + extras;
  bits.PutBits(uint32_t(sum >> 1), bitCount - 1);
  bits.PutBit(uint32_t(sum & 1));
}

uint32_t GetRangeCode(StreamBitReader& bits, uint32_t maxCode)
{
  const int bitCount = StreamBitCount(maxCode);
  const uint32_t extras = RangeCodeExtras(maxCode, bitCount);
  const uint32_t code = bits.GetBits(bitCount - 1);
  return code >= extras ? uint32_t((uint64_t(code) << 1) - extras + bits.GetBit()) : code;
}

// An Elias-style count: bit count of n in 1-bits, a 0-bit, then the bits of n
// below its top bit, lowest first.
void PutEliasCount(StreamBitWriter& bits, uint64_t n)
{
  int count = n ? 64 - __builtin_clzll(n) : 0;
  bits.PutOnes(uint64_t(count));
  bits.PutBit(0);
  while (n > 1)
  {
    bits.PutBit(uint32_t(n & 1));
    n >>= 1;
  }
}

// False for a run longer than the format allows (damage).
bool GetEliasCount(StreamBitReader& bits, uint64_t& n)
{
  int count = bits.CountOnes(kMaxEscapeBits);
  if (count >= kMaxEscapeBits)
    return false;
  if (count < 2)
  {
    n = uint64_t(count);
    return true;
  }
  uint64_t value = 0, mask = 1;
  while (--count)
  {
    if (bits.GetBit())
      value |= mask;
    mask <<= 1;
  }
  n = value | mask;
  return true;
}

} // namespace

void ApplyStreamBitrate(StreamEntropyState& state, const StreamWordsBlock& block)
{
  state.bitrateAcc[0] = state.bitrateAcc[1] = 0;
  state.bitrateDelta[0] = state.bitrateDelta[1] = 0;
  if (!(block.flags & HybridBitrate))
    return;
  const int32_t bits = block.bits < 0 ? 0 : (block.bits > 16384 ? 16384 : block.bits);
  int32_t b0, b1;
  if (block.flags & FalseStereo)
    b0 = bits < 540 ? 0 : bits * 2 - 1080;
  else
    b0 = bits < 568 ? 0 : bits - 568;
  if (IsMonoData(block.flags))
    b1 = 0;
  else if (block.flags & HybridBalance)
    b1 = (block.flags & JointStereo) ? 256 : 0;
  else if (!(block.flags & JointStereo))
    b1 = b0;
  else if (b0 < 128)
  {
    b1 = b0 * 2;
    b0 = 0;
  }
  else
  {
    b1 = b0 + 128;
    b0 -= 128;
  }
  state.bitrateAcc[0] = b0 << 16;
  state.bitrateAcc[1] = b1 << 16;
}

void InitStreamEntropy(StreamEntropyState& state, const StreamWordsBlock& block)
{
  std::memset(&state, 0, sizeof state);
  if (block.flags & HybridFlag)
    ApplyStreamBitrate(state, block);
}

int WriteStreamEntropy(StreamEntropyState& state, const StreamWordsBlock& block, uint8_t* out)
{
  const int channels = IsTwoChannel(block.flags) ? 2 : 1;
  int n = 0;
  for (int c = 0; c < channels; ++c)
    for (int m = 0; m < 3; ++m)
      out[n++] = CompactUnsignedEncode(state.channels[c].median[m]);
  if (block.flags & HybridFlag)
  {
    if (block.flags & HybridBitrate)
      for (int c = 0; c < channels; ++c)
        out[n++] = CompactUnsignedEncode(uint32_t(Exp2Signed(int32_t((state.channels[c].slowLevel + 128) >> 8))));
    out[n++] = uint8_t(block.bits);
    out[n++] = uint8_t(block.bits >> 8);
  }
  ReadStreamEntropy(state, block, out, uint32_t(n));
  return n;
}

bool ReadStreamEntropy(StreamEntropyState& state, const StreamWordsBlock& block, const uint8_t* data,
                       uint32_t length)
{
  const int channels = IsTwoChannel(block.flags) ? 2 : 1;
  const bool hybrid = (block.flags & HybridFlag) != 0;
  const uint32_t expected =
      uint32_t(3 * channels + (hybrid && (block.flags & HybridBitrate) ? channels : 0) + (hybrid ? 2 : 0));
  if (length != expected)
    return false;
  StreamWordsBlock stored = block;
  int n = 0;
  for (int c = 0; c < channels; ++c)
    for (int m = 0; m < 3; ++m)
      state.channels[c].median[m] = CompactUnsignedDecode(data[n++]);
  if (hybrid)
  {
    if (block.flags & HybridBitrate)
      for (int c = 0; c < channels; ++c)
        state.channels[c].slowLevel = uint32_t(Log2Unsigned(CompactUnsignedDecode(data[n++]))) << 8;
    stored.bits = data[n] | (data[n + 1] << 8);
  }
  state.pendingData = 0;
  state.pendingCount = 0;
  state.holdingOne = 0;
  state.holdingZero = 0;
  state.zerosAccumulated = 0;
  state.ended = false;
  if (hybrid)
    ApplyStreamBitrate(state, stored);
  else
    state.bitrateAcc[0] = state.bitrateAcc[1] = 0;
  return true;
}

void UpdateStreamErrorLimit(StreamEntropyState& state, const StreamWordsBlock& block)
{
  state.bitrateAcc[0] += state.bitrateDelta[0];
  state.bitrateAcc[1] += state.bitrateDelta[1];
  int32_t b0 = state.bitrateAcc[0] >> 16;
  int32_t b1 = state.bitrateAcc[1] >> 16;
  const bool two = IsTwoChannel(block.flags);
  if (!(block.flags & HybridBitrate))
  {
    state.channels[0].errorLimit = uint32_t(Exp2Signed(b0));
    state.channels[1].errorLimit = two ? uint32_t(Exp2Signed(b1)) : 0;
    return;
  }
  const int32_t level0 = int32_t((state.channels[0].slowLevel + 128) >> 8);
  const int32_t level1 = int32_t((state.channels[1].slowLevel + 128) >> 8);
  if (two && (block.flags & HybridBalance))
  {
    const int32_t balance = (level1 - level0 + b1 + 1) >> 1;
    if (balance > b0)
    {
      b1 = b0 * 2;
      b0 = 0;
    }
    else if (-balance > b0)
    {
      b0 *= 2;
      b1 = 0;
    }
    else
    {
      b1 = b0 + balance;
      b0 -= balance;
    }
  }
  state.channels[0].errorLimit = level0 - b0 > -256 ? uint32_t(Exp2Signed(level0 - b0 + 256)) : 0;
  state.channels[1].errorLimit = two && level1 - b1 > -256 ? uint32_t(Exp2Signed(level1 - b1 + 256)) : 0;
}

void FlushStreamWords(StreamEntropyState& state, StreamBitWriter& bits)
{
  if (state.zerosAccumulated)
  {
    PutEliasCount(bits, state.zerosAccumulated);
    state.zerosAccumulated = 0;
  }
  if (state.holdingOne)
  {
    if (state.holdingOne >= kLimitOnes)
    {
      bits.PutOnes(kLimitOnes);
      PutEliasCount(bits, state.holdingOne - kLimitOnes);
      state.holdingZero = 0;  // the count ends itself
    }
    else
      bits.PutOnes(state.holdingOne);
    state.holdingOne = 0;
  }
  if (state.holdingZero)
  {
    bits.PutBit(0);
    state.holdingZero = 0;
  }
  if (state.pendingCount)
  {
    uint64_t data = state.pendingData;
    int count = state.pendingCount;
    while (count > 0)
    {
      const int n = count > 32 ? 32 : count;
      bits.PutBits(uint32_t(data), n);
      data >>= n;
      count -= n;
    }
    state.pendingData = 0;
    state.pendingCount = 0;
  }
}

int32_t SendStreamWord(StreamEntropyState& state, const StreamWordsBlock& block, StreamBitWriter& bits,
                       int32_t value, int channel, StreamBitWriter* correction)
{
  StreamEntropyChannel& c = state.channels[channel];
  if (!(state.channels[0].median[0] & ~1u) && !state.holdingZero && !(state.channels[1].median[0] & ~1u))
  {
    if (state.zerosAccumulated)
    {
      if (value)
        FlushStreamWords(state, bits);
      else
      {
        DecaySlowLevel(c);
        ++state.zerosAccumulated;
        return 0;
      }
    }
    else if (value)
      bits.PutBit(0);
    else
    {
      DecaySlowLevel(c);
      std::memset(state.channels[0].median, 0, sizeof state.channels[0].median);
      std::memset(state.channels[1].median, 0, sizeof state.channels[1].median);
      state.zerosAccumulated = 1;
      return 0;
    }
  }

  const bool negative = value < 0;
  const uint32_t magnitude = negative ? ~uint32_t(value) : uint32_t(value);
  uint32_t low, high;
  uint32_t ones = SplitMagnitude(c, magnitude, low, high);

  if (state.holdingZero)
  {
    if (ones)
      ++state.holdingOne;
    FlushStreamWords(state, bits);
    if (ones)
    {
      state.holdingZero = 1;
      --ones;
    }
    else
      state.holdingZero = 0;
  }
  else
    state.holdingZero = 1;
  state.holdingOne = uint64_t(ones) * 2;

  uint32_t mid;
  if (!c.errorLimit)
  {
    if (high != low)
    {
      const uint32_t maxCode = high - low;
      const uint32_t code = magnitude - low;
      const int bitCount = StreamBitCount(maxCode);
      const uint32_t extras = RangeCodeExtras(maxCode, bitCount);
      if (code < extras)
      {
        state.pendingData |= uint64_t(code) << state.pendingCount;
        state.pendingCount += bitCount - 1;
      }
      else
      {
        const uint64_t sum = uint64_t(code) + extras;
        state.pendingData |= (sum >> 1) << state.pendingCount;
        state.pendingCount += bitCount - 1;
        state.pendingData |= (sum & 1) << state.pendingCount++;
      }
    }
    mid = magnitude;
  }
  else
  {
    mid = uint32_t((uint64_t(high) + low + 1) >> 1);
    while (high - low > c.errorLimit)
    {
      if (magnitude < mid)
      {
        high = mid - 1;
        ++state.pendingCount;
      }
      else
      {
        low = mid;
        state.pendingData |= uint64_t(1) << state.pendingCount++;
      }
      mid = uint32_t((uint64_t(high) + low + 1) >> 1);
    }
    // The decoder takes the middle of what is left; the correction stream
    // says where in it the exact magnitude lies. It is a bitstream of its
    // own, read word by word in the same order, so it needs none of the
    // pairing of the main stream's unary counts.
    if (correction && high != low)
      PutRangeCode(*correction, magnitude - low, high - low);
  }
  state.pendingData |= uint64_t(negative ? 1 : 0) << state.pendingCount++;
  if (!state.holdingZero)
    FlushStreamWords(state, bits);
  if (block.flags & HybridBitrate)
    UpdateSlowLevel(c, mid);
  return negative ? int32_t(~mid) : int32_t(mid);
}

void SendStreamWordsLossless(StreamEntropyState& state, const StreamWordsBlock& block, StreamBitWriter& bits,
                             const int32_t* buffer, uint32_t count)
{
  if (IsMonoData(block.flags))
    for (uint32_t i = 0; i < count; ++i)
      SendStreamWord(state, block, bits, buffer[i], 0);
  else
    for (uint32_t i = 0; i < count; ++i)
    {
      SendStreamWord(state, block, bits, buffer[2 * i], 0);
      SendStreamWord(state, block, bits, buffer[2 * i + 1], 1);
    }
}

int32_t EstimateStreamWord(StreamEntropyState& state, const StreamWordsBlock& block, int32_t value, int channel)
{
  StreamEntropyChannel& c = state.channels[channel];
  const bool negative = value < 0;
  const uint32_t magnitude = negative ? ~uint32_t(value) : uint32_t(value);
  uint32_t low, high;
  SplitMagnitude(c, magnitude, low, high);
  const uint32_t mid = c.errorLimit ? HybridMidpoint(magnitude, low, high, c.errorLimit) : magnitude;
  if (block.flags & HybridBitrate)
    UpdateSlowLevel(c, mid);
  return negative ? int32_t(~mid) : int32_t(mid);
}

#if KORVA_STREAM_VECTOR_SCAN
namespace {

// The scan of two channels with AVX2, for blocks without slow levels: each
// channel's three medians in one half of a register (its fourth lane unused
// and left at 0), every median's move worked out at once and the taken ones
// kept by masks. The plain scan branches on which median a magnitude
// reaches, close to random for residuals, and its mispredictions were most
// of its time. A magnitude reaches median j when it is at least the sum of
// the medians' shares below j (the sums stay far below 2^32), which one
// prefix sum gives for all three. The medians start from 0 (the scan's
// InitStreamEntropy) and never pass the cap, so an increase is capped as
// median + min(step, cap - median) without a wider type.
__attribute__((target("avx2"))) void ScanTwoChannelsAvx2(StreamEntropyState& state, const int32_t* samples,
                                                         uint32_t count, uint32_t rounds, int direction)
{
  const uint32_t* m0 = state.channels[0].median;
  const uint32_t* m1 = state.channels[1].median;
  __m256i median = _mm256_setr_epi32(int32_t(m0[0]), int32_t(m0[1]), int32_t(m0[2]), 0, int32_t(m1[0]), int32_t(m1[1]),
                                     int32_t(m1[2]), 0);
  const __m256i upRound = _mm256_setr_epi32(128, 64, 32, 0, 128, 64, 32, 0);
  const __m256i downRound = _mm256_setr_epi32(126, 62, 30, 0, 126, 62, 30, 0);
  const __m256i shift = _mm256_setr_epi32(7, 6, 5, 0, 7, 6, 5, 0);
  const __m256i cap = _mm256_set1_epi32(int32_t(0xFFFF0000u));
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i firstMedian = _mm256_setr_epi32(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m256i spread = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  for (uint32_t round = 0; round < rounds; ++round)
    for (uint32_t k = 0; k < count; ++k)
    {
      const uint32_t i = direction < 0 ? count - 1 - k : k;
      const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + 2 * i));
      const __m128i magnitudes = _mm_xor_si128(pair, _mm_srai_epi32(pair, 31));
      const __m256i value = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(magnitudes), spread);
      const __m256i share = _mm256_add_epi32(_mm256_srli_epi32(median, 4), one);
      const __m256i below =
          _mm256_add_epi32(share, _mm256_add_epi32(_mm256_bslli_epi128(share, 4), _mm256_bslli_epi128(share, 8)));
      const __m256i passes = _mm256_cmpeq_epi32(_mm256_max_epu32(value, below), value);
      const __m256i reaches = _mm256_or_si256(_mm256_bslli_epi128(passes, 4), firstMedian);
      const __m256i upStep = _mm256_srlv_epi32(_mm256_add_epi32(median, upRound), shift);
      const __m256i upBy = _mm256_add_epi32(upStep, _mm256_slli_epi32(upStep, 2));
      const __m256i up = _mm256_add_epi32(median, _mm256_min_epu32(upBy, _mm256_sub_epi32(cap, median)));
      const __m256i downStep = _mm256_srlv_epi32(_mm256_add_epi32(median, downRound), shift);
      const __m256i down = _mm256_sub_epi32(median, _mm256_add_epi32(downStep, downStep));
      median = _mm256_blendv_epi8(_mm256_blendv_epi8(median, down, reaches), up, passes);
    }
  alignas(32) uint32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), median);
  std::memcpy(state.channels[0].median, lanes, 3 * sizeof(uint32_t));
  std::memcpy(state.channels[1].median, lanes + 4, 3 * sizeof(uint32_t));
}

} // namespace
#endif

void ScanStreamWords(StreamEntropyState& state, const StreamWordsBlock& block, const int32_t* samples, uint32_t count,
                     int direction, EStreamKernel kernel)
{
  InitStreamEntropy(state, block);
  if (!count)
    return;
  const bool two = IsTwoChannel(block.flags);
  const uint32_t rounds = (count + 2047) / count;
  const bool slow = (block.flags & HybridBitrate) != 0;
#if KORVA_STREAM_VECTOR_SCAN
  if (kernel == EStreamKernel::Vector && two && !slow)
  {
    ScanTwoChannelsAvx2(state, samples, count, rounds, direction);
    return;
  }
#endif
  (void)kernel;
  for (uint32_t round = 0; round < rounds; ++round)
    for (uint32_t k = 0; k < count; ++k)
    {
      const uint32_t i = direction < 0 ? count - 1 - k : k;
      for (int ch = 0; ch < (two ? 2 : 1); ++ch)
      {
        const int32_t value = samples[two ? 2 * i + uint32_t(ch) : i];
        const uint32_t magnitude = value < 0 ? ~uint32_t(value) : uint32_t(value);
        MoveMedians(state.channels[ch], magnitude);
        if (slow)
          UpdateSlowLevel(state.channels[ch], magnitude);
      }
    }
}

int32_t GetStreamWord(StreamEntropyState& state, const StreamWordsBlock& block, StreamBitReader& bits, int channel,
                      StreamBitReader* correction, int32_t* correctionOut)
{
  if (correctionOut)
    *correctionOut = 0;
  if (!bits.open || state.ended)
  {
    state.ended = true;
    return kStreamWordEnd;
  }
  StreamEntropyChannel& c = state.channels[channel];
  if (state.channels[0].median[0] < 2 && !state.holdingZero && !state.holdingOne &&
      state.channels[1].median[0] < 2)
  {
    if (state.zerosAccumulated)
    {
      if (--state.zerosAccumulated)
      {
        DecaySlowLevel(c);
        return 0;
      }
    }
    else
    {
      uint64_t run;
      if (!GetEliasCount(bits, run) || run > 0xFFFFFFFFu)
      {
        state.ended = true;
        return kStreamWordEnd;
      }
      state.zerosAccumulated = uint32_t(run);
      if (run)
      {
        DecaySlowLevel(c);
        std::memset(state.channels[0].median, 0, sizeof state.channels[0].median);
        std::memset(state.channels[1].median, 0, sizeof state.channels[1].median);
        return 0;
      }
    }
  }

  uint64_t ones;
  if (state.holdingZero)
  {
    ones = 0;
    state.holdingZero = 0;
  }
  else
  {
    ones = uint64_t(bits.CountOnes(kLimitOnes));
    if (ones == kLimitOnes)
    {
      uint64_t extra;
      if (!GetEliasCount(bits, extra))
      {
        state.ended = true;
        return kStreamWordEnd;
      }
      ones += extra;
    }
    if (state.holdingOne)
    {
      state.holdingOne = ones & 1;
      ones = (ones >> 1) + 1;
    }
    else
    {
      state.holdingOne = ones & 1;
      ones >>= 1;
    }
    state.holdingZero = uint32_t(~state.holdingOne & 1);
  }

  uint64_t low, high;
  if (ones == 0)
  {
    low = 0;
    high = Med(c, 0) - 1;
    Dec0(c);
  }
  else
  {
    low = Med(c, 0);
    Inc0(c);
    if (ones == 1)
    {
      high = low + Med(c, 1) - 1;
      Dec1(c);
    }
    else
    {
      low += Med(c, 1);
      Inc1(c);
      if (ones == 2)
      {
        high = low + Med(c, 2) - 1;
        Dec2(c);
      }
      else
      {
        const uint64_t med2 = Med(c, 2);
        low += (ones - 2) * med2;
        high = low + med2 - 1;
        Inc2(c);
      }
    }
  }
  if (high > 0xFFFFFFFFu)
  {
    state.ended = true;  // no encoder sends a magnitude this large
    return kStreamWordEnd;
  }

  uint32_t lo = uint32_t(low), hi = uint32_t(high), mid;
  uint32_t exact;
  if (!c.errorLimit)
  {
    mid = hi != lo ? lo + GetRangeCode(bits, hi - lo) : lo;
    exact = mid;
  }
  else
  {
    mid = uint32_t((uint64_t(hi) + lo + 1) >> 1);
    while (hi - lo > c.errorLimit)
    {
      if (bits.GetBit())
        lo = mid;
      else
        hi = mid - 1;
      mid = uint32_t((uint64_t(hi) + lo + 1) >> 1);
    }
    // A code past the range (damage) still lands in it: a correction can
    // then only be wrong, which the block's checks see, never huge.
    exact = mid;
    if (correction && hi != lo)
    {
      const uint32_t offset = GetRangeCode(*correction, hi - lo);
      exact = offset <= hi - lo ? lo + offset : hi;
    }
  }
  const uint32_t negative = bits.GetBit();
  if (block.flags & HybridBitrate)
    UpdateSlowLevel(c, mid);
  if (correctionOut)
    *correctionOut = negative ? int32_t(mid - exact) : int32_t(exact - mid);
  return negative ? int32_t(~mid) : int32_t(mid);
}

uint32_t GetStreamWordsLossless(StreamEntropyState& state, const StreamWordsBlock& block, StreamBitReader& bits,
                                int32_t* buffer, uint32_t count)
{
  const bool two = IsTwoChannel(block.flags);
  const uint32_t values = two ? count * 2 : count;
  for (uint32_t i = 0; i < values; ++i)
  {
    const int32_t word = GetStreamWord(state, block, bits, two ? int(i & 1) : 0);
    if (state.ended)
      return two ? i / 2 : i;
    buffer[i] = word;
  }
  return count;
}

} // namespace Korva::Audio::DSP

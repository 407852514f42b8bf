#pragma once

#include <Korva/Audio/IO/StreamCodec/StreamBitstream.h>
#include <Korva/Audio/IO/StreamCodec/StreamKernel.h>

#include <cstdint>

namespace Korva::Audio::DSP {

// The adaptive coder of words: three running medians per channel split each
// magnitude into a unary count and a remainder, runs of zeros are counted,
// and in hybrid blocks an error limit from the target bit rate bounds how
// exactly the remainder is sent.
struct StreamEntropyChannel
{
  uint32_t median[3];  // scaled by 16
  uint32_t slowLevel;  // running average of Log2Unsigned of the magnitudes, x 256
  uint32_t errorLimit;  // 0: exact
};

struct StreamEntropyState
{
  int32_t bitrateDelta[2];  // always 0
  int32_t bitrateAcc[2];    // hybrid bits per sample x 65536
  uint64_t pendingData;
  int pendingCount;
  uint64_t holdingOne;
  uint32_t holdingZero;
  uint32_t zerosAccumulated;
  bool ended;  // GetStreamWord returned the end marker for damage, not data
  StreamEntropyChannel channels[2];
};

constexpr int32_t kStreamWordEnd = INT32_MIN;  // 0x80000000, the end marker

// The part of a block the coder depends on.
struct StreamWordsBlock
{
  uint32_t flags;  // the block header's
  int32_t bits;    // hybrid target, 1/256 bit per sample
};

// Zeroes the state; in hybrid blocks applies the bit-rate rule.
void InitStreamEntropy(StreamEntropyState& state, const StreamWordsBlock& block);
// The bit-rate rule: the two accumulators from `bits` and the flags.
void ApplyStreamBitrate(StreamEntropyState& state, const StreamWordsBlock& block);
// Sub-block 0x11's data (at most 10 bytes) into `out`; its length. The
// state then holds what a reader of it starts from.
int WriteStreamEntropy(StreamEntropyState& state, const StreamWordsBlock& block, uint8_t* out);
bool ReadStreamEntropy(StreamEntropyState& state, const StreamWordsBlock& block, const uint8_t* data,
                       uint32_t length);

// Hybrid blocks, before each word of channel 0.
void UpdateStreamErrorLimit(StreamEntropyState& state, const StreamWordsBlock& block);

// Encoder. SendStreamWord returns the value the decoder will reconstruct
// from the main bitstream alone; with a correction bitstream, where the
// hybrid coding left a range, the exact value's place in it goes there.
int32_t SendStreamWord(StreamEntropyState& state, const StreamWordsBlock& block, StreamBitWriter& bits,
                       int32_t value, int channel, StreamBitWriter* correction = nullptr);
void SendStreamWordsLossless(StreamEntropyState& state, const StreamWordsBlock& block, StreamBitWriter& bits,
                             const int32_t* buffer, uint32_t count);
void FlushStreamWords(StreamEntropyState& state, StreamBitWriter& bits);
// What SendStreamWord would return, updating medians and slow level only.
int32_t EstimateStreamWord(StreamEntropyState& state, const StreamWordsBlock& block, int32_t value, int channel);
// Trains medians (and slow levels) over count frames, (count + 2047) / count
// rounds, without coding; direction < 0 runs backwards. Two-channel blocks
// without slow levels run by the given kernel (StreamKernel.h).
void ScanStreamWords(StreamEntropyState& state, const StreamWordsBlock& block, const int32_t* samples, uint32_t count,
                     int direction, EStreamKernel kernel = EStreamKernel::Plain);

// Decoder. With a correction bitstream, *correctionOut gets what the exact
// value differs from the one returned (0 where the word was exact).
int32_t GetStreamWord(StreamEntropyState& state, const StreamWordsBlock& block, StreamBitReader& bits,
                      int channel, StreamBitReader* correction = nullptr, int32_t* correctionOut = nullptr);
// Lossless blocks: count frames (mono) or pairs; the words read.
uint32_t GetStreamWordsLossless(StreamEntropyState& state, const StreamWordsBlock& block, StreamBitReader& bits,
                                int32_t* buffer, uint32_t count);

} // namespace Korva::Audio::DSP

#pragma once

#include <Korva/Audio/IO/StreamCodec/StreamKernel.h>
#include <Korva/Audio/IO/StreamCodec/StreamPresetTables.h>

#include <cstdint>

namespace Korva::Audio::DSP {

// One decorrelation pass: a prediction from the channel's own history (terms
// 1 to 8: the sample that many back; 17 and 18: second-order) or from the
// other channel (-1 to -3), scaled by an adaptive weight (1024 = 1.0).
struct StreamDecorrPass
{
  int32_t term;
  int32_t delta;
  int32_t weightA, weightB;
  int32_t samplesA[8], samplesB[8];
};

struct StreamDecorrPasses
{
  int count;
  StreamDecorrPass passes[kStreamMaxPasses];
};

inline int32_t ApplyStreamWeight(int32_t weight, int32_t sample)
{
  return int32_t((int64_t(weight) * sample + 512) >> 10);
}
// Towards agreement of signs by delta, unless either value is 0. Without a
// branch or a multiply: it sits on the passes' critical path.
inline void UpdateStreamWeight(int32_t& weight, int32_t delta, int32_t source, int32_t result)
{
  // The source is known before the residual, so its test is off the path;
  // the residual's becomes a conditional move.
  const int32_t step = source != 0 ? delta : 0;
  const int32_t sign = (source ^ result) >> 31;  // -1 when the signs differ
  const int32_t signedStep = (step ^ sign) - sign;
  weight += result != 0 ? signedStep : 0;
}
inline void UpdateStreamWeightClipped(int32_t& weight, int32_t delta, int32_t source, int32_t result)
{
  if (source && result)
  {
    weight += (((source ^ result) >> 31) | 1) * delta;
    weight = weight > 1024 ? 1024 : (weight < -1024 ? -1024 : weight);
  }
}

// Whole-buffer passes, `count` frames from sample index 0 of the block (the
// histories' entry 0 is where the block continues). Two-channel buffers are
// interleaved.
void DecorrelateMono(StreamDecorrPass& pass, int32_t* buffer, uint32_t count);
void DecorrelateStereo(StreamDecorrPass& pass, int32_t* buffer, uint32_t count);
void RecorrelateMono(StreamDecorrPass& pass, int32_t* buffer, uint32_t count);
void RecorrelateStereo(StreamDecorrPass& pass, int32_t* buffer, uint32_t count);
// Two independent passes over buffers of the same length, each exactly as
// Decorrelate would run it, in one loop: the search's trials run in pairs
// so that the two passes' weight chains overlap.
void DecorrelatePair(StreamDecorrPass& first, int32_t* firstBuffer, StreamDecorrPass& second, int32_t* secondBuffer,
                     uint32_t count, bool stereo);
// The pass run over the buffer's frames from the last to the first, as
// Decorrelate would run it over a reversed copy, leaving the buffer alone and
// only the pass's weights and history changed (the search's warm-ups). The
// pair form runs two such passes in one loop, two-channel pairs by the
// given kernel (StreamKernel.h).
void WarmUpPass(StreamDecorrPass& pass, const int32_t* buffer, uint32_t count, bool stereo);
void WarmUpPair(StreamDecorrPass& first, const int32_t* firstBuffer, StreamDecorrPass& second,
                const int32_t* secondBuffer, uint32_t count, bool stereo, EStreamKernel kernel = EStreamKernel::Plain);
// As Decorrelate, but reading the input from `in` and writing the residuals
// to `out` (another buffer of the same length), the pair form running two
// such passes in one loop (two-channel pairs by the given kernel).
void DecorrelateInto(StreamDecorrPass& pass, const int32_t* in, int32_t* out, uint32_t count, bool stereo);
void DecorrelatePairInto(StreamDecorrPass& first, const int32_t* firstIn, int32_t* firstOut, StreamDecorrPass& second,
                         const int32_t* secondIn, int32_t* secondOut, uint32_t count, bool stereo,
                         EStreamKernel kernel = EStreamKernel::Plain);
// After `count` frames: entry 0 of the 8-entry histories becomes the slot the
// next sample continues from.
void RotateStreamHistory(StreamDecorrPass& pass, uint32_t count, bool stereo);

// Hybrid blocks code sample by sample: Predict walks the passes forwards and
// leaves each pass's prediction input; Settle walks back from the value the
// decoder will have, adapting weights and histories as the decoder will.
struct StreamPassTrace
{
  int32_t input[kStreamMaxPasses + 1][2];
  int32_t source[kStreamMaxPasses][2];
};
void PredictStreamSample(StreamDecorrPasses& passes, uint32_t index, const int32_t* in, bool stereo,
                         StreamPassTrace& trace);
void SettleStreamSample(StreamDecorrPasses& passes, uint32_t index, int32_t* reconstructed, bool stereo,
                        StreamPassTrace& trace);

// Sub-block 0x10. Write quantises weights and the first pass's history to
// what it stores and clears the other histories; it returns the data length
// (at most 2 + 8 + 16 + 32 bytes).
int WriteStreamDecorrelation(StreamDecorrPasses& passes, EStreamPresetTable table, bool monoData,
                             bool crossDecorr, uint8_t* out);
bool ReadStreamDecorrelation(StreamDecorrPasses& passes, bool monoData, bool crossDecorr, const uint8_t* data,
                             uint32_t length);

// A preset table's term as used by a stream.
int32_t StreamPresetTerm(int32_t term, bool monoData, bool crossDecorr);

} // namespace Korva::Audio::DSP

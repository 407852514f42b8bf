#pragma once

#include <Korva/Audio/IO/StreamCodec/StreamCodecContext.h>

namespace Korva::Audio::DSP {

// The encoder: interleaved int32 samples (float bit patterns for float data)
// into blocks handed to `blockOut`, one block per stream each time a block
// length of frames is buffered. Call order: open, set configuration, init,
// then packs and flushes, close. Failures return 0 with the context's error
// text set.
StreamCodecContext* OpenStreamEncoder(StreamBlockOutput blockOut, void* mainIdentifier, void* correctionIdentifier);
int SetStreamConfiguration(StreamCodecContext* context, const StreamCodecConfig* config, int64_t totalSamples,
                           const char* channelIdentities);
int InitStreamPacking(StreamCodecContext* context);
int PackStreamSamples(StreamCodecContext* context, const int32_t* samples, uint32_t frameCount);
int FlushStreamSamples(StreamCodecContext* context);
// Frees an encoder or a decoder context and everything it holds.
void CloseStreamCodec(StreamCodecContext* context);

// The deeper analysis an extra-mode level asks for: bit 0x8 other deltas,
// 0x10 the delta decay, 0x20 sorting first, bits 6-8 the branches of the
// recursion, 0x8000 sorting last. Levels count from 1 (from 0 under the high
// and very high modes); the first three ask for none, and only the four
// after them exist. False for a level outside these.
enum EStreamExtraFlags : uint32_t
{
  ExtraTryDeltas = 0x8,
  ExtraAdjustDeltas = 0x10,
  ExtraSortFirst = 0x20,
  ExtraBranchesMask = 0x1C0,
  ExtraSortLast = 0x8000,
};
constexpr int kExtraBranchesLsb = 6;
bool StreamExtraFlagsForLevel(int xmode, int configFlags, uint32_t& extraFlags);
// The values of the deeper analysis's buffers for a block length: one per
// pass of the table's lists, and one for its input.
size_t StreamDepthBufferValues(uint32_t blockSamples, EStreamPresetTable table);

// Packs one block of one stream (the header's blockSamples samples of
// stream.samples) into stream.block; 0 when a bitstream overflowed.
int PackStreamBlock(StreamCodecContext* context, StreamCodecStream& stream);
void PrepareStreamForPacking(StreamCodecContext* context, StreamCodecStream& stream);
// Chooses the block's passes (the extra-mode search); `buffer` holds the
// block's integers (interleaved for two channels). Returns false for a
// silent block (no passes); otherwise stream.best holds the block's
// residuals under the chosen passes and joint-stereo choice.
bool SearchStreamPasses(StreamCodecContext* context, StreamCodecStream& stream, const int32_t* buffer,
                        uint32_t count);

} // namespace Korva::Audio::DSP

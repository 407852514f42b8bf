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

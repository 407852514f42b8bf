#pragma once

#include <Korva/Audio/IO/CFlacBitReader.h>
#include <Korva/Audio/IO/COggFlacReader.h>
#include <Korva/Audio/IO/FlacFormat.h>

namespace Korva::Audio {

// How a whole-stream read went, for callers that tell a clean file from a
// damaged one.
struct FlacReadReport
{
  uint64_t declaredFrames;  // STREAMINFO's total, 0 when unknown
  uint64_t framesRead;
  uint32_t droppedFrames;   // frames that failed their CRC-16 and were left out
  uint32_t droppedPages;    // damaged Ogg pages passed over, and missing ones
  uint32_t missingFrames;   // native FLAC: frames its numbering shows cut out
  // The stream ended before its declared total, or on a frame that could not
  // be decoded rather than at the end of the data.
  bool endedEarly;
};

// The FLAC reader: native FLAC and FLAC in Ogg, after any ID3v2 tags. It reads
// a stream once from its first frame to its end and hands out interleaved
// float samples. A plain record on the heap (malloc), made by Open and
// released by Close; it reports failures as null results and short counts,
// never by throwing or logging.
struct CFlacDecoder
{
  // Where a read stopped.
  enum class EStop : uint8_t
  {
    NotYet,
    EndOfData,     // no further frame header
    BadFrame,      // a frame that cannot be decoded, or data ending inside one
    DepthChange,   // a frame header announcing another bit depth
  };

  FlacReadFunction read;
  FlacSeekFunction seek;
  FlacCloseFunction close;
  void* user;

  FlacStreamProperties stream;
  FlacContainer container;
  CFlacBitReader bits;

  FlacFrameHeader frame;
  uint32_t framesPending;  // of the current frame, not handed out yet
  FlacSubframe subframes[kFlacMaxChannels];

  uint32_t droppedFrames;
  // Where the next frame belongs (a frame number, or a first sample when the
  // stream is numbered by samples), from the frames decoded whole so far; the
  // frames dropped since the last of them; and the frames a jump forward in
  // that numbering showed cut out.
  uint64_t nextFramePosition;
  bool framePositionKnown;
  bool framesNumberedBySample;
  uint32_t droppedSinceWholeFrame;
  uint32_t missingFrames;
  EStop stop;

  // channels x slot capacity samples, 64-byte aligned; int32_t samples, or
  // int64_t in a 32-bit stream (see FlacSubframe).
  void* decodeBuffer;
  uint32_t slotCapacity;

  COggFlacReader* ogg;  // the Ogg layer when the container is Ogg

  // Opens a stream over a byte source; null when it is not a FLAC stream this
  // reader can decode. close (may be null) releases the source on Close; a
  // failed open does not call it.
  static CFlacDecoder* Open(FlacReadFunction read, FlacSeekFunction seek, void* user,
                            FlacCloseFunction close = nullptr);
  static void Close(CFlacDecoder* decoder);

  // Up to frameCount PCM frames into out (frameCount x channels floats,
  // interleaved); the number written. Fewer means the stream ended.
  static uint64_t ReadFramesFloat(CFlacDecoder* decoder, uint64_t frameCount, float* out);

  // The whole stream as one malloc'd interleaved buffer (the caller frees it),
  // or null when memory runs out. Closes the decoder on every path. Each out
  // parameter may be null.
  static float* ReadAllFloatAndClose(CFlacDecoder* decoder, uint32_t* channels, uint32_t* sampleRate,
                                     uint64_t* frameCount, FlacReadReport* report = nullptr);

  // Frame layer. StartNative reads STREAMINFO after the "fLaC" signature.
  static bool StartNative(FlacReadFunction read, void* user, FlacStreamProperties& properties);
  // StartOgg finds the FLAC stream of an Ogg file (its "OggS" already read)
  // and fills the Ogg layer's state.
  static bool StartOgg(FlacReadFunction read, FlacSeekFunction seek, void* user, FlacStreamProperties& properties,
                       COggFlacReader& ogg);
  static bool ReadStreamInfo(FlacReadFunction read, void* user, FlacStreamInfo& info);
  // Finds the next valid frame header; false when no further frame can be
  // read. Sets decoder.stop when the stream ends.
  static bool NextFrameHeader(CFlacDecoder& decoder);
  // Decodes the frame whose header was just read into the decode buffer.
  static FlacResult DecodeFrame(CFlacDecoder& decoder);

  // Bytes of one decoded sample: the side channel of a 32-bit stream needs 33
  // bits, so such a stream decodes into 64-bit samples.
  static uint32_t SampleBytes(const FlacStreamProperties& stream) { return stream.bitsPerSample > 31 ? 8 : 4; }
};

} // namespace Korva::Audio

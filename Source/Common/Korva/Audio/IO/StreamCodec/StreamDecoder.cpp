#include <Korva/Audio/IO/StreamCodec/StreamDecoder.h>

#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace Korva::Audio::DSP {

namespace {

constexpr int kMaxEmptyBlocks = 17;
const char* const kNotCompatible = "not compatible with this version of WavPack file!";

inline uint32_t LoadU32(const uint8_t* p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

enum class ERead : uint8_t { Ok, NoHeader, Short };

// The next header at or after `position` in data of `size` bytes, skipping
// at most kStreamMaxHeaderSkip bytes; `position` moves to it.
bool FindHeader(const uint8_t* data, size_t size, size_t& position)
{
  const size_t start = position;
  size_t at = start;
  while (at - start <= kStreamMaxHeaderSkip)
  {
    if (size < at || size - at < kStreamHeaderBytes)
      return false;
    if (IsValidStreamHeader(data + at))
    {
      position = at;
      return true;
    }
    const void* next = std::memchr(data + at + 1, 'w', size - at - 1);
    if (!next)
      return false;
    at = size_t(static_cast<const uint8_t*>(next) - data);
  }
  return false;
}

bool FindHeader(StreamCodecContext* context) { return FindHeader(context->data, context->dataSize, context->dataPosition); }

ERead ReadBlock(StreamCodecContext* context, StreamCodecStream& stream)
{
  stream.held = stream.unpacked = stream.damaged = false;
  stream.correctionData = nullptr;
  stream.correctionLength = 0;
  if (!FindHeader(context))
    return ERead::NoHeader;
  const uint8_t* bytes = context->data + context->dataPosition;
  stream.header = LoadStreamHeader(bytes);
  const size_t length = size_t(stream.header.blockSize) + 6;
  if (context->dataSize - context->dataPosition < length)
    return ERead::Short;
  context->dataPosition += length;
  stream.hasBlockCrc32 = false;
  stream.blockData = bytes;
  stream.blockLength = uint32_t(length);
  stream.held = true;
  if (!ValidateStreamBlock(bytes, length, !(context->openFlags & OpenNoChecksum)))
  {
    stream.header.blockSamples = 0;
    ++context->crcErrors;
  }
  else if (!CheckStreamBlockCrc32(bytes, length))
  {
    // Its samples still take their place in time, as silence: a frame that
    // went missing instead would shift everything after it.
    stream.damaged = true;
    ++context->crcErrors;
  }
  else
    stream.hasBlockCrc32 = FindStreamWord32(bytes, length, IdBlockCrc32, stream.blockCrc32);
  return ERead::Ok;
}

// Where a block stands in its frame's sequence of streams: the initial
// block first, the final one last (a frame of one stream between them).
int32_t StreamPlace(uint32_t flags) { return int32_t(flags & FinalBlock) - int32_t(flags & InitialBlock); }

enum class ECorrection : uint8_t { Matched, Missing, NoHeader };

// What a correction block may hold: the shaping state, the correction and
// extension bitstreams, its CRCs, and optional data that changes nothing. A
// block with anything else (the passes, the medians, a main bitstream, the
// stream's configuration) is no correction block: taking its sub-blocks
// would change how the main block decodes.
bool HoldsOnlyCorrections(const uint8_t* block, size_t length)
{
  StreamSubBlockWalker walker{block, length, kStreamHeaderBytes};
  StreamSubBlock sub;
  while (walker.Next(sub) == StreamSubBlockWalker::EStep::Found)
    switch (sub.id)
    {
    case IdDummy:
    case IdShapingWeights:
    case IdCorrectionBitstream:
    case IdExtensionBitstream:
    case IdSampleCrc:
    case IdExtensionCrc:
    case IdBlockCrc32:
      break;
    case IdConfigBlock:
    case IdSampleRate:
    case IdNewConfigBlock:
    case IdChannelIdentities:
    case IdTotalSamples:
      return false;
    default:
      if (!(sub.id & IdOptional))
        return false;
      break;
    }
  return true;
}

// A correction block at `at` that is whole, passes its checks and holds
// only corrections.
bool IsSoundCorrectionBlock(const StreamCodecContext* context, size_t at, size_t length)
{
  const uint8_t* block = context->correctionData + at;
  return context->correctionSize - at >= length &&
         ValidateStreamBlock(block, length, !(context->openFlags & OpenNoChecksum)) &&
         CheckStreamBlockCrc32(block, length) && HoldsOnlyCorrections(block, length);
}

// Whether a correction block names the held block as its own (a block or
// correction block without the CRC-32s is taken by its header alone).
bool CorrectsBlock(const uint8_t* block, size_t length, const StreamCodecStream& stream)
{
  uint32_t corrected;
  return !stream.hasBlockCrc32 || !FindStreamWord32(block, length, IdMainBlockCrc32, corrected) ||
         corrected == stream.blockCrc32;
}

bool RepeatsHeader(const StreamBlockHeader& header, const StreamCodecStream& stream)
{
  return header.flags == stream.header.flags && header.blockSamples == stream.header.blockSamples;
}

constexpr int kCorrectionLookahead = 8;

// The correction block of the held block, from the correction stream: one
// whose header repeats the block's. Blocks of earlier streams of the frame
// (their own blocks were lost) are passed over, and so is a damaged block
// (most likely the held block's own); any other header is left for a later
// block, and the block goes without. A sound block that names another main
// block is passed over only when this block's own follows within a few
// blocks (a main block lost whole left its correction behind); otherwise it
// too is left for a later block.
ECorrection ReadCorrectionBlock(StreamCodecContext* context, StreamCodecStream& stream)
{
  const uint8_t* data = context->correctionData;
  const size_t size = context->correctionSize;
  const auto take = [&](size_t at, size_t length) {
    context->correctionPosition = at + length;
    stream.correctionData = data + at;
    stream.correctionLength = uint32_t(length);
    return ECorrection::Matched;
  };
  for (;;)
  {
    size_t at = context->correctionPosition;
    if (!FindHeader(data, size, at))
    {
      context->correctionPosition = size;
      return ECorrection::NoHeader;
    }
    const StreamBlockHeader header = LoadStreamHeader(data + at);
    const size_t length = size_t(header.blockSize) + 6;
    // Past a block: where its length says, when a header or the end is
    // there (else its length was damaged, and the search goes on from it).
    const size_t after = size - at >= length && (size - (at + length) < kStreamHeaderBytes ||
                                                 IsValidStreamHeader(data + at + length))
                             ? at + length
                             : at + 1;
    if (header.flags != stream.header.flags && StreamPlace(header.flags) < StreamPlace(stream.header.flags))
    {
      context->correctionPosition = after;
      continue;
    }
    if (!IsSoundCorrectionBlock(context, at, length))
    {
      // Damaged in its place: most likely this block's, and of no use to any.
      context->correctionPosition = after;
      return ECorrection::Missing;
    }
    context->correctionPosition = at;
    if (!RepeatsHeader(header, stream))
      return ECorrection::Missing;
    if (CorrectsBlock(data + at, length, stream))
      return take(at, length);
    size_t next = at + length;
    for (int k = 0; k < kCorrectionLookahead; ++k)
    {
      size_t candidate = next;
      if (!FindHeader(data, size, candidate))
        break;
      const StreamBlockHeader ahead = LoadStreamHeader(data + candidate);
      const size_t aheadLength = size_t(ahead.blockSize) + 6;
      if (size - candidate < aheadLength)
        break;
      if (RepeatsHeader(ahead, stream) && IsSoundCorrectionBlock(context, candidate, aheadLength) &&
          CorrectsBlock(data + candidate, aheadLength, stream))
        return take(candidate, aheadLength);
      next = candidate + aheadLength;
    }
    return ECorrection::Missing;
  }
}

// After a block with samples was read: with a correction stream, a hybrid
// block's correction block. One that cannot be found costs the block its
// exactness, and counts. False when the correction stream holds no block.
bool ReadCorrectionFor(StreamCodecContext* context, StreamCodecStream& stream)
{
  if (!context->correction || !(stream.header.flags & HybridFlag) || stream.header.blockSamples == 0)
    return true;
  const ECorrection found = ReadCorrectionBlock(context, stream);
  if (found == ECorrection::Matched)
    return true;
  ++context->crcErrors;
  context->lossyBlocks = true;
  return found != ECorrection::NoHeader;
}

bool IsRefusedId(uint8_t id)
{
  return (id >= 0x01 && id <= 0x06) || id == 0x0F || (id >= 0x12 && id <= 0x1F);
}

bool ReadChannelInfo(StreamCodecContext* context, const StreamSubBlock& sub)
{
  if (sub.length < 1 || sub.length > 7)
    return false;
  if (context->channelInfoSet)
    return true;
  uint32_t channels, streams, mask = 0;
  if (sub.length >= 6)
  {
    channels = uint32_t(sub.data[0]) + 1 + (uint32_t(sub.data[2] & 0x0F) << 8);
    streams = uint32_t(sub.data[1]) + 1 + (uint32_t(sub.data[2] & 0xF0) << 4);
    mask = uint32_t(sub.data[3]) | uint32_t(sub.data[4]) << 8 | uint32_t(sub.data[5]) << 16;
    if (sub.length == 7)
      mask |= uint32_t(sub.data[6]) << 24;
    if (channels < streams)
      return false;
  }
  else
  {
    channels = sub.data[0];
    streams = 8;
    for (uint32_t i = 1; i < sub.length; ++i)
      mask |= uint32_t(sub.data[i]) << (8 * (i - 1));
  }
  if (channels == 0 || channels > 2 * streams || uint32_t(__builtin_popcount(mask)) > channels)
    return false;
  context->config.channelCount = int(channels);
  context->config.channelMask = int(mask);
  context->maxStreams = int(streams);
  context->channelInfoSet = true;
  return true;
}

// Sub-block 0x07: the shaping state a correction stream's decoder starts
// the block from.
bool ReadShapingWeights(StreamCodecStream& stream, const StreamSubBlock& sub, bool monoData)
{
  const uint32_t channels = monoData ? 1 : 2;
  if (sub.length < 4 * channels)
    return false;
  const auto value = [&](uint32_t index) {
    return Exp2Signed(int16_t(uint16_t(sub.data[2 * index] | sub.data[2 * index + 1] << 8)));
  };
  for (uint32_t c = 0; c < channels; ++c)
  {
    stream.errorFeedback[c] = value(2 * c);
    stream.shapingAcc[c] = value(2 * c + 1);
  }
  const bool deltas = sub.length >= 6 * channels;
  for (uint32_t c = 0; c < channels; ++c)
    stream.shapingDelta[c] = deltas ? value(2 * channels + c) : 0;
  return true;
}

// One sub-block of the held block (or of its correction block) into the
// stream's decoding state; false when it is refused.
bool ProcessSubBlock(StreamCodecContext* context, StreamCodecStream& stream, const StreamSubBlock& sub,
                     bool inCorrection, bool firstStream, bool& hasCorrection)
{
  const uint32_t flags = stream.header.flags;
  const bool monoData = IsMonoData(flags);
  switch (sub.id)
  {
  case IdShapingWeights:
    return ReadShapingWeights(stream, sub, monoData);
  case IdFloatInfo:
    if (sub.length != 4)
      return false;
    stream.floatInfo = StreamFloatInfo{sub.data[0], sub.data[1], sub.data[2], sub.data[3]};
    return true;
  case IdInt32Info:
    if (sub.length != 4 || sub.data[0] + sub.data[1] + sub.data[2] + sub.data[3] > 32)
      return false;
    stream.int32Info = StreamInt32Info{sub.data[0], sub.data[1], sub.data[2], sub.data[3]};
    return true;
  case IdMainBitstream:
    stream.mainBits.Open(sub.data, sub.length);
    return true;
  case IdCorrectionBitstream:
    hasCorrection = true;
    if (inCorrection)
      stream.correctionBits.Open(sub.data, sub.length);
    return true;
  case IdExtensionBitstream:
    stream.extensionBits.Open(sub.data, sub.length);
    stream.extensionInCorrection = inCorrection;
    return true;
  case IdChannelInfo:
    return ReadChannelInfo(context, sub);
  case IdDsdBlock:
    SetStreamError(context, "not configured to handle DSD WavPack files!");
    return false;
  case IdDecorrelation:
    return ReadStreamDecorrelation(stream.passes, monoData, (flags & CrossDecorr) != 0, sub.data, sub.length);
  case IdEntropy:
    return ReadStreamEntropy(stream.entropy, StreamWordsBlock{flags, 0}, sub.data, sub.length);
  case IdConfigBlock:
    if (sub.length < 3)
      return false;
    {
      context->config.configFlags = (context->config.configFlags & 0xFF) | int(sub.data[0]) << 8 |
                                    int(sub.data[1]) << 16 | int(uint32_t(sub.data[2]) << 24);
      uint32_t next = 3;
      if (sub.length > next && (context->config.configFlags & ConfigExtraMode))
        context->config.xmode = sub.data[next++];
      if (sub.length > next)
        context->config.qmode = sub.data[next];
    }
    return true;
  case IdSampleRate:
    if (sub.length != 3 && sub.length != 4)
      return false;
    {
      uint32_t rate = uint32_t(sub.data[0]) | uint32_t(sub.data[1]) << 8 | uint32_t(sub.data[2]) << 16;
      if (sub.length == 4)
        rate |= uint32_t(sub.data[3] & 0x7F) << 24;
      context->config.sampleRate = int(rate);
      context->sampleRateSet = true;
    }
    return true;
  case IdNewConfigBlock:
    // File format, quantisation mode, then optionally the layout, its
    // channel count and a channel order no longer than that count. Only
    // checked: this system has no use for the layout.
    if (sub.length >= 2)
      context->config.qmode = sub.data[1];
    return sub.length < 4 || sub.length - 4 <= sub.data[3];
  case IdTotalSamples:
    if (sub.length != 5)
      return false;
    if (firstStream && context->streams[0].sampleIndex == 0)
    {
      uint64_t total = 0;
      for (int i = 4; i >= 0; --i)
        total = total << 8 | sub.data[i];
      context->totalSamples = total == 0xFFFFFFFFFFull ? -1 : int64_t(total);
    }
    return true;
  case IdSampleCrc:
  case IdExtensionCrc:
    if (sub.length != 2 && sub.length != 4)
      return false;
    {
      const uint32_t value = sub.length == 4 ? LoadU32(sub.data) : uint32_t(sub.data[0] | sub.data[1] << 8);
      const uint8_t length = uint8_t(sub.length);
      // A correction block's output CRC is of the exact samples; its own
      // sample CRC would repeat the main block's.
      if (inCorrection)
      {
        if (sub.id == IdExtensionCrc)
          stream.storedCorrectionCrc = value, stream.storedCorrectionCrcLength = length;
      }
      else if (sub.id == IdSampleCrc)
        stream.storedCrc = value, stream.storedCrcLength = length;
      else
        stream.storedExtensionCrc = value, stream.storedExtensionCrcLength = length;
    }
    return true;
  default:
    return !IsRefusedId(sub.id);
  }
}

// Reads a block's sub-blocks, and then its correction block's, into the
// stream's decoding state; false when one is refused (the stream is then
// muted).
bool ProcessMetadata(StreamCodecContext* context, StreamCodecStream& stream, bool firstStream)
{
  const uint32_t flags = stream.header.flags;
  std::memset(&stream.passes, 0, sizeof stream.passes);
  InitStreamEntropy(stream.entropy, StreamWordsBlock{flags, 0});
  stream.floatInfo = StreamFloatInfo{};
  stream.int32Info = StreamInt32Info{};
  stream.mainBits = StreamBitReader{};
  stream.extensionBits = StreamBitReader{};
  stream.correctionBits = StreamBitReader{};
  stream.extensionInCorrection = false;
  std::memset(stream.errorFeedback, 0, sizeof stream.errorFeedback);
  std::memset(stream.shapingAcc, 0, sizeof stream.shapingAcc);
  std::memset(stream.shapingDelta, 0, sizeof stream.shapingDelta);
  stream.storedCrcLength = stream.storedExtensionCrcLength = stream.storedCorrectionCrcLength = 0;
  stream.muted = stream.damaged;
  if (stream.damaged)
    return true;  // nothing in it is trusted; counted when it was read
  if ((flags & MonoFlag) && (flags & FalseStereo))
  {
    stream.muted = true;
    return false;
  }
  if (flags & DsdFlag)
  {
    SetStreamError(context, "not configured to handle DSD WavPack files!");
    stream.muted = true;
    return false;
  }
  const int bytes = int(flags & BytesStoredMask) + 1;
  if (!(flags & FloatData) && StreamShift(flags) >= bytes * 8)
  {
    stream.muted = true;
    return false;
  }
  bool hasCorrection = false;
  for (const bool inCorrection : {false, true})
  {
    const uint8_t* block = inCorrection ? stream.correctionData : stream.blockData;
    if (!block)
      continue;
    StreamSubBlockWalker walker{block, inCorrection ? stream.correctionLength : stream.blockLength, kStreamHeaderBytes};
    StreamSubBlock sub;
    while (walker.Next(sub) == StreamSubBlockWalker::EStep::Found)
      if (!ProcessSubBlock(context, stream, sub, inCorrection, firstStream, hasCorrection))
      {
        stream.muted = true;
        return false;
      }
  }
  if (!stream.mainBits.open)
  {
    if (hasCorrection)
      SetStreamError(context, "can't unpack correction files alone!");
    stream.muted = true;
    return false;
  }
  if (((flags & Int32Data) && stream.int32Info.sentBits && !stream.extensionBits.open) ||
      ((flags & FloatData) && (stream.floatInfo.flags & 0x2E) && !stream.extensionBits.open))
    context->lossyBlocks = true;
  return true;
}

// Adds `shift` to every float's exponent: below the smallest normal the
// value becomes a signed zero, above the largest an infinity.
void NormalizeFloats(int32_t* values, uint32_t count, int shift)
{
  if (shift == 0)
    return;
  for (uint32_t i = 0; i < count; ++i)
  {
    const uint32_t v = uint32_t(values[i]);
    const int exponent = int((v >> 23) & 0xFF);
    if (exponent == 0 || exponent == 255)
      continue;  // zeros, denormals and exceptions stay
    const int moved = exponent + shift;
    const uint32_t sign = v & 0x80000000u;
    if (moved <= 0)
      values[i] = int32_t(sign);
    else if (moved >= 255)
      values[i] = int32_t(sign | 0x7F800000u);
    else
      values[i] = int32_t((v & 0x807FFFFFu) | uint32_t(moved) << 23);
  }
}

inline bool CrcMatches(uint32_t computed, uint32_t stored, uint8_t length)
{
  return length == 4 ? computed == stored : uint16_t(computed ^ (computed >> 16)) == uint16_t(stored);
}

bool EnsureCapacity(int32_t*& buffer, uint32_t& capacity, uint32_t needed)
{
  if (capacity >= needed)
    return true;
  std::free(buffer);
  buffer = static_cast<int32_t*>(std::malloc(size_t(needed) * sizeof(int32_t)));
  capacity = buffer ? needed : 0;
  return buffer != nullptr;
}

void UndoJointStereo(int32_t* out, uint32_t count)
{
  for (uint32_t i = 0; i < count; ++i)
  {
    out[2 * i + 1] = int32_t(uint32_t(out[2 * i + 1]) - uint32_t(out[2 * i] >> 1));
    out[2 * i] = int32_t(uint32_t(out[2 * i]) + uint32_t(out[2 * i + 1]));
  }
}

bool WithinLimit(const int32_t* out, uint32_t values, int64_t limit)
{
  for (uint32_t i = 0; i < values; ++i)
  {
    const int64_t v = out[i];
    if (v > limit || -v > limit)
      return false;
  }
  return true;
}

// The coded values back to the block's input: the encoder added the shaped
// error of the samples before to each, and that error is known here once
// both the exact value and what the main bitstream alone gives are.
void UndoShaping(StreamCodecStream& stream, int32_t* exact, const int32_t* lossy, uint32_t count, bool monoData)
{
  const bool newShaping = (stream.header.flags & NewShaping) != 0;
  const uint32_t channels = monoData ? 1 : 2;
  for (uint32_t i = 0; i < count; ++i)
    for (uint32_t c = 0; c < channels; ++c)
    {
      // In wrapping arithmetic: the state comes from the correction block,
      // and a damaged one may hold anything (its output CRC then fails).
      const size_t at = size_t(i) * channels + c;
      stream.shapingAcc[c] = int32_t(uint32_t(stream.shapingAcc[c]) + uint32_t(stream.shapingDelta[c]));
      const int32_t weight = stream.shapingAcc[c] >> 16;
      int32_t& feedback = stream.errorFeedback[c];
      int32_t shaped = int32_t(0u - uint32_t(ApplyStreamWeight(weight, feedback)));
      const int32_t coded = exact[at];
      uint32_t fedBack;
      if (newShaping && weight < 0 && shaped)
      {
        if (shaped == feedback)
          shaped += shaped < 0 ? 1 : -1;
        exact[at] = int32_t(uint32_t(coded) - uint32_t(shaped));
        fedBack = 0u - uint32_t(exact[at]);
      }
      else
      {
        exact[at] = int32_t(uint32_t(coded) - uint32_t(shaped));
        fedBack = 0u - uint32_t(coded);
      }
      feedback = int32_t(fedBack + uint32_t(lossy[at]));
    }
}

// The block's integers after decorrelation into its output samples: floats
// rebuilt, or shifts and reductions undone; checked against the stored CRC
// of the output when there is one. False when that check fails.
bool FixUpSamples(const StreamCodecStream& stream, int32_t* out, uint32_t values, StreamBitReader* extension,
                  bool lossy, uint32_t storedCrc, uint8_t storedCrcLength)
{
  const uint32_t flags = stream.header.flags;
  if (flags & FloatData)
  {
    StreamIntegersToFloats(out, values, stream.floatInfo, extension, lossy);
    return !storedCrcLength || CrcMatches(StreamFloatCrc(out, values), storedCrc, storedCrcLength);
  }
  const int shift = StreamShift(flags);
  if (lossy)
  {
    // Clipped to the bytes per sample with the shifts: a range checked
    // before them lets an overshoot through wherever the block's values
    // shared their low bits.
    RestoreClippedStreamIntegers(out, values, stream.int32Info, extension, shift,
                                 8 * (int(flags & BytesStoredMask) + 1));
    return !storedCrcLength || CrcMatches(StreamIntegerCrc(out, values), storedCrc, storedCrcLength);
  }
  RestoreStreamIntegers(out, values, stream.int32Info, extension);
  if (shift)
    for (uint32_t i = 0; i < values; ++i)
      out[i] = int32_t(uint32_t(out[i]) << shift);
  // Over the final samples, so that a damaged shift is caught too.
  return !storedCrcLength || CrcMatches(StreamIntegerCrc(out, values), storedCrc, storedCrcLength);
}

// The exact output of a hybrid block from its coded values with their
// corrections (`exact`, after joint stereo is undone) and its hybrid decode
// (`lossy`, likewise). False when they do not restore what the correction
// block says the output is, when it says so (a correction block of the
// bare form, without that CRC, was matched to the block by its header
// alone), or run past the block's range.
bool CorrectBlock(StreamCodecStream& stream, int32_t* exact, const int32_t* lossy, uint32_t count)
{
  const uint32_t flags = stream.header.flags;
  const bool monoData = IsMonoData(flags);
  const uint32_t values = monoData ? count : 2 * count;
  if (stream.correctionBits.error)
    return false;
  if (flags & HybridShape)
    UndoShaping(stream, exact, lossy, count, monoData);
  if (!WithinLimit(exact, values, (int64_t(1) << StreamMagnitude(flags)) + 2))
    return false;
  StreamBitReader* extension = stream.extensionBits.open ? &stream.extensionBits : nullptr;
  return FixUpSamples(stream, exact, values, extension, false, stream.storedCorrectionCrc,
                      stream.storedCorrectionCrcLength) &&
         !(extension && extension->error);
}

// Decodes the held block of a stream into stream.decoded (1 or 2 channels,
// false stereo expanded); false when it came out as silence from damage.
bool DecodeBlock(StreamCodecContext* context, StreamCodecStream& stream)
{
  const uint32_t flags = stream.header.flags;
  const uint32_t count = stream.header.blockSamples;
  const bool monoData = IsMonoData(flags);
  const uint32_t values = monoData ? count : 2 * count;
  const uint32_t needed = 2 * count;
  stream.unpacked = true;
  if (count == 0)
    return !stream.muted;  // a block dropped as invalid: nothing to unpack, counted when read
  if (!EnsureCapacity(stream.decoded, stream.decodedCapacity, needed))
    return false;
  int32_t* out = stream.decoded;
  std::memset(out, 0, needed * sizeof(int32_t));
  if (stream.muted)
    return true;  // refused when it was read, and counted then
  const StreamWordsBlock words{flags, 0};
  const bool hybrid = (flags & HybridFlag) != 0;
  // With its correction block a hybrid block's words come with their
  // corrections (without a correction bitstream, every word was exact).
  bool correcting = hybrid && stream.correctionData;
  if (correcting && !EnsureCapacity(stream.corrected, stream.correctedCapacity, needed))
  {
    correcting = false;
    ++context->crcErrors;
    context->lossyBlocks = true;
  }
  int32_t* exact = correcting ? stream.corrected : nullptr;
  StreamBitReader* correctionBits = correcting && stream.correctionBits.open ? &stream.correctionBits : nullptr;
  uint32_t got;
  if (!hybrid)
    got = GetStreamWordsLossless(stream.entropy, words, stream.mainBits, out, count);
  else
  {
    got = 0;
    for (; got < count; ++got)
    {
      UpdateStreamErrorLimit(stream.entropy, words);
      const uint32_t at = monoData ? got : 2 * got;
      out[at] = GetStreamWord(stream.entropy, words, stream.mainBits, 0, correctionBits, exact ? &exact[at] : nullptr);
      if (!monoData)
        out[at + 1] =
            GetStreamWord(stream.entropy, words, stream.mainBits, 1, correctionBits, exact ? &exact[at + 1] : nullptr);
      if (stream.entropy.ended)
        break;
    }
  }
  auto mute = [&]() {
    std::memset(out, 0, needed * sizeof(int32_t));
    stream.muted = true;
    return false;
  };
  if (got < count || stream.mainBits.error)
    return mute();
  for (int k = stream.passes.count - 1; k >= 0; --k)
    if (monoData)
      RecorrelateMono(stream.passes.passes[k], out, count);
    else
      RecorrelateStereo(stream.passes.passes[k], out, count);
  // The passes predicted each value from the same history for the exact and
  // the hybrid decode, so the two differ as their residuals do.
  if (exact)
    for (uint32_t i = 0; i < values; ++i)
      exact[i] = int32_t(uint32_t(out[i]) + uint32_t(exact[i]));
  if (!monoData && (flags & JointStereo))
  {
    UndoJointStereo(out, count);
    if (exact)
      UndoJointStereo(exact, count);
  }
  // The main block's own checks: what fails them is damage to the block,
  // whatever its correction says.
  uint32_t crc = 0xFFFFFFFF;
  for (uint32_t i = 0; i < count; ++i)
    crc = monoData ? crc * 3 + uint32_t(out[i]) : crc * 9 + uint32_t(out[2 * i]) * 3 + uint32_t(out[2 * i + 1]);
  int64_t limit = (int64_t(1) << StreamMagnitude(flags)) + 2;
  if (hybrid)
    limit = 2 * limit + 128;
  if (!WithinLimit(out, values, limit))
    return mute();
  if (stream.storedCrcLength && !CrcMatches(crc, stream.storedCrc, stream.storedCrcLength))
    return mute();

  bool corrected = false;
  if (exact)
  {
    corrected = CorrectBlock(stream, exact, out, count);
    if (corrected)
      std::memcpy(out, exact, values * sizeof(int32_t));
    else
    {
      // A correction block that does not restore the output it promises
      // (damaged, or of another stream) is not used: the block plays as its
      // hybrid decode, counted, and the stream is no longer lossless.
      ++context->crcErrors;
      context->lossyBlocks = true;
    }
  }
  if (!corrected)
  {
    // The extension bits of a hybrid block belong to its exact integers.
    StreamBitReader* extension =
        stream.extensionBits.open && !stream.extensionInCorrection ? &stream.extensionBits : nullptr;
    if (!FixUpSamples(stream, out, values, extension, hybrid, stream.storedExtensionCrc,
                      stream.storedExtensionCrcLength) ||
        (extension && extension->error))
      return mute();
  }
  if ((flags & FloatData) && (context->openFlags & OpenNormalize))
    NormalizeFloats(out, values, 127 - stream.floatInfo.normExponent + context->normalizeOffset);
  if (flags & FalseStereo)
    for (uint32_t i = count; i-- > 0;)
      out[2 * i] = out[2 * i + 1] = out[i];
  return true;
}

// After the first stream's block with samples was read: a frame must start
// with its initial block, which carries the layout of all its channels, and
// that block must be sound. Otherwise the channels cannot be placed, so the
// frame plays as silence;
// it counts as one damaged block unless the lost block was counted when it
// was read (`errorsBefore`, the count before the frame's blocks were read).
void CheckFrameStart(StreamCodecContext* context, uint32_t errorsBefore)
{
  const StreamCodecStream& first = context->streams[0];
  context->frameLayoutLost = !(first.header.flags & InitialBlock) || first.damaged;
  if (context->frameLayoutLost && context->crcErrors == errorsBefore)
    ++context->crcErrors;
}

int StreamOutputChannels(const StreamCodecStream& stream) { return (stream.header.flags & MonoFlag) ? 1 : 2; }

// Reads and prepares the blocks of the next frame after the first stream's.
void ReadFollowingStreams(StreamCodecContext* context)
{
  int channels = StreamOutputChannels(context->streams[0]);
  for (int s = 1; s < context->streamCount; ++s)
    context->streams[s].held = false;
  StreamCodecStream* previous = &context->streams[0];
  for (int s = 1; !(previous->header.flags & FinalBlock) && s < context->maxStreams &&
                  channels < context->config.channelCount && s < kStreamMaxStreams;
       ++s)
  {
    if (s >= context->streamCount)
    {
      auto* grown = static_cast<StreamCodecStream*>(
          std::realloc(context->streams, size_t(s + 1) * sizeof(StreamCodecStream)));
      if (!grown)
        return;
      context->streams = grown;
      std::memset(&context->streams[s], 0, sizeof(StreamCodecStream));
      context->streamCount = s + 1;
    }
    StreamCodecStream& stream = context->streams[s];
    const uint32_t errorsBefore = context->crcErrors;
    if (ReadBlock(context, stream) != ERead::Ok)
      return;
    // A block that failed a check has a header that cannot be trusted
    // either: whether it holds one channel or two, and so where the channels
    // of the blocks after it go, is not known.
    if (context->crcErrors != errorsBefore)
      context->frameLayoutLost = true;
    stream.blockStart = context->streams[0].blockStart;
    ReadCorrectionFor(context, stream);
    if (!ProcessMetadata(context, stream, false) || stream.header.blockSamples != context->streams[0].header.blockSamples)
    {
      stream.muted = true;
      ++context->crcErrors;
    }
    channels += StreamOutputChannels(stream);
    previous = &stream;
  }
}

// The first stream's next block with samples; false at the end of the data.
bool NextFrame(StreamCodecContext* context)
{
  StreamCodecStream& first = context->streams[0];
  const uint32_t errorsBefore = context->crcErrors;
  for (;;)
  {
    const ERead read = ReadBlock(context, first);
    if (read == ERead::Short)
    {
      SetStreamError(context, "can't read all of last block!");
      return false;
    }
    if (read == ERead::NoHeader)
      return false;
    if (first.header.blockSamples == 0)
      continue;
    first.blockStart = first.sampleIndex;
    CheckFrameStart(context, errorsBefore);
    ReadCorrectionFor(context, first);
    if (!ProcessMetadata(context, first, true))
    {
      first.muted = true;
      ++context->crcErrors;
    }
    ReadFollowingStreams(context);
    return true;
  }
}

} // namespace

StreamCodecContext* OpenStreamDecoder(const void* data, size_t size, const void* correction, size_t correctionSize,
                                      int /*version*/, char* errorText, int openFlags, int normalizeOffset)
{
  auto fail = [errorText](StreamCodecContext* context, const char* text) -> StreamCodecContext* {
    if (errorText)
    {
      std::strncpy(errorText, context && context->errorText[0] ? context->errorText : text, kStreamErrorTextSize - 1);
      errorText[kStreamErrorTextSize - 1] = 0;
    }
    CloseStreamCodec(context);
    return nullptr;
  };
  auto* context = static_cast<StreamCodecContext*>(std::calloc(1, sizeof(StreamCodecContext)));
  if (!context)
    return fail(nullptr, "can't allocate memory");
  context->streams = static_cast<StreamCodecStream*>(std::calloc(1, sizeof(StreamCodecStream)));
  if (!context->streams)
    return fail(context, "can't allocate memory");
  context->streamCount = 1;
  context->totalSamples = -1;
  context->maxStreams = 8;
  context->openFlags = openFlags | OpenNoChecksum;
  context->normalizeOffset = normalizeOffset;
  context->data = static_cast<const uint8_t*>(data);
  context->dataSize = data ? size : 0;
  context->correctionData = static_cast<const uint8_t*>(correction);
  context->correctionSize = correction ? correctionSize : 0;

  StreamCodecStream& first = context->streams[0];
  for (int empty = 0;;)
  {
    const ERead read = ReadBlock(context, first);
    if (read == ERead::NoHeader)
      return fail(context, kNotCompatible);
    if (read == ERead::Short)
      return fail(context, "can't read all of WavPack file!");
    if (first.header.blockSamples == 0)
    {
      if (++empty > kMaxEmptyBlocks)
        return fail(context, kNotCompatible);
      continue;
    }
    break;
  }
  if (first.header.flags & DsdFlag)
    return fail(context, "not configured to handle DSD WavPack files!");
  first.blockStart = 0;
  CheckFrameStart(context, 0);
  // A correction stream is used from a first block it can correct on.
  if (context->correctionSize && (first.header.flags & HybridFlag))
  {
    context->correction = true;
    if (!ReadCorrectionFor(context, first))
      return fail(context, "not compatible with this version of correction file!");
  }
  if (!ProcessMetadata(context, first, true))
    return fail(context, kNotCompatible);
  const uint32_t flags = first.header.flags;
  context->config.configFlags = (context->config.configFlags & ~0xFF) | int(flags & 0xFF);
  if (!context->channelInfoSet)
  {
    // A false-stereo block still decodes to two channels.
    const bool mono = (flags & MonoFlag) != 0;
    context->config.channelCount = mono ? 1 : 2;
    context->config.channelMask = mono ? 4 : 3;
  }
  if ((openFlags & OpenTwoChannelMax) && !(flags & FinalBlock))
    context->reducedChannels = (flags & MonoFlag) ? 1 : 2;
  context->config.bytesPerSample = int(flags & BytesStoredMask) + 1;
  context->config.floatNormExp = (flags & FloatData) ? first.floatInfo.normExponent : 0;
  context->config.bitsPerSample = context->config.bytesPerSample * 8 - StreamShift(flags);
  if (!context->sampleRateSet)
  {
    const uint32_t index = (flags & RateMask) >> kRateLsb;
    context->config.sampleRate = index < kStreamRateTableSize ? kStreamSampleRates[index] : 44100;
  }
  ReadFollowingStreams(context);
  return context;
}

int GetStreamMode(const StreamCodecContext* context)
{
  if (!context)
    return 0;
  const int flags = context->config.configFlags;
  int mode = 0;
  if (context->correction)
    mode |= ModeCorrection;
  if (((!(flags & ConfigHybridFlag) && !(flags & ConfigLossyMode)) || context->correction) && !context->lossyBlocks)
    mode |= ModeLossless;
  if (flags & ConfigHybridFlag)
    mode |= ModeHybrid;
  if (flags & ConfigFloatData)
    mode |= ModeFloat;
  if (flags & (ConfigHighFlag | ConfigVeryHighFlag))
    mode |= ModeHigh;
  if (flags & ConfigFastFlag)
    mode |= ModeFast;
  if (flags & ConfigExtraMode)
    mode |= ModeExtra | ((context->config.xmode & 7) << 12);
  if (flags & 0x40000)
    mode |= 0x200;
  if (flags & ConfigVeryHighFlag)
    mode |= ModeVeryHigh;
  if (flags & 0x8000000)
    mode |= 0x800;
  if ((flags & ConfigHybridFlag) && (flags & ConfigDynamicShaping))
    mode |= 0x8000;
  return mode | ((context->config.qmode & 0xFF) << 16);
}

int GetStreamChannelCount(const StreamCodecContext* context)
{
  if (!context)
    return 2;
  return context->reducedChannels ? context->reducedChannels : context->config.channelCount;
}

int GetStreamSampleRate(const StreamCodecContext* context) { return context ? context->config.sampleRate : 44100; }

uint32_t GetStreamBlockSamples(const StreamCodecContext* context)
{
  if (!context || !context->streams[0].held)
    return 0xFFFFFFFF;
  return context->streams[0].header.blockSamples;
}

uint32_t GetStreamCrcErrors(const StreamCodecContext* context) { return context ? context->crcErrors : 0; }

uint32_t UnpackStreamSamples(StreamCodecContext* context, int32_t* buffer, uint32_t frameCount)
{
  const int channels = GetStreamChannelCount(context);
  std::memset(buffer, 0, size_t(frameCount) * size_t(channels) * sizeof(int32_t));
  uint32_t done = 0;
  while (done < frameCount)
  {
    const StreamCodecStream& current = context->streams[0];
    if (!current.held || current.header.blockSamples == 0 ||
        current.sampleIndex >= current.blockStart + current.header.blockSamples)
      if (!NextFrame(context))
        break;
    StreamCodecStream& first = context->streams[0];  // NextFrame may move the streams
    const uint64_t end = first.blockStart + first.header.blockSamples;
    uint32_t take = uint32_t(end - first.sampleIndex);
    take = take > frameCount - done ? frameCount - done : take;
    const uint32_t offset = uint32_t(first.sampleIndex - first.blockStart);
    int channel = 0;
    bool damaged = false;
    for (int s = 0; s < context->streamCount && channel < channels; ++s)
    {
      StreamCodecStream& stream = context->streams[s];
      if (!stream.held || (s > 0 && stream.blockStart != first.blockStart))
        break;
      if (!stream.unpacked && !DecodeBlock(context, stream))
        damaged = true;
      const int n = StreamOutputChannels(stream);
      if (n == 2 && channels == 1)
      {
        damaged = true;  // a two-channel block for one-channel output plays as silence
        break;
      }
      const int copy = channel + n > channels ? channels - channel : n;
      if (stream.header.blockSamples >= offset + take)
        for (uint32_t f = 0; f < take; ++f)
          for (int c = 0; c < copy; ++c)
            buffer[size_t(done + f) * size_t(channels) + size_t(channel + c)] =
                stream.decoded[size_t(offset + f) * size_t(n) + size_t(c)];
      channel += n;
      if (stream.header.flags & FinalBlock)
        break;
    }
    if (damaged && offset == 0)
      ++context->crcErrors;
    if (channel < channels || context->frameLayoutLost)
    {
      // The frame's blocks did not fill its channels, or its start was lost
      // (counted when its blocks were read): none of it plays.
      std::memset(buffer + size_t(done) * size_t(channels), 0, size_t(take) * size_t(channels) * sizeof(int32_t));
      if (offset == 0 && !context->frameLayoutLost)
        ++context->crcErrors;
    }
    for (int s = 0; s < context->streamCount; ++s)
      context->streams[s].sampleIndex = first.sampleIndex + take;
    done += take;
    if (context->totalSamples >= 0 && first.sampleIndex >= uint64_t(context->totalSamples))
      break;
  }
  return done;
}

} // namespace Korva::Audio::DSP

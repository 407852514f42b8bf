#include <Korva/Audio/IO/StreamCodec/StreamDecoder.h>

#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cstdlib>
#include <cstring>

namespace Korva::Audio::DSP {

namespace {

constexpr int kMaxEmptyBlocks = 17;
const char* const kNotCompatible = "not compatible with this version of WavPack file!";

inline uint32_t LoadU32(const uint8_t* p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

enum class ERead : uint8_t { Ok, NoHeader, Short };

// The next header at or after the read position, skipping at most
// kStreamMaxHeaderSkip bytes.
bool FindHeader(StreamCodecContext* context)
{
  const size_t start = context->dataPosition;
  size_t at = start;
  while (at - start <= kStreamMaxHeaderSkip)
  {
    if (context->dataSize - at < kStreamHeaderBytes)
      return false;
    if (IsValidStreamHeader(context->data + at))
    {
      context->dataPosition = at;
      return true;
    }
    const void* next = std::memchr(context->data + at + 1, 'w', context->dataSize - at - 1);
    if (!next)
      return false;
    at = size_t(static_cast<const uint8_t*>(next) - context->data);
  }
  return false;
}

ERead ReadBlock(StreamCodecContext* context, StreamCodecStream& stream)
{
  stream.held = stream.unpacked = stream.damaged = false;
  if (!FindHeader(context))
    return ERead::NoHeader;
  const uint8_t* bytes = context->data + context->dataPosition;
  stream.header = LoadStreamHeader(bytes);
  const size_t length = size_t(stream.header.blockSize) + 6;
  if (context->dataSize - context->dataPosition < length)
    return ERead::Short;
  context->dataPosition += length;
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
  return ERead::Ok;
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

// Reads a block's sub-blocks into the stream's decoding state; false when
// one is refused (the stream is then muted).
bool ProcessMetadata(StreamCodecContext* context, StreamCodecStream& stream, bool firstStream)
{
  const uint32_t flags = stream.header.flags;
  std::memset(&stream.passes, 0, sizeof stream.passes);
  InitStreamEntropy(stream.entropy, StreamWordsBlock{flags, 0});
  stream.floatInfo = StreamFloatInfo{};
  stream.int32Info = StreamInt32Info{};
  stream.mainBits = StreamBitReader{};
  stream.extensionBits = StreamBitReader{};
  stream.storedCrcLength = stream.storedExtensionCrcLength = 0;
  stream.muted = stream.damaged;
  if (stream.damaged)
    return true;  // nothing in it is trusted; counted when it was read
  const bool monoData = IsMonoData(flags);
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
  StreamSubBlockWalker walker{stream.blockData, stream.blockLength, kStreamHeaderBytes};
  StreamSubBlock sub;
  while (walker.Next(sub) == StreamSubBlockWalker::EStep::Found)
  {
    bool accepted = true;
    switch (sub.id)
    {
    case IdShapingWeights:
      accepted = sub.length >= (monoData ? 4u : 8u);
      break;
    case IdFloatInfo:
      accepted = sub.length == 4;
      if (accepted)
        stream.floatInfo = StreamFloatInfo{sub.data[0], sub.data[1], sub.data[2], sub.data[3]};
      break;
    case IdInt32Info:
      accepted = sub.length == 4 && sub.data[0] + sub.data[1] + sub.data[2] + sub.data[3] <= 32;
      if (accepted)
        stream.int32Info = StreamInt32Info{sub.data[0], sub.data[1], sub.data[2], sub.data[3]};
      break;
    case IdMainBitstream:
      stream.mainBits.Open(sub.data, sub.length);
      break;
    case IdCorrectionBitstream:
      hasCorrection = true;
      break;
    case IdExtensionBitstream:
      stream.extensionBits.Open(sub.data, sub.length);
      break;
    case IdChannelInfo:
      accepted = ReadChannelInfo(context, sub);
      break;
    case IdDsdBlock:
      SetStreamError(context, "not configured to handle DSD WavPack files!");
      accepted = false;
      break;
    case IdDecorrelation:
      accepted = ReadStreamDecorrelation(stream.passes, monoData, (flags & CrossDecorr) != 0, sub.data, sub.length);
      break;
    case IdEntropy:
      accepted = ReadStreamEntropy(stream.entropy, StreamWordsBlock{flags, 0}, sub.data, sub.length);
      break;
    case IdConfigBlock:
      accepted = sub.length >= 3;
      if (accepted)
      {
        context->config.configFlags = (context->config.configFlags & 0xFF) | int(sub.data[0]) << 8 |
                                      int(sub.data[1]) << 16 | int(uint32_t(sub.data[2]) << 24);
        uint32_t next = 3;
        if (sub.length > next && (context->config.configFlags & ConfigExtraMode))
          context->config.xmode = sub.data[next++];
        if (sub.length > next)
          context->config.qmode = sub.data[next];
      }
      break;
    case IdSampleRate:
      accepted = sub.length == 3 || sub.length == 4;
      if (accepted)
      {
        uint32_t rate = uint32_t(sub.data[0]) | uint32_t(sub.data[1]) << 8 | uint32_t(sub.data[2]) << 16;
        if (sub.length == 4)
          rate |= uint32_t(sub.data[3] & 0x7F) << 24;
        context->config.sampleRate = int(rate);
        context->sampleRateSet = true;
      }
      break;
    case IdNewConfigBlock:
      // File format, quantisation mode, then optionally the layout, its
      // channel count and a channel order no longer than that count. Only
      // checked: this system has no use for the layout.
      if (sub.length >= 2)
        context->config.qmode = sub.data[1];
      accepted = sub.length < 4 || sub.length - 4 <= sub.data[3];
      break;
    case IdTotalSamples:
      accepted = sub.length == 5;
      if (accepted && firstStream && context->streams[0].sampleIndex == 0)
      {
        uint64_t total = 0;
        for (int i = 4; i >= 0; --i)
          total = total << 8 | sub.data[i];
        context->totalSamples = total == 0xFFFFFFFFFFull ? -1 : int64_t(total);
      }
      break;
    case IdSampleCrc:
    case IdExtensionCrc:
      accepted = sub.length == 2 || sub.length == 4;
      if (accepted)
      {
        const uint32_t value = sub.length == 4 ? LoadU32(sub.data) : uint32_t(sub.data[0] | sub.data[1] << 8);
        if (sub.id == IdSampleCrc)
          stream.storedCrc = value, stream.storedCrcLength = uint8_t(sub.length);
        else
          stream.storedExtensionCrc = value, stream.storedExtensionCrcLength = uint8_t(sub.length);
      }
      break;
    default:
      accepted = !IsRefusedId(sub.id);
      break;
    }
    if (!accepted)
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

// Decodes the held block of a stream into stream.decoded (1 or 2 channels,
// false stereo expanded); false when it came out as silence from damage.
bool DecodeBlock(const StreamCodecContext* context, StreamCodecStream& stream)
{
  const uint32_t flags = stream.header.flags;
  const uint32_t count = stream.header.blockSamples;
  const bool monoData = IsMonoData(flags);
  const uint32_t values = monoData ? count : 2 * count;
  const uint32_t needed = 2 * count;
  stream.unpacked = true;
  if (count == 0)
    return !stream.muted;  // a block dropped as invalid: nothing to unpack, counted when read
  if (stream.decodedCapacity < needed)
  {
    std::free(stream.decoded);
    stream.decoded = static_cast<int32_t*>(std::malloc(size_t(needed) * sizeof(int32_t)));
    stream.decodedCapacity = stream.decoded ? needed : 0;
    if (!stream.decoded)
      return false;
  }
  int32_t* out = stream.decoded;
  std::memset(out, 0, needed * sizeof(int32_t));
  if (stream.muted)
    return true;  // refused when it was read, and counted then
  const StreamWordsBlock words{flags, 0};
  const bool hybrid = (flags & HybridFlag) != 0;
  uint32_t got;
  if (!hybrid)
    got = GetStreamWordsLossless(stream.entropy, words, stream.mainBits, out, count);
  else
  {
    got = 0;
    for (; got < count; ++got)
    {
      UpdateStreamErrorLimit(stream.entropy, words);
      out[monoData ? got : 2 * got] = GetStreamWord(stream.entropy, words, stream.mainBits, 0);
      if (!monoData)
        out[2 * got + 1] = GetStreamWord(stream.entropy, words, stream.mainBits, 1);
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
  if (!monoData && (flags & JointStereo))
    for (uint32_t i = 0; i < count; ++i)
    {
      out[2 * i + 1] = int32_t(uint32_t(out[2 * i + 1]) - uint32_t(out[2 * i] >> 1));
      out[2 * i] = int32_t(uint32_t(out[2 * i]) + uint32_t(out[2 * i + 1]));
    }
  uint32_t crc = 0xFFFFFFFF;
  int64_t limit = (int64_t(1) << StreamMagnitude(flags)) + 2;
  if (hybrid)
    limit = 2 * limit + 128;
  for (uint32_t i = 0; i < count; ++i)
    crc = monoData ? crc * 3 + uint32_t(out[i]) : crc * 9 + uint32_t(out[2 * i]) * 3 + uint32_t(out[2 * i + 1]);
  for (uint32_t i = 0; i < values; ++i)
  {
    const int64_t v = out[i];
    if (v > limit || -v > limit)
      return mute();
  }
  if (stream.storedCrcLength && !CrcMatches(crc, stream.storedCrc, stream.storedCrcLength))
    return mute();

  StreamBitReader* extension = stream.extensionBits.open ? &stream.extensionBits : nullptr;
  if (flags & FloatData)
  {
    StreamIntegersToFloats(out, values, stream.floatInfo, extension, hybrid);
    if (stream.storedExtensionCrcLength &&
        !CrcMatches(StreamFloatCrc(out, values), stream.storedExtensionCrc, stream.storedExtensionCrcLength))
      return mute();
  }
  else
  {
    const int shift = StreamShift(flags);
    const int bits = int(flags & BytesStoredMask) * 8 + 8 - shift;
    if (hybrid && bits < 32)
    {
      const int32_t high = int32_t((int64_t(1) << (bits - 1)) - 1), low = -high - 1;
      for (uint32_t i = 0; i < values; ++i)
        out[i] = out[i] > high ? high : (out[i] < low ? low : out[i]);
    }
    RestoreStreamIntegers(out, values, stream.int32Info, extension);
    if (shift)
      for (uint32_t i = 0; i < values; ++i)
        out[i] = int32_t(uint32_t(out[i]) << shift);
    // Over the final samples, so that a damaged shift is caught too.
    if (stream.storedExtensionCrcLength &&
        !CrcMatches(StreamIntegerCrc(out, values), stream.storedExtensionCrc, stream.storedExtensionCrcLength))
      return mute();
  }
  if (extension && extension->error)
    return mute();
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

StreamCodecContext* OpenStreamDecoder(const void* data, size_t size, const void* /*correction*/,
                                      size_t /*correctionSize*/, int /*version*/, char* errorText, int openFlags,
                                      int normalizeOffset)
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
  if ((!(flags & ConfigHybridFlag) && !(flags & ConfigLossyMode)) && !context->lossyBlocks)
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

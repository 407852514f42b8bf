#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Korva::Audio::DSP {

namespace {

// Speaker pairs (1-based mask bits) that form a stereo stream.
constexpr int kSpeakerPairs[][2] = {{1, 2},     {5, 6},     {7, 8},     {10, 11},   {13, 15},   {16, 18},
                                    {30, 31},   {33, 34},   {35, 36},   {38, 39},   {127, 128}, {138, 140},
                                    {141, 142}, {200, 201}, {202, 203}, {204, 205}, {206, 207}, {221, 222}};

bool IsSpeakerPair(int a, int b)
{
  for (const auto& pair : kSpeakerPairs)
    if ((pair[0] == a && pair[1] == b) || (pair[0] == b && pair[1] == a))
      return true;
  return false;
}

int Fail(StreamCodecContext* context, const char* text)
{
  SetStreamError(context, text);
  return 0;
}

void FreeStreamBuffers(StreamCodecStream& stream)
{
  std::free(stream.samples);
  std::free(stream.block);
  std::free(stream.work);
  std::free(stream.original);
  std::free(stream.trial);
  std::free(stream.trialPair);
  std::free(stream.trialSpare);
  std::free(stream.trialPairSpare);
  std::free(stream.best);
  std::free(stream.noisy);
  std::free(stream.shapingArray);
  std::free(stream.bitstream);
  std::free(stream.extension);
  std::free(stream.correctionBlock);
  std::free(stream.correctionBitstream);
  std::free(stream.depthBuffers);
  std::free(stream.decoded);
  std::free(stream.corrected);
}

// A block buffer of at least `size` bytes.
bool Reserve(uint8_t*& buffer, size_t& capacity, size_t size)
{
  if (capacity >= size)
    return true;
  std::free(buffer);
  buffer = static_cast<uint8_t*>(std::malloc(size));
  capacity = buffer ? size : 0;
  return buffer != nullptr;
}

bool HasStereoStream(const StreamCodecContext* context)
{
  for (int s = 0; s < context->streamCount; ++s)
    if (!(context->streams[s].header.flags & MonoFlag))
      return true;
  return false;
}

int StreamChannels(const StreamCodecStream& stream) { return (stream.header.flags & MonoFlag) ? 1 : 2; }

// Emits one block per stream for the first `count` buffered samples.
int EmitBlocks(StreamCodecContext* context, uint32_t count)
{
  const StreamCodecConfig& config = context->config;
  size_t size = size_t(count) * (HasStereoStream(context) ? 2 : 1) * size_t(config.bytesPerSample);
  const bool keepsExtension = (config.configFlags & ConfigFloatData) && !(config.configFlags & ConfigSkipExtension);
  size += keepsExtension ? size : size / 4;
  size = (size + 1024 + 1) & ~size_t(1);
  context->roomWatch = 0;
  if (size > kStreamBlockBufferLimit || (config.customBlockBytes && size > size_t(config.customBlockBytes)))
  {
    size = config.customBlockBytes && size_t(config.customBlockBytes) < kStreamBlockBufferLimit
               ? size_t(config.customBlockBytes)
               : kStreamBlockBufferLimit;
    // A single integer stream that may not fit stops coding when the room
    // runs low and leaves the rest to the next block.
    if (context->streamCount == 1 && !(config.configFlags & ConfigFloatData) && config.bitsPerSample <= 24 &&
        !(config.configFlags & ConfigExtraMode))
      context->roomWatch = HasStereoStream(context) ? 32 : 24;
  }
  for (int s = 0; s < context->streamCount; ++s)
  {
    StreamCodecStream& stream = context->streams[s];
    if (!Reserve(stream.block, stream.blockCapacity, size) ||
        (context->correction && !Reserve(stream.correctionBlock, stream.correctionCapacity, size)))
      return Fail(context, "can't allocate memory");
    stream.header.blockSamples = uint16_t(count);
    const int bytes = config.bytesPerSample;
    stream.header.flags = (stream.header.flags & ~uint32_t(MagnitudeMask)) |
                          (uint32_t(bytes * 8 - 1) << kMagnitudeLsb);
    if (!PackStreamBlock(context, stream) || stream.header.blockSamples == 0)
      return Fail(context, "output buffer overflowed!");
    // Room watching may have taken fewer samples; the other streams follow.
    count = stream.header.blockSamples;
    const int32_t length = int32_t(stream.header.blockSize) + 6;
    if (!context->blockOut(context->mainIdentifier, stream.block, length))
      return Fail(context, "can't write WavPack data, disk probably full!");
    context->bytesWritten[0] += uint64_t(length);
    if (context->correction)
    {
      const int32_t correctionLength = int32_t(LoadStreamHeader(stream.correctionBlock).blockSize) + 6;
      if (!context->blockOut(context->correctionIdentifier, stream.correctionBlock, correctionLength))
        return Fail(context, "can't write WavPack data, disk probably full!");
      context->bytesWritten[1] += uint64_t(correctionLength);
    }
  }
  for (int s = 0; s < context->streamCount; ++s)
  {
    StreamCodecStream& stream = context->streams[s];
    const size_t channels = size_t(StreamChannels(stream));
    std::memmove(stream.samples, stream.samples + count * channels,
                 (context->bufferedSamples - count) * channels * sizeof(int32_t));
  }
  context->firstBlockWritten = true;
  context->averageBlockSamples = (count + 7 * context->averageBlockSamples + 4) >> 3;
  context->bufferedSamples -= count;
  return 1;
}

} // namespace

void SetStreamError(StreamCodecContext* context, const char* text)
{
  std::strncpy(context->errorText, text, kStreamErrorTextSize - 1);
  context->errorText[kStreamErrorTextSize - 1] = 0;
}

StreamCodecContext* OpenStreamEncoder(StreamBlockOutput blockOut, void* mainIdentifier, void* correctionIdentifier)
{
  auto* context = static_cast<StreamCodecContext*>(std::calloc(1, sizeof(StreamCodecContext)));
  if (!context)
    return nullptr;
  context->blockOut = blockOut;
  context->mainIdentifier = mainIdentifier;
  context->correctionIdentifier = correctionIdentifier;
  context->totalSamples = -1;
  context->kernel = FastestStreamKernel();
  return context;
}

int SetStreamConfiguration(StreamCodecContext* context, const StreamCodecConfig* requested, int64_t totalSamples,
                           const char* channelIdentities)
{
  const StreamCodecConfig& in = *requested;
  if (in.sampleRate <= 0)
    return Fail(context, "sample rate cannot be zero or negative!");
  if (in.channelCount < 1 || in.channelCount > 8192)
    return Fail(context, "invalid channel count!");
  if (in.customBlockSamples && (in.customBlockSamples < 50 || in.customBlockSamples > 8000))
    return Fail(context, "invalid custom block samples!");
  if (in.customBlockBytes && (in.customBlockBytes < 256 || in.customBlockBytes > 16384))
    return Fail(context, "invalid custom block bytes!");
  if ((in.qmode & 0x30) && in.bytesPerSample == 1 && in.bitsPerSample == 8)
    return Fail(context, "libwavpack not configured for DSD!");
  context->config = in;
  StreamCodecConfig& config = context->config;
  if (config.configFlags & ConfigVeryHighFlag)
    config.configFlags |= ConfigHighFlag;
  uint32_t flags = StreamRateIndex(config.sampleRate) << kRateLsb;
  if (config.floatNormExp)
  {
    if (config.bytesPerSample != 4 || config.bitsPerSample != 32)
      return Fail(context, "incorrect bits/bytes configuration for float data!");
    config.configFlags |= ConfigFloatData;
    flags |= FloatData;
  }
  else
  {
    if (config.bytesPerSample < 1 || config.bytesPerSample > 4)
      return Fail(context, "invalid bytes per sample!");
    if (config.bitsPerSample < 1 || config.bitsPerSample > config.bytesPerSample * 8)
      return Fail(context, "invalid bits per sample!");
    flags |= uint32_t(config.bytesPerSample * 8 - config.bitsPerSample) << kShiftLsb;
  }
  flags |= uint32_t(config.bytesPerSample - 1);
  if (config.customBlockBytes && (config.floatNormExp || config.bitsPerSample > 24))
    return Fail(context, "block-bytes not available for > 24-bit audio!");
  int32_t bits = 0;
  if (config.configFlags & ConfigHybridFlag)
  {
    // Hybrid blocks take no cross-channel terms -1 and -2 (ConfigCrossDecorr
    // is not honoured): they predict from the other channel's current
    // sample, which the encoder knows only after coding it, so only -3 (the
    // other channel's previous sample) codes sample by sample.
    flags |= HybridFlag | HybridBitrate | HybridBalance;
    if (!(config.configFlags & ConfigShapeOverride))
    {
      config.configFlags |= ConfigHybridShape | ConfigAutoShaping;
      flags |= HybridShape | NewShaping;
    }
    else if (config.configFlags & ConfigHybridShape)
      flags |= HybridShape | NewShaping;
    const double target = (config.configFlags & ConfigBitrateKbps)
                              ? std::floor(config.bitrate * 256000.0 / (double(config.channelCount) * config.sampleRate) + 0.5)
                              : std::floor(double(config.bitrate) * 256.0 + 0.5);
    bits = int32_t(target < 0 ? 0 : (target > 16384 ? 16384 : target));
  }
  else
    flags |= CrossDecorr;
  if (!(config.configFlags & ConfigJointOverride) || (config.configFlags & ConfigJointStereo))
    flags |= JointStereo;
  // Only hybrid blocks have anything to correct: lossless ones would send
  // their extension bits to a correction block no decoder reads for them.
  context->correction = (config.configFlags & ConfigCreateCorrection) && (config.configFlags & ConfigHybridFlag);
  if (channelIdentities && std::strlen(channelIdentities) > size_t(config.channelCount))
    return Fail(context, "chan_ids longer than num channels!");
  context->totalSamples = totalSamples;
  context->hybridBits = bits;
  context->blockFlags = flags;

  // Streams in mask order, pairs of the speaker table as stereo streams.
  // On the heap: 8192 channels of bookkeeping is too much for a worker's stack.
  std::vector<int> channelBits(size_t(config.channelCount)), streamChannels(size_t(config.channelCount));
  int channelCount = 0;
  for (int bit = 0; bit < 32 && channelCount < config.channelCount; ++bit)
    if (uint32_t(config.channelMask) & (1u << bit))
      channelBits[channelCount++] = bit + 1;
  while (channelCount < config.channelCount)
    channelBits[channelCount++] = 0;
  int streams = 0;
  for (int c = 0; c < config.channelCount;)
  {
    const bool pair = c + 1 < config.channelCount &&
                      ((channelBits[c] && channelBits[c + 1] && IsSpeakerPair(channelBits[c], channelBits[c + 1])) ||
                       (!channelBits[c] && !channelBits[c + 1] && (config.configFlags & ConfigPairUndefChans)));
    streamChannels[streams++] = pair ? 2 : 1;
    c += pair ? 2 : 1;
  }
  if (streams > kStreamMaxStreams)
    return Fail(context, "too many channels!");
  if (config.customBlockBytes && streams > 1)
    return Fail(context, "block-bytes not available for multichannel!");
  if (config.customBlockBytes && (config.configFlags & ConfigExtraMode))
    return Fail(context, "block-bytes not available with extra mode!");
  if ((config.configFlags & ConfigExtraMode) && config.xmode == 0)
    config.xmode = 1;
  if (config.configFlags & ConfigExtraMode)
  {
    if (!StreamExtraFlagsForLevel(config.xmode, config.configFlags, context->extraFlags))
      return Fail(context, "invalid extra mode level!");
  }
  else
    context->extraFlags = 0;

  context->streams = static_cast<StreamCodecStream*>(std::calloc(size_t(streams), sizeof(StreamCodecStream)));
  if (!context->streams)
    return Fail(context, "can't allocate memory");
  context->streamCount = streams;
  for (int s = 0; s < streams; ++s)
  {
    StreamBlockHeader& header = context->streams[s].header;
    std::memcpy(header.magic, "wpsb", 4);
    header.blockSize = 6;
    header.flags = flags;
    if (s == 0)
      header.flags |= InitialBlock;
    if (s == streams - 1)
      header.flags |= FinalBlock;
    if (streamChannels[s] == 1)
      header.flags = (header.flags & ~uint32_t(JointStereo | CrossDecorr | HybridBalance)) | MonoFlag;
    context->streams[s].bits = bits;
  }
  return 1;
}

int InitStreamPacking(StreamCodecContext* context)
{
  const StreamCodecConfig& config = context->config;
  uint32_t length = uint32_t(config.sampleRate);
  if (length % 75 == 0)
    length /= 75;
  else if (length % 100 == 0)
    length /= 100;
  else
    for (uint32_t divisor = 74; divisor > 1; --divisor)
      if (length % divisor == 0)
      {
        length /= divisor;
        break;
      }
  while (length > 8000 || uint64_t(length) * uint32_t(config.channelCount) > 25000)
    length /= 2;
  if (length <= 255)
    while (length < 256)
      length *= 2;
  if (config.customBlockSamples)
    length = uint32_t(config.customBlockSamples);
  context->blockSamples = length;
  context->averageBlockSamples = length;
  for (int s = 0; s < context->streamCount; ++s)
  {
    StreamCodecStream& stream = context->streams[s];
    stream.samples = static_cast<int32_t*>(std::malloc(size_t(length) * 2 * sizeof(int32_t)));
    if (!stream.samples)
      return Fail(context, "can't allocate memory");
    PrepareStreamForPacking(context, stream);
  }
  return 1;
}

int PackStreamSamples(StreamCodecContext* context, const int32_t* samples, uint32_t frameCount)
{
  const StreamCodecConfig& config = context->config;
  const int channels = config.channelCount;
  const int bytes = config.bytesPerSample;
  while (frameCount)
  {
    uint32_t take = context->blockSamples - context->bufferedSamples;
    take = take > frameCount ? frameCount : take;
    int channel = 0;
    for (int s = 0; s < context->streamCount; ++s)
    {
      StreamCodecStream& stream = context->streams[s];
      const int n = StreamChannels(stream);
      int32_t* out = stream.samples + size_t(context->bufferedSamples) * size_t(n);
      for (uint32_t f = 0; f < take; ++f)
        for (int c = 0; c < n; ++c)
        {
          int32_t v = samples[size_t(f) * size_t(channels) + size_t(channel + c)];
          if (bytes < 4)
            v = int32_t(uint32_t(v) << (32 - 8 * bytes)) >> (32 - 8 * bytes);
          *out++ = v;
        }
      channel += n;
    }
    samples += size_t(take) * size_t(channels);
    frameCount -= take;
    context->bufferedSamples += take;
    if (context->bufferedSamples == context->blockSamples && !EmitBlocks(context, context->blockSamples))
      return 0;
  }
  return 1;
}

int FlushStreamSamples(StreamCodecContext* context)
{
  while (context->bufferedSamples)
  {
    const uint32_t count = context->bufferedSamples > context->blockSamples ? context->bufferedSamples / 2
                                                                             : context->bufferedSamples;
    if (!EmitBlocks(context, count))
      return 0;
  }
  return 1;
}

void CloseStreamCodec(StreamCodecContext* context)
{
  if (!context)
    return;
  for (int s = 0; s < context->streamCount; ++s)
    FreeStreamBuffers(context->streams[s]);
  std::free(context->streams);
  std::free(context);
}

} // namespace Korva::Audio::DSP

#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Korva::Audio::DSP {

namespace {

inline void PutU32(uint8_t* out, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out[i] = uint8_t(v >> (8 * i));
}

bool Append(StreamCodecStream& stream, size_t& position, uint8_t id, const void* data, size_t length)
{
  return AppendStreamSubBlock(stream.block, stream.blockCapacity, &position, id, data, length);
}

// Identical, not silent channels become one: the block is false stereo.
bool IsFalseStereo(const int32_t* samples, uint32_t count)
{
  bool sound = false;
  for (uint32_t i = 0; i < count; ++i)
  {
    if (samples[2 * i] != samples[2 * i + 1])
      return false;
    sound |= samples[2 * i] != 0;
  }
  return sound;
}

// The output CRC of the left channel of interleaved samples.
uint32_t FalseStereoCrc(const int32_t* samples, uint32_t count)
{
  uint32_t crc = 0xFFFFFFFF;
  for (uint32_t i = 0; i < count; ++i)
    crc = crc * 9 + (uint32_t(samples[2 * i]) & 0xFFFF) * 3 + (uint32_t(samples[2 * i]) >> 16);
  return crc;
}

uint32_t SampleCrc(const int32_t* values, uint32_t count, bool stereo)
{
  uint32_t crc = 0xFFFFFFFF;
  if (stereo)
    for (uint32_t i = 0; i < count; ++i)
      crc = crc * 9 + uint32_t(values[2 * i]) * 3 + uint32_t(values[2 * i + 1]);
  else
    for (uint32_t i = 0; i < count; ++i)
      crc = crc * 3 + uint32_t(values[i]);
  return crc;
}

bool AppendMetadata(StreamCodecContext* context, StreamCodecStream& stream, size_t& position, bool monoData)
{
  const StreamCodecConfig& config = context->config;
  const uint32_t flags = stream.header.flags;
  uint8_t data[64];
  int length = WriteStreamDecorrelation(stream.passes, stream.presetTable, monoData, (flags & CrossDecorr) != 0, data);
  if (!Append(stream, position, IdDecorrelation, data, size_t(length)))
    return false;
  length = WriteStreamEntropy(stream.entropy, StreamWordsBlock{flags, stream.bits}, data);
  if (!Append(stream, position, IdEntropy, data, size_t(length)))
    return false;
  if (flags & FloatData)
  {
    const uint8_t info[4] = {stream.floatInfo.flags, stream.floatInfo.shift, stream.floatInfo.maxExponent,
                             stream.floatInfo.normExponent};
    if (!Append(stream, position, IdFloatInfo, info, 4))
      return false;
  }
  if (flags & Int32Data)
  {
    const uint8_t info[4] = {stream.int32Info.sentBits, stream.int32Info.zeros, stream.int32Info.ones,
                             stream.int32Info.dups};
    if (!Append(stream, position, IdInt32Info, info, 4))
      return false;
  }
  if (((flags & RateMask) >> kRateLsb) == 15)
  {
    const uint32_t rate = uint32_t(config.sampleRate);
    uint8_t bytes[4];
    PutU32(bytes, rate);
    if (!Append(stream, position, IdSampleRate, bytes, (rate >> 24) ? 4 : 3))
      return false;
  }
  if (!(flags & InitialBlock))
    return true;
  const uint32_t defaultMask = config.channelCount == 1 ? 4 : 3;
  if (config.channelCount > 2 || uint32_t(config.channelMask) != defaultMask)
  {
    uint8_t info[8];
    int n = 0;
    const uint32_t mask = uint32_t(config.channelMask);
    if (context->streamCount < 9)
    {
      info[n++] = uint8_t(config.channelCount);
      for (uint32_t m = mask; m; m >>= 8)
        info[n++] = uint8_t(m);
    }
    else
    {
      const int channels = config.channelCount - 1, streams = context->streamCount - 1;
      info[n++] = uint8_t(channels);
      info[n++] = uint8_t(streams);
      info[n++] = uint8_t(((channels >> 8) & 0x0F) | ((streams >> 4) & 0xF0));
      info[n++] = uint8_t(mask);
      info[n++] = uint8_t(mask >> 8);
      info[n++] = uint8_t(mask >> 16);
      if (mask > 0xFFFFFF)
        info[n++] = uint8_t(mask >> 24);
    }
    if (!Append(stream, position, IdChannelInfo, info, size_t(n)))
      return false;
  }
  if (!context->firstBlockWritten)
  {
    const uint32_t configFlags = uint32_t(config.configFlags);
    const uint8_t block[4] = {uint8_t(configFlags >> 8), uint8_t(configFlags >> 16), uint8_t(configFlags >> 24),
                              uint8_t(config.xmode)};
    if (!Append(stream, position, IdConfigBlock, block, (configFlags & ConfigExtraMode) ? 4 : 3))
      return false;
    const uint64_t total = context->totalSamples < 0 ? 0xFFFFFFFFFFull : uint64_t(context->totalSamples);
    const uint8_t samples[5] = {uint8_t(total), uint8_t(total >> 8), uint8_t(total >> 16), uint8_t(total >> 24),
                                uint8_t(total >> 32)};
    if (!Append(stream, position, IdTotalSamples, samples, 5))
      return false;
  }
  return true;
}

// Dynamic noise shaping: an analysis pass (second-order prediction, delta 2)
// over the block gives each sample its shaping value.
void AnalyseShaping(StreamCodecStream& stream, const int32_t* samples, uint32_t count, bool stereo)
{
  StreamDecorrPass& analysis = stream.analysis;
  const int channels = stereo ? 2 : 1;
  if (stream.passes.count == 0 && count > 8)
  {
    // No history to go on: train the weight backwards over the block first.
    for (uint32_t k = 0; k < count; ++k)
    {
      const uint32_t i = count - 1 - k;
      for (int c = 0; c < channels; ++c)
      {
        int32_t* history = c ? analysis.samplesB : analysis.samplesA;
        int32_t& weight = c ? analysis.weightB : analysis.weightA;
        const int32_t source = int32_t((3 * int64_t(history[0]) - history[1]) >> 1);
        const int32_t value = samples[stereo ? 2 * i + uint32_t(c) : i];
        UpdateStreamWeight(weight, analysis.delta, source, int32_t(uint32_t(value) - uint32_t(ApplyStreamWeight(weight, source))));
        history[1] = history[0];
        history[0] = value;
      }
    }
    std::memset(analysis.samplesA, 0, sizeof analysis.samplesA);
    std::memset(analysis.samplesB, 0, sizeof analysis.samplesB);
  }
  for (uint32_t i = 0; i < count; ++i)
  {
    for (int c = 0; c < channels; ++c)
    {
      int32_t* history = c ? analysis.samplesB : analysis.samplesA;
      int32_t& weight = c ? analysis.weightB : analysis.weightA;
      const int32_t source = int32_t((3 * int64_t(history[0]) - history[1]) >> 1);
      const int32_t value = samples[stereo ? 2 * i + uint32_t(c) : i];
      UpdateStreamWeight(weight, analysis.delta, source, int32_t(uint32_t(value) - uint32_t(ApplyStreamWeight(weight, source))));
      history[1] = history[0];
      history[0] = value;
    }
    int32_t value;
    if (stereo)
      value = analysis.weightA + analysis.weightB < 512 ? 1024 : 1536 - analysis.weightA - analysis.weightB;
    else
      value = analysis.weightA < 256 ? 1024 : 1536 - 2 * analysis.weightA;
    value = value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
    stream.shapingArray[i] = int16_t(value);
  }
}

// Hybrid blocks: one sample at a time, the passes adapting from what the
// decoder will reconstruct, the coding error shaped when the block asks for
// it. Returns whether any sample differs from its input.
bool CodeHybrid(StreamCodecStream& stream, StreamBitWriter& bits, int32_t* work, uint32_t count, bool stereo,
                bool joint, uint32_t& crc)
{
  const StreamWordsBlock words{stream.header.flags, stream.bits};
  const bool shaping = (stream.header.flags & HybridShape) != 0;
  const bool newShaping = (stream.header.flags & NewShaping) != 0;
  const int channels = stereo ? 2 : 1;
  StreamPassTrace trace;
  bool lossy = false;
  crc = 0xFFFFFFFF;
  for (uint32_t i = 0; i < count; ++i)
  {
    int32_t* frame = work + (stereo ? 2 * i : i);
    int32_t in[2] = {frame[0], stereo ? frame[1] : 0};
    if (shaping)
      for (int c = 0; c < channels; ++c)
      {
        int32_t weight;
        if (stream.shapingArray)
          weight = stream.shapingArray[i];
        else
        {
          stream.shapingAcc[c] += stream.shapingDelta[c];
          weight = stream.shapingAcc[c] >> 16;
        }
        int32_t& feedback = stream.errorFeedback[c];
        int32_t shaped = -ApplyStreamWeight(weight, feedback);
        if (newShaping && weight < 0 && shaped)
        {
          if (shaped == feedback)
            shaped += shaped < 0 ? 1 : -1;
          feedback = -in[c];
          in[c] = int32_t(uint32_t(in[c]) + uint32_t(shaped));
        }
        else
        {
          in[c] = int32_t(uint32_t(in[c]) + uint32_t(shaped));
          feedback = -in[c];
        }
      }
    if (joint)
    {
      const int32_t side = int32_t(uint32_t(in[0]) - uint32_t(in[1]));
      in[1] = int32_t(uint32_t(in[1]) + uint32_t(side >> 1));
      in[0] = side;
    }
    UpdateStreamErrorLimit(stream.entropy, words);
    PredictStreamSample(stream.passes, i, in, stereo, trace);
    const int n = stream.passes.count;
    int32_t out[2];
    out[0] = SendStreamWord(stream.entropy, words, bits, trace.input[n][0], 0);
    if (stereo)
      out[1] = SendStreamWord(stream.entropy, words, bits, trace.input[n][1], 1);
    SettleStreamSample(stream.passes, i, out, stereo, trace);
    if (joint)
    {
      out[1] = int32_t(uint32_t(out[1]) - uint32_t(out[0] >> 1));
      out[0] = int32_t(uint32_t(out[0]) + uint32_t(out[1]));
    }
    if (shaping)
      for (int c = 0; c < channels; ++c)
        stream.errorFeedback[c] = int32_t(uint32_t(stream.errorFeedback[c]) + uint32_t(out[c]));
    lossy |= out[0] != frame[0] || (stereo && out[1] != frame[1]);
    crc = stereo ? crc * 9 + uint32_t(out[0]) * 3 + uint32_t(out[1]) : crc * 3 + uint32_t(out[0]);
  }
  return lossy;
}

// The integers the core coder takes; returns the magnitude field and
// whether an extension stream is kept.
int ReduceSamples(StreamCodecContext* context, StreamCodecStream& stream, int32_t* work, uint32_t values,
                  bool& keepExtension)
{
  const StreamCodecConfig& config = context->config;
  uint32_t& flags = stream.header.flags;
  const bool hybrid = (flags & HybridFlag) != 0;
  const bool skip = (config.configFlags & ConfigSkipExtension) != 0;
  std::memcpy(stream.original, work, values * sizeof(int32_t));
  if (flags & FloatData)
  {
    const int magnitude = FloatsToStreamIntegers(work, values, config.floatNormExp, stream.floatInfo);
    keepExtension = !hybrid && !skip && (stream.floatInfo.flags & FloatNeedsExtension);
    if (!keepExtension && (stream.floatInfo.flags & FloatNeedsExtension))
      context->lossyBlocks = true;
    stream.passes.count = 0;
    stream.errorFeedback[0] = stream.errorFeedback[1] = 0;
    return magnitude;
  }
  const int shift = StreamShift(flags);
  if (shift)
    for (uint32_t i = 0; i < values; ++i)
      work[i] >>= shift;
  std::memcpy(stream.original, work, values * sizeof(int32_t));
  const int magnitude = ReduceStreamIntegers(work, values, 0, config.bitsPerSample > 24, stream.int32Info);
  const StreamInt32Info& info = stream.int32Info;
  if (info.sentBits || info.zeros || info.ones || info.dups)
    flags |= Int32Data;
  else
    flags &= ~uint32_t(Int32Data);
  keepExtension = info.sentBits && !hybrid && !skip;
  if (info.sentBits && !keepExtension)
    context->lossyBlocks = true;
  return magnitude;
}

} // namespace

void PrepareStreamForPacking(StreamCodecContext* context, StreamCodecStream& stream)
{
  const StreamCodecConfig& config = context->config;
  stream.sampleIndex = 0;
  std::memset(&stream.passes, 0, sizeof stream.passes);
  const int xmode = (config.configFlags & ConfigExtraMode) ? config.xmode : 0;
  stream.searchTrials = xmode <= 0 ? 0 : (xmode == 1 ? 2 : (xmode == 2 ? 4 : 9));
  stream.presetTable = (config.configFlags & ConfigFastFlag)       ? EStreamPresetTable::Fast
                       : (config.configFlags & ConfigVeryHighFlag) ? EStreamPresetTable::VeryHigh
                       : (config.configFlags & ConfigHighFlag)     ? EStreamPresetTable::High
                                                                   : EStreamPresetTable::Default;
  stream.lastEntry = stream.entryMask = 0;
  stream.baseFlags = stream.header.flags;
  std::memset(&stream.analysis, 0, sizeof stream.analysis);
  stream.analysis.term = 18;
  stream.analysis.delta = 2;
  int32_t shaping;
  if (config.configFlags & ConfigAutoShaping)
  {
    if (config.configFlags & ConfigOptimizeCorrection)
      shaping = -512;
    else if (config.sampleRate >= 64000)
      shaping = 1024;
    else
    {
      shaping = 0;
      context->config.configFlags |= ConfigDynamicShaping;
    }
  }
  else
  {
    shaping = int32_t(std::floor(double(config.shapingWeight) * 1024.0 + 0.5));
    shaping = shaping < -1000 ? -1000 : shaping;
  }
  for (int c = 0; c < 2; ++c)
  {
    stream.shapingAcc[c] = int32_t(uint32_t(shaping) << 16);
    stream.shapingDelta[c] = stream.errorFeedback[c] = 0;
  }
  if (context->config.configFlags & ConfigDynamicShaping)
    stream.shapingArray = static_cast<int16_t*>(std::malloc(size_t(context->blockSamples) * sizeof(int16_t)));
  InitStreamEntropy(stream.entropy, StreamWordsBlock{stream.header.flags, stream.bits});
  const size_t values = size_t(context->blockSamples) * 2;
  stream.work = static_cast<int32_t*>(std::malloc(values * sizeof(int32_t)));
  stream.original = static_cast<int32_t*>(std::malloc(values * sizeof(int32_t)));
  stream.trial = static_cast<int32_t*>(std::malloc(values * sizeof(int32_t)));
  stream.trialPair = static_cast<int32_t*>(std::malloc(values * sizeof(int32_t)));
  stream.trialSpare = static_cast<int32_t*>(std::malloc(values * sizeof(int32_t)));
  stream.trialPairSpare = static_cast<int32_t*>(std::malloc(values * sizeof(int32_t)));
  stream.best = static_cast<int32_t*>(std::malloc(values * sizeof(int32_t)));
  if (config.configFlags & ConfigHybridFlag)
    stream.noisy = static_cast<int32_t*>(std::malloc(values * sizeof(int32_t)));
  stream.bitstream = static_cast<uint8_t*>(std::malloc(kStreamBlockBufferLimit));
  stream.extension = static_cast<uint8_t*>(std::malloc(kStreamBlockBufferLimit));
  stream.bitstreamCapacity = kStreamBlockBufferLimit;
}

int PackStreamBlock(StreamCodecContext* context, StreamCodecStream& stream)
{
  if (!stream.work || !stream.original || !stream.trial || !stream.trialPair || !stream.trialSpare ||
      !stream.trialPairSpare || !stream.best || !stream.bitstream || !stream.extension)
    return 0;
  uint32_t count = stream.header.blockSamples;
  uint32_t& flags = stream.header.flags;
  const bool twoChannels = !(flags & MonoFlag);

  // False stereo: identical channels are coded once.
  const bool wasFalseStereo = (flags & FalseStereo) != 0;
  const bool falseStereo = twoChannels && IsFalseStereo(stream.samples, count);
  const uint32_t stereoFlags = JointStereo | CrossDecorr | HybridBalance;
  if (falseStereo)
    flags = (flags & ~stereoFlags) | FalseStereo;
  else
    flags = (flags & ~uint32_t(FalseStereo)) | (stream.baseFlags & stereoFlags);
  if (falseStereo != wasFalseStereo)
  {
    stream.passes.count = 0;
    InitStreamEntropy(stream.entropy, StreamWordsBlock{flags, stream.bits});
  }
  const bool monoData = IsMonoData(flags);
  uint32_t values = monoData ? count : 2 * count;
  int32_t* work = stream.work;
  if (falseStereo)
    for (uint32_t i = 0; i < count; ++i)
      work[i] = stream.samples[2 * i];
  else
    std::memcpy(work, stream.samples, values * sizeof(int32_t));

  // Integer blocks check their output after every shift is undone, the
  // header's included.
  uint32_t outputCrc = (flags & FloatData) ? 0 : StreamIntegerCrc(work, values);
  bool keepExtension = false;
  const int magnitude = ReduceSamples(context, stream, work, values, keepExtension);
  flags = (flags & ~uint32_t(MagnitudeMask)) | (uint32_t(magnitude > 31 ? 31 : magnitude) << kMagnitudeLsb);

  if (stream.shapingArray && (flags & HybridShape) && (flags & HybridFlag))
    AnalyseShaping(stream, work, count, !monoData);
  const bool silent = !SearchStreamPasses(context, stream, work, count);
  const bool joint = !monoData && (flags & JointStereo);
  const bool hybrid = (flags & HybridFlag) != 0;

  // The CRCs come first, filled in once the block is coded: a block cut short
  // at a sub-block boundary then still fails its check. The CRC-32 of the
  // block's bytes sees what the arithmetic sample CRCs cannot: damage to the
  // float parameters of a lossy block, to the channel layout or the header,
  // and two changes that cancel in an arithmetic sum.
  size_t position = kStreamHeaderBytes;
  const uint8_t placeholder[4] = {};
  const size_t blockCrcAt = position;
  if (!Append(stream, position, IdBlockCrc32, placeholder, 4))
    return 0;
  const size_t crcAt = position;
  if (!Append(stream, position, IdSampleCrc, placeholder, 4) ||
      (!hybrid && !Append(stream, position, IdExtensionCrc, placeholder, 4)) ||
      !AppendMetadata(context, stream, position, monoData))
    return 0;

  // Room after the metadata for the bitstream head, the extension and the CRCs.
  const size_t tail = 4 + 8 + 8;
  if (position + tail >= stream.blockCapacity)
    return 0;
  StreamBitWriter bits;
  bits.Open(stream.bitstream, stream.bitstream + (stream.blockCapacity - position - tail));
  uint32_t crc;
  if (hybrid)
  {
    if (CodeHybrid(stream, bits, work, count, !monoData, joint, crc))
      context->lossyBlocks = true;
  }
  else
  {
    // The search left the chosen trial's residuals: its passes started from
    // the stored (quantised) weights and history, so they are what the
    // decoder undoes.
    const int32_t* residuals = silent ? work : stream.best;
    const StreamWordsBlock words{flags, stream.bits};
    if (!context->roomWatch)
      SendStreamWordsLossless(stream.entropy, words, bits, residuals, count);
    else
    {
      // Any prefix of the residuals decodes: stop while the room lasts.
      uint32_t coded = 0;
      for (; coded < count && bits.BytesLeft() >= context->roomWatch; ++coded)
      {
        SendStreamWord(stream.entropy, words, bits, residuals[monoData ? coded : 2 * coded], 0);
        if (!monoData)
          SendStreamWord(stream.entropy, words, bits, residuals[2 * coded + 1], 1);
      }
      count = coded;
      stream.header.blockSamples = uint16_t(coded);
      values = monoData ? count : 2 * count;
      outputCrc = falseStereo ? FalseStereoCrc(stream.samples, count) : StreamIntegerCrc(stream.samples, values);
    }
    crc = SampleCrc(work, count, !monoData);
  }
  for (int k = 0; k < stream.passes.count; ++k)
    RotateStreamHistory(stream.passes.passes[k], count, !monoData);
  FlushStreamWords(stream.entropy, bits);
  const size_t bitstreamBytes = bits.Close();
  if (bits.overflow)
    return 0;
  if (bitstreamBytes >= 2 && !Append(stream, position, IdMainBitstream, stream.bitstream, bitstreamBytes))
    return 0;

  uint32_t extensionCrc = 0;
  if (keepExtension)
  {
    StreamBitWriter extension;
    extension.Open(stream.extension, stream.extension + (stream.blockCapacity - position));
    if (flags & FloatData)
      WriteStreamFloatExtension(stream.original, values, stream.floatInfo, extension);
    else
      WriteStreamIntegerExtension(stream.original, values, stream.int32Info, extension);
    const size_t extensionBytes = extension.Close();
    if (extension.overflow || !Append(stream, position, IdExtensionBitstream, stream.extension, extensionBytes))
      return 0;
  }
  // The restored samples' CRC also covers the float parameters, the
  // wide-integer reductions and the header's shift, which the sample CRC
  // (taken before they apply) does not.
  if (!hybrid)
    extensionCrc = (flags & FloatData) ? StreamFloatCrc(stream.original, values) : outputCrc;
  PutU32(stream.block + crcAt + 2, crc);
  if (!hybrid)
    PutU32(stream.block + crcAt + 8, extensionCrc);

  stream.header.blockSize = uint16_t(position - 6);
  StoreStreamHeader(stream.header, stream.block);
  PutU32(stream.block + blockCrcAt + 2, StreamBlockCrc32(stream.block, position, blockCrcAt, blockCrcAt + 6));
  stream.sampleIndex += count;
  return position - 6 <= kStreamMaxBlockSize ? 1 : 0;
}

} // namespace Korva::Audio::DSP

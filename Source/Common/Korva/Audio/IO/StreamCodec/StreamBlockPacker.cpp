#include <Korva/Audio/IO/StreamCodec/StreamEncoder.h>

#include <algorithm>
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
// gives each sample its shaping value. It runs over the samples it has not
// seen yet: a block cut short leaves its analysed tail to the next block.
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
  for (uint32_t i = stream.shapingSamples; i < count; ++i)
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
  if (count > stream.shapingSamples)
    stream.shapingSamples = count;
}

// The least-squares line through the first `count` shaping values: its
// values at the first and last sample, and the largest distance of a value
// from it.
double FitShapingLine(const int16_t* values, uint32_t count, double& first, double& last)
{
  const double centre = (double(count) - 1.0) / 2.0;
  double xx = 0, xy = 0, sum = 0;
  for (uint32_t i = 0; i < count; ++i)
  {
    const double dx = double(i) - centre;
    xx += dx * dx;
    xy += dx * values[i];
    sum += values[i];
  }
  const double slope = xx > 0 ? xy / xx : 0.0;
  const double mean = count ? sum / double(count) : 0.0;
  first = mean - slope * centre;
  last = mean + slope * centre;
  double largest = 0;
  for (uint32_t i = 0; i < count; ++i)
    largest = std::max(largest, std::fabs(double(values[i]) - (first + slope * double(i))));
  return largest;
}

// With a correction stream the decoder has to follow the shaping, so it
// goes as a line (an accumulator and its delta, sub-block 0x07) in place of
// the per-sample values. A block over which no line fits closely enough is
// shortened, when allowed, to the longest start that fits. Returns the
// block's length.
uint32_t ShapeByLine(const StreamCodecContext* context, StreamCodecStream& stream, uint32_t count, bool mayShorten)
{
  double allowed = 1000000.0 / double(context->averageBlockSamples ? context->averageBlockSamples : 1);
  allowed = allowed < 128 ? 128 : allowed;
  double first, last;
  const double deviation = FitShapingLine(stream.shapingArray, count, first, last);
  if (mayShorten && deviation > allowed)
  {
    // Bisection: `fits` is the longest length known to fit, `fails` the
    // shortest known not to.
    uint32_t fits = 0, fails = count;
    double fitFirst = 0, fitLast = 0;
    while (fails - fits >= 2 && fits <= 10000)
    {
      const uint32_t trial = (fits + fails) / 2;
      double trialFirst, trialLast;
      if (FitShapingLine(stream.shapingArray, trial, trialFirst, trialLast) < allowed)
      {
        fits = trial;
        fitFirst = trialFirst;
        fitLast = trialLast;
      }
      else
        fails = trial;
    }
    if (fits > 0)
    {
      count = fits;
      first = fitFirst;
      last = fitLast;
    }
  }
  first = std::clamp(first, -512.0, 1024.0);
  last = std::clamp(last, -512.0, 1024.0);
  const int32_t accumulator = int32_t(std::floor(first * 65536.0 + 0.5));
  // A line over one sample has no slope.
  const int32_t delta = count > 1 ? int32_t(std::floor((last - first) / double(count - 1) * 65536.0 + 0.5)) : 0;
  for (int c = 0; c < 2; ++c)
  {
    stream.shapingAcc[c] = accumulator;
    stream.shapingDelta[c] = delta;
  }
  return count;
}

// Sub-block 0x07: the shaping state the correction stream's decoder starts
// the block from, each value as a Log2Signed word, and the encoder's own
// state replaced by what the decoder will restore.
bool AppendShapingWeights(StreamCodecStream& stream, uint8_t* block, size_t capacity, size_t& position, bool monoData)
{
  const int channels = monoData ? 1 : 2;
  int32_t* values[6];
  int n = 0;
  for (int c = 0; c < channels; ++c)
  {
    values[n++] = &stream.errorFeedback[c];
    values[n++] = &stream.shapingAcc[c];
  }
  if (stream.shapingDelta[0] || (!monoData && stream.shapingDelta[1]))
    for (int c = 0; c < channels; ++c)
      values[n++] = &stream.shapingDelta[c];
  uint8_t data[12];
  for (int i = 0; i < n; ++i)
  {
    const int32_t log = Log2Signed(*values[i]);
    data[2 * i] = uint8_t(log);
    data[2 * i + 1] = uint8_t(uint32_t(log) >> 8);
    *values[i] = Exp2Signed(int16_t(uint16_t(data[2 * i] | data[2 * i + 1] << 8)));
  }
  return AppendStreamSubBlock(block, capacity, &position, IdShapingWeights, data, size_t(2 * n));
}

struct SHybridCoding
{
  uint32_t coded;    // fewer than asked when room watching stopped it
  bool lossy;        // some sample came out other than it went in
  uint32_t crc;      // of the values the main bitstream alone rebuilds
  uint32_t largest;  // the largest residual magnitude sent
};

// Hybrid blocks: one sample at a time, the passes adapting from what the
// decoder will reconstruct, the coding error shaped when the block asks for
// it. With a correction bitstream each word's exact place goes there too;
// with room watching, coding stops while either bitstream has room left.
SHybridCoding CodeHybrid(StreamCodecStream& stream, StreamBitWriter& bits, StreamBitWriter* correction,
                         const int32_t* work, uint32_t count, bool stereo, bool joint, uint32_t roomWatch)
{
  const StreamWordsBlock words{stream.header.flags, stream.bits};
  const bool shaping = (stream.header.flags & HybridShape) != 0;
  const bool newShaping = (stream.header.flags & NewShaping) != 0;
  const int16_t* perSample = stream.shapingByLine ? nullptr : stream.shapingArray;
  const int channels = stereo ? 2 : 1;
  StreamPassTrace trace;
  SHybridCoding result{0, false, 0xFFFFFFFF, 0};
  for (uint32_t i = 0; i < count; ++i, ++result.coded)
  {
    if (roomWatch && (bits.BytesLeft() < roomWatch || (correction && correction->BytesLeft() < roomWatch)))
      break;
    const int32_t* frame = work + (stereo ? 2 * i : i);
    int32_t in[2] = {frame[0], stereo ? frame[1] : 0};
    if (shaping)
      for (int c = 0; c < channels; ++c)
      {
        int32_t weight;
        if (perSample)
          weight = perSample[i];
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
    for (int c = 0; c < channels; ++c)
    {
      const int32_t residual = trace.input[n][c];
      const uint32_t magnitude = residual < 0 ? ~uint32_t(residual) : uint32_t(residual);
      result.largest = magnitude > result.largest ? magnitude : result.largest;
      out[c] = SendStreamWord(stream.entropy, words, bits, residual, c, correction);
    }
    SettleStreamSample(stream.passes, i, out, stereo, trace);
    if (joint)
    {
      out[1] = int32_t(uint32_t(out[1]) - uint32_t(out[0] >> 1));
      out[0] = int32_t(uint32_t(out[0]) + uint32_t(out[1]));
    }
    if (shaping)
      for (int c = 0; c < channels; ++c)
        stream.errorFeedback[c] = int32_t(uint32_t(stream.errorFeedback[c]) + uint32_t(out[c]));
    result.lossy |= out[0] != frame[0] || (stereo && out[1] != frame[1]);
    result.crc = stereo ? result.crc * 9 + uint32_t(out[0]) * 3 + uint32_t(out[1]) : result.crc * 3 + uint32_t(out[0]);
  }
  return result;
}

// The integers the core coder takes; returns the magnitude field and
// whether an extension stream is kept.
int ReduceSamples(StreamCodecContext* context, StreamCodecStream& stream, int32_t* work, uint32_t values,
                  bool& keepExtension)
{
  const StreamCodecConfig& config = context->config;
  uint32_t& flags = stream.header.flags;
  // A hybrid block keeps its extension only for the correction stream.
  const bool hybrid = (flags & HybridFlag) != 0 && !context->correction;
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
    // Above 1.0 the fed-back error grows from sample to sample until the
    // decoder mutes every block; a weight that is no number shapes nothing.
    double weight = std::floor(double(config.shapingWeight) * 1024.0 + 0.5);
    weight = std::isnan(weight) ? 0.0 : std::clamp(weight, -1000.0, 1024.0);
    shaping = int32_t(weight);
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
  if (context->correction)
    stream.correctionBitstream = static_cast<uint8_t*>(std::malloc(kStreamBlockBufferLimit));
  stream.deltaDecay = 2.0;
  if (context->extraFlags)
    stream.depthBuffers = static_cast<int32_t*>(std::malloc(StreamDepthBufferValues(context->blockSamples, stream.presetTable) * sizeof(int32_t)));
}

namespace {

// What packing one block changes in the stream before its samples are
// coded, kept so that the block can be packed again.
struct SPackState
{
  StreamDecorrPasses passes;
  StreamEntropyState entropy;
  int32_t shapingAcc[2], shapingDelta[2], errorFeedback[2];
  uint16_t blockSamples;
  bool lossyBlocks;
};

SPackState SavePackState(const StreamCodecContext* context, const StreamCodecStream& stream)
{
  SPackState state;
  state.passes = stream.passes;
  state.entropy = stream.entropy;
  std::memcpy(state.shapingAcc, stream.shapingAcc, sizeof state.shapingAcc);
  std::memcpy(state.shapingDelta, stream.shapingDelta, sizeof state.shapingDelta);
  std::memcpy(state.errorFeedback, stream.errorFeedback, sizeof state.errorFeedback);
  state.blockSamples = stream.header.blockSamples;
  state.lossyBlocks = context->lossyBlocks;
  return state;
}

void RestorePackState(StreamCodecContext* context, StreamCodecStream& stream, const SPackState& state)
{
  stream.passes = state.passes;
  stream.entropy = state.entropy;
  std::memcpy(stream.shapingAcc, state.shapingAcc, sizeof state.shapingAcc);
  std::memcpy(stream.shapingDelta, state.shapingDelta, sizeof state.shapingDelta);
  std::memcpy(stream.errorFeedback, state.errorFeedback, sizeof state.errorFeedback);
  stream.header.blockSamples = state.blockSamples;
  context->lossyBlocks = state.lossyBlocks;
}

// The lossless residuals of the block under the stream's passes, from their
// starting states.
void DecorrelateBlock(StreamCodecStream& stream, const int32_t* work, uint32_t count, bool monoData, bool joint)
{
  int32_t* residuals = stream.best;
  std::memcpy(residuals, work, size_t(count) * (monoData ? 1 : 2) * sizeof(int32_t));
  if (joint)
    for (uint32_t i = 0; i < count; ++i)
    {
      const int32_t side = int32_t(uint32_t(residuals[2 * i]) - uint32_t(residuals[2 * i + 1]));
      residuals[2 * i + 1] = int32_t(uint32_t(residuals[2 * i + 1]) + uint32_t(side >> 1));
      residuals[2 * i] = side;
    }
  for (int k = 0; k < stream.passes.count; ++k)
  {
    StreamDecorrPass running = stream.passes.passes[k];
    if (monoData)
      DecorrelateMono(running, residuals, count);
    else
      DecorrelateStereo(running, residuals, count);
  }
}

// What one block's coding starts from, once its samples are reduced and its
// passes chosen.
struct SBlockInput
{
  const int32_t* work;  // the integers to code (one channel for mono data)
  uint32_t count;
  bool monoData;
  bool silent;
  bool falseStereo;
  bool keepExtension;
  uint32_t outputCrc;  // integer blocks: of the samples as given
};

// A CRC placeholder, filled in once the block is coded: a block cut short
// at a sub-block boundary then still fails its check.
bool AppendPlaceholder(uint8_t* block, size_t capacity, size_t& position, uint8_t id, size_t& at)
{
  const uint8_t placeholder[4] = {};
  at = position;
  return AppendStreamSubBlock(block, capacity, &position, id, placeholder, 4);
}

// Writes the block (and the correction block) from the metadata on: the
// coding of the samples, the bitstreams, the CRCs. `largest` gets the
// largest residual magnitude coded. 0 when a bitstream overflowed.
int WriteCodedBlock(StreamCodecContext* context, StreamCodecStream& stream, SBlockInput& input, uint32_t& largest)
{
  uint32_t& flags = stream.header.flags;
  const bool monoData = input.monoData;
  const bool joint = !monoData && (flags & JointStereo);
  const bool hybrid = (flags & HybridFlag) != 0;
  const bool correcting = context->correction && hybrid;
  uint32_t count = input.count;
  uint32_t values = monoData ? count : 2 * count;

  // The CRCs come first. The CRC-32 of the block's bytes sees what the
  // arithmetic sample CRCs cannot: damage to the float parameters of a lossy
  // block, to the channel layout or the header, and two changes that cancel
  // in an arithmetic sum.
  size_t position = kStreamHeaderBytes;
  size_t blockCrcAt, crcAt, extensionCrcAt = 0;
  if (!AppendPlaceholder(stream.block, stream.blockCapacity, position, IdBlockCrc32, blockCrcAt) ||
      !AppendPlaceholder(stream.block, stream.blockCapacity, position, IdSampleCrc, crcAt) ||
      (!hybrid && !AppendPlaceholder(stream.block, stream.blockCapacity, position, IdExtensionCrc, extensionCrcAt)) ||
      !AppendMetadata(context, stream, position, monoData))
    return 0;

  // Room after the metadata for the bitstream head, the extension and the CRCs.
  const size_t tail = 4 + 8 + 8;
  if (position + tail >= stream.blockCapacity)
    return 0;
  StreamBitWriter bits;
  bits.Open(stream.bitstream, stream.bitstream + (stream.blockCapacity - position - tail));

  // The correction block: the same header, its own CRCs (the second over
  // the exact output), the shaping state and the correction bitstream.
  size_t correctionPosition = kStreamHeaderBytes, correctionBlockCrcAt = 0, correctionCrcAt = 0, mainCrcAt = 0;
  StreamBitWriter correctionBits{};
  if (correcting)
  {
    if (!AppendPlaceholder(stream.correctionBlock, stream.correctionCapacity, correctionPosition, IdBlockCrc32,
                           correctionBlockCrcAt) ||
        !AppendPlaceholder(stream.correctionBlock, stream.correctionCapacity, correctionPosition, IdMainBlockCrc32,
                           mainCrcAt) ||
        !AppendPlaceholder(stream.correctionBlock, stream.correctionCapacity, correctionPosition, IdExtensionCrc,
                           correctionCrcAt) ||
        ((flags & HybridShape) &&
         !AppendShapingWeights(stream, stream.correctionBlock, stream.correctionCapacity, correctionPosition, monoData)))
      return 0;
    if (correctionPosition + tail >= stream.correctionCapacity)
      return 0;
    correctionBits.Open(stream.correctionBitstream,
                        stream.correctionBitstream + (stream.correctionCapacity - correctionPosition - tail));
  }

  uint32_t crc;
  bool lossy = false;
  largest = 0;
  if (hybrid)
  {
    const SHybridCoding coded = CodeHybrid(stream, bits, correcting ? &correctionBits : nullptr, input.work, count,
                                           !monoData, joint, context->roomWatch);
    crc = coded.crc;
    lossy = coded.lossy;
    largest = coded.largest;
    if (coded.coded < count)
    {
      count = coded.coded;
      values = monoData ? count : 2 * count;
      input.outputCrc = input.falseStereo ? FalseStereoCrc(stream.samples, count) : StreamIntegerCrc(stream.samples, values);
    }
    if (lossy && !correcting)
      context->lossyBlocks = true;
  }
  else
  {
    // The search left the chosen trial's residuals: its passes started from
    // the stored (quantised) weights and history, so they are what the
    // decoder undoes.
    const int32_t* residuals = input.silent ? input.work : stream.best;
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
      values = monoData ? count : 2 * count;
      input.outputCrc = input.falseStereo ? FalseStereoCrc(stream.samples, count) : StreamIntegerCrc(stream.samples, values);
    }
    for (uint32_t i = 0; i < values; ++i)
    {
      const uint32_t magnitude = residuals[i] < 0 ? ~uint32_t(residuals[i]) : uint32_t(residuals[i]);
      largest = magnitude > largest ? magnitude : largest;
    }
    crc = SampleCrc(input.work, count, !monoData);
  }
  stream.header.blockSamples = uint16_t(count);
  for (int k = 0; k < stream.passes.count; ++k)
    RotateStreamHistory(stream.passes.passes[k], count, !monoData);
  FlushStreamWords(stream.entropy, bits);
  const size_t bitstreamBytes = bits.Close();
  if (bits.overflow)
    return 0;
  if (bitstreamBytes >= 2 && !Append(stream, position, IdMainBitstream, stream.bitstream, bitstreamBytes))
    return 0;
  if (correcting)
  {
    const size_t correctionBytes = correctionBits.Close();
    if (correctionBits.overflow)
      return 0;
    // Only a block that lost something has corrections to send.
    if (lossy && correctionBytes >= 2 &&
        !AppendStreamSubBlock(stream.correctionBlock, stream.correctionCapacity, &correctionPosition,
                              IdCorrectionBitstream, stream.correctionBitstream, correctionBytes))
      return 0;
  }

  if (input.keepExtension)
  {
    uint8_t* target = correcting ? stream.correctionBlock : stream.block;
    const size_t capacity = correcting ? stream.correctionCapacity : stream.blockCapacity;
    size_t& at = correcting ? correctionPosition : position;
    StreamBitWriter extension;
    extension.Open(stream.extension, stream.extension + (capacity - at));
    if (flags & FloatData)
      WriteStreamFloatExtension(stream.original, values, stream.floatInfo, extension);
    else
      WriteStreamIntegerExtension(stream.original, values, stream.int32Info, extension);
    const size_t extensionBytes = extension.Close();
    if (extension.overflow ||
        !AppendStreamSubBlock(target, capacity, &at, IdExtensionBitstream, stream.extension, extensionBytes))
      return 0;
  }
  // The restored samples' CRC also covers the float parameters, the
  // wide-integer reductions and the header's shift, which the sample CRC
  // (taken before they apply) does not. A hybrid block's is of its exact
  // output, and travels with the correction block.
  const uint32_t outputCrc = (flags & FloatData) ? StreamFloatCrc(stream.original, values) : input.outputCrc;
  PutU32(stream.block + crcAt + 2, crc);
  if (!hybrid)
    PutU32(stream.block + extensionCrcAt + 2, outputCrc);

  stream.header.blockSize = uint16_t(position - 6);
  StoreStreamHeader(stream.header, stream.block);
  const uint32_t blockCrc = StreamBlockCrc32(stream.block, position, blockCrcAt, blockCrcAt + 6);
  PutU32(stream.block + blockCrcAt + 2, blockCrc);
  if (correcting)
  {
    PutU32(stream.correctionBlock + mainCrcAt + 2, blockCrc);
    PutU32(stream.correctionBlock + correctionCrcAt + 2, outputCrc);
    StreamBlockHeader header = stream.header;
    header.blockSize = uint16_t(correctionPosition - 6);
    StoreStreamHeader(header, stream.correctionBlock);
    PutU32(stream.correctionBlock + correctionBlockCrcAt + 2,
           StreamBlockCrc32(stream.correctionBlock, correctionPosition, correctionBlockCrcAt, correctionBlockCrcAt + 6));
    if (correctionPosition - 6 > kStreamMaxBlockSize)
      return 0;
  }
  input.count = count;
  return position - 6 <= kStreamMaxBlockSize ? 1 : 0;
}

// A residual this large means the passes ran away (the prediction feeds on
// the coded values, which can stray from the input in hybrid blocks).
bool PassesRanAway(uint32_t flags, uint32_t largest)
{
  return largest >= (StreamMagnitude(flags) >= 16 ? (1u << 28) : (1u << 20));
}

constexpr int kGuardedPasses = 5;

} // namespace

int PackStreamBlock(StreamCodecContext* context, StreamCodecStream& stream)
{
  if (!stream.work || !stream.original || !stream.trial || !stream.trialPair || !stream.trialSpare ||
      !stream.trialPairSpare || !stream.best || !stream.bitstream || !stream.extension ||
      (context->correction && !stream.correctionBitstream) || (context->extraFlags && !stream.depthBuffers))
    return 0;
  uint32_t count = stream.header.blockSamples;
  uint32_t& flags = stream.header.flags;
  const bool twoChannels = !(flags & MonoFlag);
  const bool dynamicShaping = stream.shapingArray && (flags & HybridShape) && (flags & HybridFlag);
  stream.shapingByLine = context->correction;

  // Dynamic shaping that may shorten the block, for the first stream (the
  // others then pack as many samples): the line the correction stream needs
  // may not fit a whole block.
  bool analysed = false;
  if (dynamicShaping && &stream == &context->streams[0] && !(flags & FloatData) && StreamMagnitude(flags) < 24 &&
      !context->config.customBlockSamples)
  {
    AnalyseShaping(stream, stream.samples, count, twoChannels);
    if (stream.shapingByLine)
      count = ShapeByLine(context, stream, count, true);
    stream.header.blockSamples = uint16_t(count);
    analysed = true;
  }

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
  const uint32_t values = monoData ? count : 2 * count;
  int32_t* work = stream.work;
  if (falseStereo)
    for (uint32_t i = 0; i < count; ++i)
      work[i] = stream.samples[2 * i];
  else
    std::memcpy(work, stream.samples, values * sizeof(int32_t));

  // Integer blocks check their output after every shift is undone, the
  // header's included.
  SBlockInput input{work, count, monoData, false, falseStereo, false, 0};
  input.outputCrc = (flags & FloatData) ? 0 : StreamIntegerCrc(work, values);
  const int magnitude = ReduceSamples(context, stream, work, values, input.keepExtension);
  flags = (flags & ~uint32_t(MagnitudeMask)) | (uint32_t(magnitude > 31 ? 31 : magnitude) << kMagnitudeLsb);

  if (dynamicShaping && !analysed)
  {
    AnalyseShaping(stream, work, count, !monoData);
    if (stream.shapingByLine)
      ShapeByLine(context, stream, count, false);
  }
  input.silent = !SearchStreamPasses(context, stream, work, count);

  // The block is coded; passes that ran away (only without the search's
  // limit on every block) code it again with fewer of them.
  const SPackState before = SavePackState(context, stream);
  uint32_t largest;
  if (!WriteCodedBlock(context, stream, input, largest))
    return 0;
  if (stream.passes.count > kGuardedPasses && stream.searchTrials == 0 && PassesRanAway(flags, largest))
  {
    RestorePackState(context, stream, before);
    input.count = count;
    const int passCount = stream.passes.count;
    stream.passes.count = kGuardedPasses;
    if (!(flags & HybridFlag) && !input.silent)
      DecorrelateBlock(stream, work, count, monoData, !monoData && (flags & JointStereo));
    if (!WriteCodedBlock(context, stream, input, largest))
      return 0;
    // The passes beyond the fifth keep their terms and deltas for the next
    // block, but nothing they learnt.
    for (int k = kGuardedPasses; k < passCount; ++k)
    {
      StreamDecorrPass& pass = stream.passes.passes[k];
      pass.weightA = pass.weightB = 0;
      std::memset(pass.samplesA, 0, sizeof pass.samplesA);
      std::memset(pass.samplesB, 0, sizeof pass.samplesB);
    }
    stream.passes.count = passCount;
  }
  const uint32_t coded = input.count;
  stream.sampleIndex += coded;
  if (stream.shapingArray)
  {
    const uint32_t kept = stream.shapingSamples > coded ? stream.shapingSamples - coded : 0;
    std::memmove(stream.shapingArray, stream.shapingArray + coded, kept * sizeof(int16_t));
    stream.shapingSamples = kept;
  }
  return 1;
}

} // namespace Korva::Audio::DSP

// The encoder's configuration checks, block lengths, stream assignment and
// metadata, integer and hybrid coding.
#include "StreamCodecTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include <random>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Testing;

namespace {

// Each case starts from a two-channel 16-bit configuration that would pass, spoils it in one
// respect, and expects SetStreamConfiguration to return 0 and leave the matching text in
// errorText. The texts are compared whole, so rewording one in the encoder breaks this test.
TEST(StreamCodecEncoder, ConfigurationChecksFailWithTheirTexts)
{
  struct SCase
  {
    const char* error;
    // A plain function pointer is enough because the lambdas capture nothing. Each one edits the
    // configuration in place just before it is submitted.
    void (*change)(StreamCodecConfig&);
  };
  // Several rows depend on which check comes first. The last row changes nothing but
  // customBlockBytes and expects the extra mode text, so IntegerConfig must turn extra mode on.
  // The 32-bit row keeps that flag, so its width check has to win over the extra mode check, while
  // the multichannel row clears configFlags. The limits are probed just outside: 49 and 8001
  // samples fail here, while later tests encode with 50 and 8000.
  const SCase cases[] = {
      {"sample rate cannot be zero or negative!", [](StreamCodecConfig& c) { c.sampleRate = 0; }},
      {"invalid channel count!", [](StreamCodecConfig& c) { c.channelCount = 8193; }},
      {"invalid channel count!", [](StreamCodecConfig& c) { c.channelCount = 0; }},
      {"invalid custom block samples!", [](StreamCodecConfig& c) { c.customBlockSamples = 49; }},
      {"invalid custom block samples!", [](StreamCodecConfig& c) { c.customBlockSamples = 8001; }},
      {"invalid custom block bytes!", [](StreamCodecConfig& c) { c.customBlockBytes = 255; }},
      {"libwavpack not configured for DSD!", [](StreamCodecConfig& c) { c.qmode = 0x10, c.bytesPerSample = 1, c.bitsPerSample = 8; }},
      {"invalid bytes per sample!", [](StreamCodecConfig& c) { c.bytesPerSample = 5; }},
      {"invalid bits per sample!", [](StreamCodecConfig& c) { c.bitsPerSample = 17; }},
      {"block-bytes not available for > 24-bit audio!", [](StreamCodecConfig& c) { c.customBlockBytes = 1000, c.bytesPerSample = 4, c.bitsPerSample = 32; }},
      {"block-bytes not available for multichannel!", [](StreamCodecConfig& c) { c.customBlockBytes = 1000, c.configFlags = 0, c.channelCount = 3, c.channelMask = 7; }},
      {"block-bytes not available with extra mode!", [](StreamCodecConfig& c) { c.customBlockBytes = 1000; }},
  };
  for (const SCase& c : cases)
  {
    StreamCodecConfig config = IntegerConfig(2, 48000, 16, 2);
    c.change(config);
    // A refused configuration still leaves an open context that owns its error text, so the text
    // is read before CloseStreamCodec and the context is closed in each round.
    StreamCodecContext* context = OpenStreamEncoder(CollectBlock, nullptr, nullptr);
    EXPECT_EQ(SetStreamConfiguration(context, &config, -1, nullptr), 0);
    EXPECT_STREQ(context->errorText, c.error);
    CloseStreamCodec(context);
  }
  // Float data has its own width check, so 24 bits must be refused here although a 24-bit integer
  // configuration is accepted in the round-trip test below.
  StreamCodecConfig floats = FloatConfig(2, 48000, 0);
  floats.bitsPerSample = 24;
  StreamCodecContext* context = OpenStreamEncoder(CollectBlock, nullptr, nullptr);
  EXPECT_EQ(SetStreamConfiguration(context, &floats, -1, nullptr), 0);
  EXPECT_STREQ(context->errorText, "incorrect bits/bytes configuration for float data!");
  StreamCodecConfig identities = IntegerConfig(2, 48000, 16, 2);
  // The same context is used again after a refusal, which shows that a new failure replaces the
  // old text. The string "abc" has three characters for two channels, one too many.
  EXPECT_EQ(SetStreamConfiguration(context, &identities, -1, "abc"), 0);
  EXPECT_STREQ(context->errorText, "chan_ids longer than num channels!");
  CloseStreamCodec(context);
}

TEST(StreamCodecEncoder, BlockLengthFollowsTheRateAndChannels)
{
  struct SCase
  {
    int rate;
    int channels;
    uint32_t length;
  };
  // A block length of 0 leaves the choice to the encoder. Four rows come out as rate / 75: 44100
  // gives 588, 48000 gives 640, 22050 gives 294 and 96000 gives 1280. At 8000 Hz that would be a
  // fraction, and the expected 320 is rate / 25. With 16 channels at 192000 Hz, 2560 is halved to
  // 1280.
  for (const SCase& c : {SCase{44100, 2, 588}, SCase{48000, 2, 640}, SCase{22050, 2, 294}, SCase{8000, 2, 320},
                         SCase{192000, 16, 1280}, SCase{96000, 1, 1280}})
  {
    StreamCodecConfig config = FloatConfig(c.channels, c.rate, 0);
    StreamCodecContext* context = OpenStreamEncoder(CollectBlock, nullptr, nullptr);
    // The order matters: the configuration has to be accepted before packing is initialised, and
    // the && skips the second call if the first fails. The length is read only after both.
    ASSERT_TRUE(SetStreamConfiguration(context, &config, -1, nullptr) && InitStreamPacking(context));
    EXPECT_EQ(context->blockSamples, c.length) << c.rate << " Hz, " << c.channels << " channels";
    CloseStreamCodec(context);
  }
}

TEST(StreamCodecEncoder, ChannelsFormMonoAndStereoStreamsByMask)
{
  struct SCase
  {
    int channels;
    int mask;
    std::vector<bool> stereo;
  };
  // In the usual speaker order, mask 0x3F is front left and right, centre, low frequency, back
  // left and right, hence stereo, mono, mono, stereo. Mask 4 is a lone centre. With mask 0 no
  // speaker is named, so three channels become three mono streams.
  for (const SCase& c : {SCase{1, 4, {false}}, SCase{2, 3, {true}}, SCase{6, 0x3F, {true, false, false, true}},
                         SCase{3, 0, {false, false, false}}})
  {
    StreamCodecConfig config = FloatConfig(c.channels, 48000, 100);
    config.channelMask = c.mask;
    // The input is 100 frames and the block length is 100, so each stream yields exactly one block
    // and the number of blocks equals the number of streams.
    std::vector<int32_t> input(size_t(100) * size_t(c.channels));
    for (size_t i = 0; i < input.size(); ++i)
      input[i] = FloatBits(0.1f * float(i % 17) - float(i % 5) * 0.03f);
    const SEncoded encoded = Encode(config, input);
    ASSERT_TRUE(encoded.ok);
    const std::vector<std::vector<uint8_t>> blocks = SplitFrame(encoded);
    ASSERT_EQ(blocks.size(), c.stereo.size()) << c.channels;
    for (size_t s = 0; s < blocks.size(); ++s)
    {
      const uint32_t flags = LoadStreamHeader(blocks[s].data()).flags;
      EXPECT_EQ(!(flags & MonoFlag), c.stereo[s]) << s;
      // The initial and final flags bracket the streams that belong to the same frames. For a
      // single stream both are set on the one block, because s is 0 and also the last index.
      EXPECT_EQ(bool(flags & InitialBlock), s == 0);
      EXPECT_EQ(bool(flags & FinalBlock), s + 1 == blocks.size());
    }
    // Decoding puts the streams back together into interleaved channels, so an exact match also
    // proves that the streams were written in channel order.
    const SDecoded decoded = Decode(encoded.bytes, 100);
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_EQ(decoded.samples, input);
  }
}

TEST(StreamCodecEncoder, FlushEmitsWhatIsBufferedAndOnlyTheFirstBlockCarriesTheTotals)
{
  // 32 frames do not fill a block of 50, so nothing would come out without the flush, and the
  // header must give the real 32 rather than the configured length.
  std::vector<int32_t> input(2 * 32);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = FloatBits(std::sin(float(i)));
  const SEncoded one = Encode(FloatConfig(2, 48000, 50), input);
  ASSERT_TRUE(one.ok);
  ASSERT_EQ(one.blockSizes.size(), 1u);
  EXPECT_EQ(LoadStreamHeader(one.bytes.data()).blockSamples, 32);

  // 150 frames are exactly three blocks of 50, with no short block at the end.
  std::vector<int32_t> longer(2 * 150);
  for (size_t i = 0; i < longer.size(); ++i)
    longer[i] = FloatBits(0.3f * std::sin(0.1f * float(i)));
  const SEncoded three = Encode(FloatConfig(2, 48000, 50), longer);
  ASSERT_TRUE(three.ok);
  const std::vector<std::vector<uint8_t>> blocks = SplitFrame(three);
  ASSERT_EQ(blocks.size(), 3u);
  for (size_t b = 0; b < blocks.size(); ++b)
  {
    // Both flags gather over the whole block with |=, so the order of the sub-blocks does not
    // matter. They restart at false for each block, or the first block's hits would carry into the
    // later ones.
    bool config = false, total = false;
    for (const SSubBlock& sub : SplitBlock(blocks[b].data(), blocks[b].size()))
      config |= sub.id == IdConfigBlock, total |= sub.id == IdTotalSamples;
    EXPECT_EQ(config, b == 0);
    EXPECT_EQ(total, b == 0);
  }
  EXPECT_EQ(Decode(three.bytes, 150).samples, longer);
}

TEST(StreamCodecEncoder, SilenceGetsNoPassesAndARunCodedBitstream)
{
  // 1280 zeros are 640 stereo frames, exactly one block, so encoded.bytes can go to SplitBlock
  // directly without being split into blocks first.
  const SEncoded encoded = Encode(FloatConfig(2, 48000, 640), std::vector<int32_t>(1280, 0));
  ASSERT_TRUE(encoded.ok);
  // Without this flag the size checks would pass unnoticed if the block held no bitstream
  // sub-block, since they sit inside the loop.
  bool sawBitstream = false;
  for (const SSubBlock& sub : SplitBlock(encoded.bytes.data(), encoded.bytes.size()))
  {
    if (sub.id == IdDecorrelation)
    {
      EXPECT_EQ(sub.data, std::vector<uint8_t>{0});
    }
    if (sub.id == IdMainBitstream)
    {
      sawBitstream = true;
      EXPECT_GE(sub.data.size(), 2u);
      EXPECT_LE(sub.data.size(), 8u) << "a run, not 1280 words";
    }
  }
  EXPECT_TRUE(sawBitstream);
}

// Integer data of every width, with the format's own shift and with common
// low bits removed.
TEST(StreamCodecEncoder, IntegersOfEveryWidthRoundTrip)
{
  struct SCase
  {
    int bits;
    int bytes;
    int channels;
    int lowZeros;
  };
  std::mt19937 random(5);
  for (const SCase& c : {SCase{8, 1, 2, 0}, SCase{16, 2, 1, 0}, SCase{20, 3, 2, 0}, SCase{24, 3, 2, 4},
                         SCase{32, 4, 2, 0}, SCase{32, 4, 1, 0}, SCase{28, 4, 2, 0}})
  {
    SCOPED_TRACE(std::to_string(c.bits) + " bits in " + std::to_string(c.bytes));
    const uint32_t frames = 1000;
    std::vector<int32_t> input(size_t(frames) * size_t(c.channels));
    std::normal_distribution<double> noise(0, 0.01);
    for (size_t i = 0; i < input.size(); ++i)
    {
      // Dividing i by the channel count gives the frame index, so both channels follow the same
      // sine while each value draws its own noise. That leaves correlation between channels as
      // well as a noisy residual.
      const double v = 0.6 * std::sin(0.013 * double(i / size_t(c.channels))) + noise(random);
      // The scale is 2^(bits - 1): 32768 for 16 bits. 64-bit arithmetic is used because the 32-bit
      // case scales by 2^31, which an int32_t cannot hold.
      int64_t sample = int64_t(std::llround(v * std::ldexp(1.0, c.bits - 1)));
      // Clamps to the signed range of the width, for example -32768 to 32767 for 16 bits. Noise
      // has no upper bound, so a rare large draw could otherwise leave the range.
      sample = std::clamp<int64_t>(sample, -(int64_t(1) << (c.bits - 1)), (int64_t(1) << (c.bits - 1)) - 1);
      // Clears the low bits by shifting down and back: with lowZeros 4, a sample of 100 becomes 6
      // and then 96. The encoder should find these common zeros and store their count instead of
      // coding them.
      sample = (sample >> c.lowZeros) << c.lowZeros;
      // Samples sit at the top of their container: 20 bits in 3 bytes and 28 bits in 4 bytes both
      // move up by 4, so -1 becomes -16. The shift is done unsigned, and the conversion back
      // restores the sign.
      input[i] = int32_t(uint32_t(sample) << (c.bytes * 8 - c.bits));
      if (c.bytes * 8 - c.bits == 0 && c.bytes < 4)
        input[i] = int32_t(sample);
    }
    const SEncoded encoded = Encode(IntegerConfig(c.channels, 44100, c.bits, c.bytes, int(frames)), input);
    ASSERT_TRUE(encoded.ok) << encoded.error;
    if (c.lowZeros)
      for (const SSubBlock& sub : SplitBlock(encoded.bytes.data(), encoded.bytes.size()))
        if (sub.id == IdInt32Info)
        {
          EXPECT_EQ(sub.data[1], c.lowZeros) << "zeros of sub-block 0x09";
        }
    const SDecoded decoded = Decode(encoded.bytes, frames);
    EXPECT_EQ(decoded.crcErrors, 0u);
    EXPECT_EQ(decoded.samples, input);
    EXPECT_TRUE(decoded.mode & ModeLossless);
  }
}

// Hybrid blocks: what the decoder rebuilds is what the encoder expected (its
// sample CRC matches), and the error shrinks by about 6 dB per bit of rate.
TEST(StreamCodecEncoder, HybridErrorStaysWithinTheBitRatesBound)
{
  const uint32_t frames = 2000;
  // Interleaved stereo, with separate noise and a different sine for each channel.
  std::vector<int32_t> input(2 * frames);
  std::mt19937 random(9);
  std::normal_distribution<float> noise(0, 0.02f);
  for (uint32_t f = 0; f < frames; ++f)
  {
    input[2 * f] = FloatBits(0.5f * std::sin(0.02f * float(f)) + noise(random));
    input[2 * f + 1] = FloatBits(0.4f * std::sin(0.031f * float(f)) + noise(random));
  }
  // Starts far above any possible result, so the first rate passes the comparison with its
  // predecessor and later rates must each improve on the one before.
  double previous = 1e9;
  for (float bitrate : {2.0f, 4.0f, 9.33f, 16.67f, 24.0f})
  {
    SCOPED_TRACE(bitrate);
    const SEncoded encoded = Encode(FloatConfig(2, 48000, 500, true, bitrate), input);
    ASSERT_TRUE(encoded.ok) << encoded.error;
    const SDecoded decoded = Decode(encoded.bytes, frames);
    ASSERT_TRUE(decoded.opened);
    // The CRC covers what the encoder expects the decoder to rebuild, not the original input. It
    // can therefore match although the coding is lossy, and a mismatch would mean that the two
    // sides have drifted apart.
    EXPECT_EQ(decoded.crcErrors, 0u);
    EXPECT_TRUE(decoded.mode & ModeHybrid);
    EXPECT_FALSE(decoded.mode & ModeLossless);
    double sum = 0, peak = 0;
    for (size_t i = 0; i < input.size(); ++i)
    {
      const double error = double(BitsFloat(decoded.samples[i])) - double(BitsFloat(input[i]));
      sum += error * error;
      peak = std::max(peak, std::fabs(error));
    }
    // The exponent of the bound is cut to a whole number. At rate 4.0, 0.5 becomes 0 and the bound
    // is 0.02; at 9.33, 5.83 becomes 5 and the bound is 0.02 / 32 = 0.000625. At 24.0 the formula
    // gives about 1.9e-8, below 2^-23 (about 1.2e-7), so the floor takes over.
    const double rms = std::sqrt(sum / double(input.size()));
    // The residual after prediction is about the noise (0.02); the coder
    // keeps about (rate - 2.2) bits of it, down to the step of the floats'
    // 24-bit integers (2^-23 at this level), which hybrid blocks keep no
    // extension below.
    EXPECT_LT(rms, std::max(0.02 * std::ldexp(1.0, -int(bitrate - 3.5)), std::ldexp(1.0, -23))) << "rms " << rms;
    EXPECT_LT(peak, 1.0);
    EXPECT_LT(rms, previous);
    previous = rms;
    // The rate is in bits per sample. At 4.0 the limit is 2000 * 2 * 5.5 / 8 + 200 = 2950 bytes,
    // where the extra 1.5 bits and 200 bytes leave room for headers and for overshoot.
    EXPECT_LT(encoded.bytes.size(), size_t(double(frames) * 2 * (bitrate + 1.5) / 8) + 200) << "size follows the rate";
  }
}

TEST(StreamCodecEntropy, BitrateRuleLeavesLowTargetsAtZero)
{
  struct SCase
  {
    uint32_t flags;
    int32_t bits;
    int32_t acc0, acc1;
  };
  const uint32_t hybrid = HybridFlag | HybridBitrate;
  // The nonzero rows fit bits - 568: 768 gives 200, while 567 and 539 fall below and give 0. Joint
  // stereo moves 128 from the first channel to the second, 72 and 328. At 600 only 32 is left per
  // channel, so the first stops at 0 and the second gets the whole 64. With balance as well, the
  // pair is 200 and 256. Without HybridBitrate the target has no effect.
  for (const SCase& c : {SCase{hybrid | MonoFlag, 567, 0, 0}, SCase{hybrid | FalseStereo, 539, 0, 0},
                         SCase{hybrid | MonoFlag, 768, 200, 0}, SCase{hybrid, 768, 200, 200},
                         SCase{hybrid | JointStereo, 768, 72, 328}, SCase{hybrid | JointStereo, 600, 0, 64},
                         SCase{hybrid | HybridBalance | JointStereo, 768, 200, 256}, SCase{HybridFlag, 2000, 0, 0}})
  {
    StreamEntropyState state;
    InitStreamEntropy(state, StreamWordsBlock{c.flags, c.bits});
    // The table gives the upper 16 bits of the accumulator, so a row of 200 stands for 200 *
    // 65536. The lower bits must be zero at the start of a block.
    EXPECT_EQ(state.bitrateAcc[0], c.acc0 << 16) << std::hex << c.flags << " " << std::dec << c.bits;
    EXPECT_EQ(state.bitrateAcc[1], c.acc1 << 16) << std::hex << c.flags << " " << std::dec << c.bits;
  }
}

TEST(StreamCodecEntropy, ScanningTrainsShortBlocksRepeatedly)
{
  // Each round moves median 0 of a constant magnitude towards it; 50
  // samples get 41 rounds, 2048 samples one.
  for (uint32_t count : {50u, 2048u})
  {
    std::vector<int32_t> values(count, 1000);
    StreamEntropyState scanned, byHand;
    // Unlike byHand, scanned gets no InitStreamEntropy call here, so the scan itself has to
    // produce the medians that coding from the initial state leaves.
    ScanStreamWords(scanned, StreamWordsBlock{MonoFlag, 0}, values.data(), count, 1);
    InitStreamEntropy(byHand, StreamWordsBlock{MonoFlag, 0});
    // Whole-number division gives 2097 / 50 = 41 rounds and 4095 / 2048 = 1 round. Longer blocks
    // never drop to zero rounds, because the numerator is at least count.
    const uint32_t rounds = (count + 2047) / count;
    EXPECT_EQ(rounds, count == 50 ? 41u : 1u);
    // One flat loop can stand for the rounds because the values are equal and the state is carried
    // from round to round, not reset.
    for (uint32_t i = 0; i < rounds * count; ++i)
      EstimateStreamWord(byHand, StreamWordsBlock{MonoFlag, 0}, 1000, 0);
    EXPECT_EQ(scanned.channels[0].median[0], byHand.channels[0].median[0]);
    EXPECT_EQ(scanned.channels[0].median[2], byHand.channels[0].median[2]);
  }
}

// A two-channel scan by either kernel moves every median as coding the
// words one by one would, forwards and backwards: on residual-like
// magnitudes that reach any of the three medians, and on magnitudes across
// the whole range, which drive the medians to their cap.
TEST(StreamCodecEntropy, TwoChannelScansMoveTheMediansAsCodingWouldByEitherKernel)
{
  std::mt19937 random(5);
  for (const EStreamKernel kernel : AvailableStreamKernels())
    for (const int topBit : {10, 31})
      for (const int direction : {1, -1})
        for (const uint32_t count : {50u, 640u})
        {
          SCOPED_TRACE(::testing::Message() << StreamKernelName(kernel) << ", magnitudes below 2^" << topBit << ", "
                                            << (direction < 0 ? "backwards, " : "forwards, ") << count << " frames");
          std::vector<int32_t> values(2 * count);
          for (int32_t& value : values)
          {
            // The shift is at least 31 - (topBit - 1), so 10 leaves values below 2^10 and 31
            // leaves values below 2^31. Drawing the shift at random spreads the magnitudes over
            // the bit lengths; plain random numbers would nearly all be large.
            const uint32_t bits = uint32_t(random()) >> (31 - (random() % uint32_t(topBit)));
            // The complement makes the negative half without overflow: 5 becomes -6 and 0 becomes
            // -1.
            value = random() & 1 ? int32_t(bits) : int32_t(~bits);
          }
          // Puts both ends of the range into the data for certain, one in each channel, even when
          // the other magnitudes stay below 2^10. INT32_MIN matters most, since its negation does
          // not fit in 32 bits.
          values[1] = INT32_MIN;
          values[2] = INT32_MAX;
          const StreamWordsBlock block{0, 0};
          StreamEntropyState scanned, byHand;
          ScanStreamWords(scanned, block, values.data(), count, direction, kernel);
          InitStreamEntropy(byHand, block);
          // The state carries over between rounds, and each round starts again from the same end.
          // 50 frames take 41 rounds and 640 take 2687 / 640 = 4.
          for (uint32_t round = 0; round < (count + 2047) / count; ++round)
            for (uint32_t k = 0; k < count; ++k)
            {
              // Backwards reverses the frames only: within a frame channel 0 still comes before
              // channel 1.
              const uint32_t i = direction < 0 ? count - 1 - k : k;
              EstimateStreamWord(byHand, block, values[2 * i], 0);
              EstimateStreamWord(byHand, block, values[2 * i + 1], 1);
            }
          for (int c = 0; c < 2; ++c)
            for (int m = 0; m < 3; ++m)
              EXPECT_EQ(scanned.channels[c].median[m], byHand.channels[c].median[m])
                  << "channel " << c << " median " << m;
        }
}

} // namespace

namespace {

// A single 16-bit stream whose block cannot fit the block buffer: each block
// stops while room remains and the next one carries on.
TEST(StreamCodecEncoder, RoomWatchingShortensBlocksThatWouldOverflow)
{
  const uint32_t frames = 8000;
  std::vector<int32_t> input(2 * frames);
  std::mt19937 random(11);
  // Uniform noise over the full 16-bit range leaves prediction nothing to remove, so the blocks
  // are about as large as they can get.
  std::uniform_int_distribution<int32_t> noise(-32768, 32767);
  for (int32_t& v : input)
    v = noise(random);
  StreamCodecConfig config = IntegerConfig(2, 48000, 16, 2, 8000);
  config.configFlags = ConfigHighFlag;  // room watching is not used with extra mode
  const SEncoded encoded = Encode(config, input);
  ASSERT_TRUE(encoded.ok) << encoded.error;
  // Had the requested length been honoured, 8000 frames would have made a single block.
  ASSERT_GT(encoded.blockSizes.size(), 2u);
  uint32_t total = 0;
  for (const auto& block : SplitFrame(encoded))
  {
    EXPECT_LE(block.size(), kStreamBlockBufferLimit);
    // Adding up the lengths counts frames correctly because there is one stream. With several
    // streams the same frames would be counted once for each.
    total += LoadStreamHeader(block.data()).blockSamples;
  }
  EXPECT_EQ(total, frames);
  EXPECT_LT(LoadStreamHeader(encoded.bytes.data()).blockSamples, frames);
  const SDecoded decoded = Decode(encoded.bytes, frames);
  EXPECT_EQ(decoded.crcErrors, 0u);
  EXPECT_EQ(decoded.frames, frames);
  EXPECT_EQ(decoded.samples, input);
}

} // namespace

namespace {

// Noise shaping: with a shaping value of 1024 (automatic shaping at 64 kHz
// and above) the coding error of each sample is fed back into the next, so
// the noise is a first difference (lag-1 autocorrelation near -0.5); with
// shaping overridden off it is white. Dynamic shaping (below 64 kHz) still
// decodes to what the encoder expected.
TEST(StreamCodecEncoder, HybridNoiseShapingMovesTheErrorUpwards)
{
  const uint32_t frames = 4000;
  std::vector<int32_t> input(frames);
  std::mt19937 random(13);
  std::normal_distribution<float> noise(0, 0.05f);
  for (uint32_t f = 0; f < frames; ++f)
    input[f] = FloatBits(0.3f * std::sin(0.002f * float(f)) + noise(random));
  // The configuration is taken by value, so callers can reuse theirs. The checks inside are EXPECT
  // because googletest's ASSERT returns without a value, which a lambda returning a double does
  // not allow.
  const auto lagOneCorrelation = [&](StreamCodecConfig config) {
    const SEncoded encoded = Encode(config, input);
    EXPECT_TRUE(encoded.ok);
    const SDecoded decoded = Decode(encoded.bytes, frames);
    EXPECT_EQ(decoded.crcErrors, 0u);
    std::vector<double> error(frames);
    for (uint32_t f = 0; f < frames; ++f)
      error[f] = double(BitsFloat(decoded.samples[f])) - double(BitsFloat(input[f]));
    // For a first difference w[n] - w[n-1] of white noise, the lag-1 sum is minus one variance and
    // the energy is two, hence -0.5. Both sums start at frame 1, so they run over the same frames.
    double lag = 0, zero = 0;
    for (uint32_t f = 1; f < frames; ++f)
      lag += error[f] * error[f - 1], zero += error[f] * error[f];
    return lag / zero;
  };
  StreamCodecConfig shaped = FloatConfig(1, 96000, 500, true, 4.0f);
  EXPECT_LT(lagOneCorrelation(shaped), -0.3);
  StreamCodecConfig flat = shaped;
  // Override without ConfigHybridShape selects no shaping at all, even at 96 kHz, where it would
  // otherwise be automatic.
  flat.configFlags |= ConfigShapeOverride;
  EXPECT_NEAR(lagOneCorrelation(flat), 0.0, 0.15);
  StreamCodecConfig dynamic = FloatConfig(1, 48000, 500, true, 4.0f);
  // The returned correlation is dropped on purpose: shaping varies along the signal here, so what
  // counts are the checks made inside the lambda.
  lagOneCorrelation(dynamic);
  StreamCodecConfig stereo = FloatConfig(2, 48000, 500, true, 3.0f);
  std::vector<int32_t> two(2 * frames);
  for (uint32_t f = 0; f < frames; ++f)
    two[2 * f] = input[f], two[2 * f + 1] = FloatBits(BitsFloat(input[f]) * 0.5f + 0.01f);
  const SEncoded encoded = Encode(stereo, two);
  ASSERT_TRUE(encoded.ok);
  EXPECT_EQ(Decode(encoded.bytes, frames).crcErrors, 0u);
}

// A fixed shaping weight past 1.0 would feed back more error than it took,
// growing until the decoder mutes every block: it is held to 1.0, and the
// stream decodes to what its encoder rebuilt.
TEST(StreamCodecEncoder, FixedShapingWeightsPastOneAreHeldToOne)
{
  // 20000 frames in blocks of 500 make 40 blocks, long enough for a growing feedback error to
  // show.
  const uint32_t frames = 20000;
  std::vector<int32_t> input(2 * frames);
  for (uint32_t f = 0; f < frames; ++f)
    input[2 * f] = input[2 * f + 1] = int32_t(std::lround(32767 * std::sin(0.3 * f)));
  // NaN is a case of its own: every ordered comparison with it is false, so a limit written as "if
  // greater than one" would let it through.
  for (const float weight : {16.0f, 32.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()})
  {
    SCOPED_TRACE(weight);
    StreamCodecConfig config = IntegerConfig(2, 44100, 16, 2, 500);
    // This replaces the helper's flags altogether, so hybrid coding is switched on by hand.
    // ConfigHybridShape together with the override makes the encoder take shapingWeight.
    config.configFlags = ConfigHybridFlag | ConfigHighFlag | ConfigShapeOverride | ConfigHybridShape;
    config.shapingWeight = weight;
    config.bitrate = 2.0f;
    const SEncoded encoded = Encode(config, input);
    ASSERT_TRUE(encoded.ok) << encoded.error;
    const SDecoded decoded = Decode(encoded.bytes, frames);
    EXPECT_EQ(decoded.crcErrors, 0u);
    EXPECT_EQ(decoded.frames, frames);
  }
}

} // namespace

namespace {
// Two passes run as a pair leave exactly what each leaves run alone: the
// residuals, weights and histories, for every pairing of term kinds.
TEST(StreamCodecDecorrelation, PairedPassesEqualPassesRunOneAtATime)
{
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> sample(-(1 << 20), 1 << 20);
  const auto makePass = [&](int32_t term, int32_t delta) {
    StreamDecorrPass pass{};
    pass.term = term;
    pass.delta = delta;
    // Starting weights run from -512 to 511. The histories are filled with random values too, so
    // an error in the first frames shows up instead of being hidden by zeros.
    pass.weightA = int32_t(random() % 1024) - 512;
    pass.weightB = int32_t(random() % 1024) - 512;
    for (int e = 0; e < 8; ++e)
      pass.samplesA[e] = sample(random), pass.samplesB[e] = sample(random);
    return pass;
  };
  // Compares only what a pass changes while it runs. The histories are compared entry by entry, so
  // the right values at the wrong positions also fail.
  const auto same = [](const StreamDecorrPass& a, const StreamDecorrPass& b) {
    return a.weightA == b.weightA && a.weightB == b.weightB &&
           std::memcmp(a.samplesA, b.samplesA, sizeof a.samplesA) == 0 &&
           std::memcmp(a.samplesB, b.samplesB, sizeof a.samplesB) == 0;
  };
  const std::vector<int32_t> stereoTerms = {1, 2, 5, 8, 17, 18, -1, -2, -3};
  // Mono leaves out the negative terms, which predict one channel from the other and need two
  // channels.
  const std::vector<int32_t> monoTerms = {1, 3, 8, 17, 18};
  for (const bool stereo : {true, false})
    for (int32_t first : stereo ? stereoTerms : monoTerms)
      for (int32_t second : stereo ? stereoTerms : monoTerms)
      {
        // 333 is odd and not a multiple of 8, so loops that work on groups of frames must also
        // handle a remainder, and the eight-entry history ends part-way round.
        const uint32_t count = 333;
        // Mono passes use only the first half of these buffers. Comparing the whole vectors
        // afterwards also shows that nothing was written past count.
        std::vector<int32_t> one(count * 2), other(count * 2);
        for (auto& value : one)
          value = sample(random);
        for (auto& value : other)
          value = sample(random);
        // The deltas differ, so a pair that applied one pass's delta to the other would give
        // different weights.
        StreamDecorrPass pairOne = makePass(first, 2), pairOther = makePass(second, 3);
        // The copies must be taken before anything runs, because a pass changes its own weights
        // and history and the buffer it works on.
        StreamDecorrPass aloneOne = pairOne, aloneOther = pairOther;
        std::vector<int32_t> expectedOne = one, expectedOther = other;
        (stereo ? DecorrelateStereo : DecorrelateMono)(aloneOne, expectedOne.data(), count);
        (stereo ? DecorrelateStereo : DecorrelateMono)(aloneOther, expectedOther.data(), count);
        DecorrelatePair(pairOne, one.data(), pairOther, other.data(), count, stereo);
        SCOPED_TRACE(::testing::Message() << (stereo ? "stereo " : "mono ") << first << " with " << second);
        EXPECT_EQ(one, expectedOne);
        EXPECT_EQ(other, expectedOther);
        EXPECT_TRUE(same(pairOne, aloneOne));
        EXPECT_TRUE(same(pairOther, aloneOther));
      }
}
} // namespace

namespace {
// The search's runs, a pass reading one buffer and writing another and a
// warm-up reading its buffer backwards, leave by either kernel what the
// in-place pass leaves over the same frames (the warm-up's over a reversed
// copy): the residuals, weights and histories. For every pairing of term
// kinds; on ordinary samples and on samples across the whole range, where
// the prediction and the residual wrap; with weights as the search starts
// them and far outside the cross terms' clip (which a vector run must not
// assume away, even when a silent start leaves them there past the first
// frames); and for blocks no longer than the frames that reach into the
// history.
TEST(StreamCodecDecorrelation, SearchPairRunsEqualInPlacePassesByEitherKernel)
{
  struct SRange
  {
    const char* name;
    int32_t lowest, highest;
    int32_t weightSpan;
    uint32_t silentFrames; // at the start, with a silent history
  };
  const SRange ranges[] = {
      {"ordinary samples", -(1 << 20), 1 << 20, 1024, 0},
      {"whole range", INT32_MIN, INT32_MAX, 1024, 0},
      {"weights past the clip", -(1 << 20), 1 << 20, 6000, 0},
      {"weights past the clip, silent start", -(1 << 20), 1 << 20, 6000, 10},
  };
  const std::vector<int32_t> stereoTerms = {1, 2, 5, 8, 17, 18, -1, -2, -3};
  const std::vector<int32_t> monoTerms = {1, 3, 8, 17, 18};
  std::mt19937 random(11);
  const auto samePass = [](const StreamDecorrPass& a, const StreamDecorrPass& b) {
    return a.weightA == b.weightA && a.weightB == b.weightB &&
           std::memcmp(a.samplesA, b.samplesA, sizeof a.samplesA) == 0 &&
           std::memcmp(a.samplesB, b.samplesB, sizeof a.samplesB) == 0;
  };
  for (const EStreamKernel kernel : AvailableStreamKernels())
    for (const SRange& range : ranges)
      for (const bool stereo : {true, false})
        for (const uint32_t count : {uint32_t(6), uint32_t(301)})
          for (int32_t first : stereo ? stereoTerms : monoTerms)
            for (int32_t second : stereo ? stereoTerms : monoTerms)
            {
              SCOPED_TRACE(::testing::Message()
                           << StreamKernelName(kernel) << ", " << range.name << ", " << (stereo ? "stereo " : "mono ")
                           << count << " frames, " << first << " with " << second);
              // The distributions are built for each combination because their limits come from
              // the range. The generator is shared, so the data differ from one combination to the
              // next.
              std::uniform_int_distribution<int32_t> sample(range.lowest, range.highest);
              std::uniform_int_distribution<int32_t> weight(-range.weightSpan, range.weightSpan);
              const auto makePass = [&](int32_t term, int32_t delta) {
                StreamDecorrPass pass{};
                pass.term = term;
                pass.delta = delta;
                pass.weightA = weight(random);
                // In mono the second weight and history stay zero in both passes. They are still
                // compared, so a mono run that touched them would fail.
                pass.weightB = stereo ? weight(random) : 0;
                for (int e = 0; e < 8 && !range.silentFrames; ++e)
                  pass.samplesA[e] = sample(random), pass.samplesB[e] = stereo ? sample(random) : 0;
                return pass;
              };
              const uint32_t values = count * (stereo ? 2 : 1);
              std::vector<int32_t> one(values), other(values);
              for (auto& value : one)
                value = sample(random);
              for (auto& value : other)
                value = sample(random);
              // The limit matters for the short blocks: 10 silent stereo frames are 20 values, but
              // 6 frames hold only 12, so such a block is silent throughout.
              const uint32_t silentValues = std::min(values, range.silentFrames * (stereo ? 2 : 1));
              std::fill(one.begin(), one.begin() + silentValues, 0);
              std::fill(other.begin(), other.begin() + silentValues, 0);
              // The buffer is taken by value, so the caller's samples survive, while the pass is a
              // reference and collects the new weights and history.
              const auto inPlace = [&](StreamDecorrPass& pass, std::vector<int32_t> frames, bool reversed) {
                const uint32_t channels = stereo ? 2 : 1;
                // Swaps whole frames and keeps the channel order within each: with 6 frames, 0
                // trades with 5, 1 with 4 and 2 with 3. With 301 the middle frame stays where it
                // is.
                if (reversed)
                  for (uint32_t i = 0; i < count / 2; ++i)
                    for (uint32_t c = 0; c < channels; ++c)
                      std::swap(frames[channels * i + c], frames[channels * (count - 1 - i) + c]);
                (stereo ? DecorrelateStereo : DecorrelateMono)(pass, frames.data(), count);
                return frames;
              };

              const StreamDecorrPass startOne = makePass(first, 2), startOther = makePass(second, 7);
              StreamDecorrPass passOne = startOne, passOther = startOther;
              StreamDecorrPass expectedOne = startOne, expectedOther = startOther;
              std::vector<int32_t> outOne(values), outOther(values);
              DecorrelatePairInto(passOne, one.data(), outOne.data(), passOther, other.data(), outOther.data(), count,
                                  stereo, kernel);
              // The call to inPlace inside this check is what advances expectedOne, and the next
              // line does the same for expectedOther, so the pass comparisons have to come after
              // both.
              EXPECT_EQ(outOne, inPlace(expectedOne, one, false));
              EXPECT_EQ(outOther, inPlace(expectedOther, other, false));
              EXPECT_TRUE(samePass(passOne, expectedOne));
              EXPECT_TRUE(samePass(passOther, expectedOther));

              // The warm-up starts from the same state as the run above. Both sides must be reset,
              // as the first comparison has already advanced them.
              passOne = expectedOne = startOne;
              passOther = expectedOther = startOther;
              // A warm-up should only read its buffers, and these copies allow that to be checked
              // at the end.
              const std::vector<int32_t> keptOne = one, keptOther = other;
              WarmUpPair(passOne, one.data(), passOther, other.data(), count, stereo, kernel);
              // The residuals returned here are ignored: a warm-up yields only weights and
              // histories, so the passes are what is compared.
              inPlace(expectedOne, one, true);
              inPlace(expectedOther, other, true);
              EXPECT_TRUE(samePass(passOne, expectedOne)) << "warm-up";
              EXPECT_TRUE(samePass(passOther, expectedOther)) << "warm-up";
              EXPECT_EQ(one, keptOne);
              EXPECT_EQ(other, keptOther);
            }
}
} // namespace

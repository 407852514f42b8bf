// The codec wrappers of the network stream: a packet of float channels into
// one frame and back into audio data.
#include "StreamCodecTestSupport.h"

#include <Korva/Audio/DSP/Streams/CAudioStream.h>
#include <Korva/Audio/IO/CAudioData.h>
#include <Korva/Audio/IO/StreamCodec/WavpackStreamDecode.h>
#include <Korva/Audio/IO/StreamCodec/WavpackStreamEncoder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Korva::Audio;
using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Testing;

namespace {

// Planar channels as the send filter holds them.
struct SPacket
{
  // Holds the samples that `At` reads back as the expected values. No vector is resized after its
  // pointer has gone to `Attach`, so the pointers stay valid while the packet lives.
  std::vector<std::vector<float>> channels;
  CAudioData data;

  SPacket(int count, int frames, int stride = 1)
  {
    channels.resize(size_t(count));
    data.GetChannels().SetSize(count);
    for (int c = 0; c < count; ++c)
    {
      // With a stride above 1 the slots between samples stay 0, so an encoder that ignored the
      // stride would read wrong values and be noticed.
      channels[size_t(c)].assign(size_t(frames) * size_t(stride), 0.0f);
      for (int i = 0; i < frames; ++i)
        channels[size_t(c)][size_t(i) * size_t(stride)] = 0.4f * std::sin(0.05f * float(i) * float(c + 1)) + 0.01f * float(c);
      data.GetChannels()[c].Attach(channels[size_t(c)].data(), frames, 0, stride, false);
    }
  }
  float At(int channel, int frame, int stride = 1) const { return channels[size_t(channel)][size_t(frame) * size_t(stride)]; }
};

// Sizes the buffer by the encoder's own upper bound and cuts it to what was written. A zero or
// negative result becomes an empty vector, which the tests take as failure.
std::vector<uint8_t> EncodePacket(WavpackStreamBaseEncoder& encoder, const SPacket& packet, int frames)
{
  std::vector<uint8_t> out(size_t(encoder.GetMaxEncodedSize(frames)));
  const int written = encoder.EncodeFrame(packet.data.GetStreams(), out.data(), frames);
  out.resize(size_t(std::max(written, 0)));
  return out;
}

TEST(WavpackStreamWrappers, StereoPacketDecodesToAudioDataOfItsShape)
{
  // The decoded channels are read one sample after the other, while `At` steps through the packet
  // by its stride, so the frame must come out the same for both layouts.
  for (int stride : {1, 3})
  {
    SPacket packet(2, 480, stride);
    WavpackStreamSingleFrameEncoder encoder(2);
    // The fractional rate has to be rounded, not cut off: 47999.6 must be decoded as 48000.
    encoder.Configure(480, 47999.6);
    encoder.SetLosslessMode(3);
    const std::vector<uint8_t> frame = EncodePacket(encoder, packet, 480);
    ASSERT_FALSE(frame.empty());
    std::vector<int32_t> scratch;
    // Starts at 99 so that the check for 0 below proves the decoder wrote the count.
    uint32_t crcErrors = 99;
    // The caller owns the returned audio data, hence the unique_ptr.
    std::unique_ptr<CAudioData> audio(DecodeWavpackStreamFrame(scratch, frame.data(), frame.size(), &crcErrors));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(crcErrors, 0u);
    EXPECT_EQ(audio->GetSampleRate(), 48000.0);
    EXPECT_EQ(audio->GetSamplesCount(), 480u);
    ASSERT_EQ(audio->GetChannels().GetCount(), 2);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 480; ++i)
        ASSERT_EQ(audio->GetChannels()[c].GetReadData()[i], packet.At(c, i, stride)) << c << " " << i;
  }
}

TEST(WavpackStreamWrappers, ShortPacketsCodeAsBlocksOfAtLeastFiftySamples)
{
  // Ten frames are counted as fifty: 50 * 2 channels * 8 + 1024 = 1824 bytes.
  EXPECT_EQ(WavpackStreamBaseEncoder::GetMaxEncodedSize(10, 2), 50 * 2 * 8 + 1024);
  SPacket packet(1, 10);
  WavpackStreamSingleFrameEncoder encoder(1);
  encoder.Configure(10, 44100);
  const std::vector<uint8_t> frame = EncodePacket(encoder, packet, 10);
  ASSERT_FALSE(frame.empty());
  // Only the configured block length is raised to 50. The block header still tells the true 10
  // samples, so no padding reaches the decoded audio.
  EXPECT_EQ(encoder.GetConfig().customBlockSamples, 50);
  EXPECT_EQ(LoadStreamHeader(frame.data()).blockSamples, 10);
  std::vector<int32_t> scratch;
  std::unique_ptr<CAudioData> audio(DecodeWavpackStreamFrame(scratch, frame.data(), frame.size()));
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->GetSamplesCount(), 10u);
  EXPECT_EQ(audio->GetChannels()[0].GetReadData()[9], packet.At(0, 9));
}

TEST(WavpackStreamWrappers, ModesSetFlagsAndBitRates)
{
  struct SCase
  {
    bool lossy;
    int mode;
    double quality;
    int flags;
    float bitrate;
  };
  // The bit rate falls as the quality number rises, by 24 - 22 * quality: 0 gives 24, 1/3 gives
  // about 16.7 and 1 gives 2. A quality of 2 would give -20 and must end as 0 instead. For mode 3
  // the lossy and lossless flags differ only by 0x8.
  for (const SCase& c : {SCase{true, 3, 1.0, 0x02001008, 2.0f}, SCase{true, 3, 0.0, 0x02001008, 24.0f},
                         SCase{true, 0, 1.0 / 3, 0x02000208, float(24.0 - 22.0 / 3)}, SCase{true, 1, 2.0, 0x02000008, 0.0f},
                         SCase{false, 2, 0, 0x02000800, 0.0f}, SCase{false, 3, 0, 0x02001000, 0.0f}})
  {
    WavpackStreamSingleFrameEncoder encoder(2);
    if (c.lossy)
      encoder.SetLossyMode(c.mode, c.quality);
    else
      encoder.SetLosslessMode(c.mode);
    EXPECT_EQ(encoder.GetConfig().configFlags, c.flags);
    EXPECT_FLOAT_EQ(encoder.GetConfig().bitrate, c.bitrate);
  }
}

TEST(WavpackStreamWrappers, LossyPacketsStayCloseAndEncodersAreReusable)
{
  SPacket packet(2, 640);
  // One encoder serves all four qualities with a single `Configure`, so a new mode must take
  // effect on the next frame without anything left over from the one before.
  WavpackStreamSingleFrameEncoder encoder(2);
  encoder.Configure(640, 48000);
  for (double quality : {0.0, 1.0 / 3, 2.0 / 3, 1.0})
  {
    encoder.SetLossyMode(3, quality);
    const std::vector<uint8_t> frame = EncodePacket(encoder, packet, 640);
    ASSERT_FALSE(frame.empty()) << quality;
    std::vector<int32_t> scratch;
    uint32_t crcErrors = 0;
    std::unique_ptr<CAudioData> audio(DecodeWavpackStreamFrame(scratch, frame.data(), frame.size(), &crcErrors));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(crcErrors, 0u);
    double peak = 0;
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 640; ++i)
        peak = std::max(peak, double(std::fabs(audio->GetChannels()[c].GetReadData()[i] - packet.At(c, i))));
    // The first two qualities keep about 24 and 16.7 bits, and the error must stay under 0.01. The
    // last two have about 9.3 and 2 bits, so only a loose bound of 0.5 is asked of them.
    EXPECT_LT(peak, quality < 0.5 ? 0.01 : 0.5) << quality;
  }
}

TEST(WavpackStreamWrappers, FramesThatAreNotFloatAudioDecodeToNull)
{
  std::vector<int32_t> integers(2 * 200, 1000);
  // This frame is valid and encodes well; the wrapper must refuse it only because its samples are
  // integers.
  const SEncoded integerFrame = Encode(IntegerConfig(2, 48000, 16, 2, 200), integers);
  ASSERT_TRUE(integerFrame.ok);
  std::vector<int32_t> scratch;
  EXPECT_EQ(DecodeWavpackStreamFrame(scratch, integerFrame.bytes.data(), integerFrame.bytes.size()), nullptr);
  EXPECT_EQ(DecodeWavpackStreamFrame(scratch, "garbage", 7), nullptr);
  EXPECT_EQ(DecodeWavpackStreamFrame(scratch, nullptr, 0), nullptr);
}

// A configuration the codec refuses makes the encoder unusable for good.
TEST(WavpackStreamWrappers, RefusedConfigurationLeavesTheEncoderUnusable)
{
  SPacket packet(2, 100);
  WavpackStreamSingleFrameEncoder encoder(2);
  encoder.Configure(100, 0.2);  // rounds to 0 Hz
  // The refused rate shows up as an empty frame, and from then on the encoder reports itself
  // unusable.
  EXPECT_TRUE(EncodePacket(encoder, packet, 100).empty());
  EXPECT_FALSE(encoder.IsUsable());
  // A valid configuration does not revive the encoder; the caller needs a new one.
  encoder.Configure(100, 48000);
  EXPECT_TRUE(EncodePacket(encoder, packet, 100).empty());
}

} // namespace

namespace {

// A frame whose channel information claims far more channels than its
// blocks can hold is refused before the audio data is allocated.
TEST(WavpackStreamWrappers, FrameClaimingMoreChannelsThanItCanHoldIsRefused)
{
  std::vector<int32_t> input(2 * 100);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = FloatBits(0.001f * float(i));
  const SEncoded encoded = Encode(FloatConfig(2, 48000, 100), input);
  ASSERT_TRUE(encoded.ok);
  // The sub-block added next stores both counts less one, with the low bytes first and the high
  // bits sharing the third byte: 3999 is 0xF9F and 1999 is 0x7CF, which makes 9F CF 7F.
  std::vector<SSubBlock> subBlocks = SplitBlock(encoded.bytes.data(), encoded.bytes.size());
  // Long form: 4000 channels in 2000 streams, mask 0.
  subBlocks.push_back({IdChannelInfo, {uint8_t(3999 & 0xFF), uint8_t(1999 & 0xFF), uint8_t((3999 >> 8) | ((1999 >> 4) & 0xF0)), 0, 0, 0}});
  // Rebuilding the block also updates its size and its CRC-32, so the refusal comes from the
  // channel claim and not from damaged bytes.
  const std::vector<uint8_t> frame = JoinBlock(LoadStreamHeader(encoded.bytes.data()), subBlocks);
  std::vector<int32_t> scratch;
  EXPECT_EQ(DecodeWavpackStreamFrame(scratch, frame.data(), frame.size()), nullptr);
  // The scratch buffer is still empty, which shows that the frame was turned down before room was
  // made for 4000 channels.
  EXPECT_TRUE(scratch.empty());
}

} // namespace

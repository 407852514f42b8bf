// The server's message handling without sockets: payloads handed straight
// to HandleMessage, replies written to a scripted stream.

#include "Common/Korva/Audio/IO/TCPIO/CScriptedStream.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/IO/CAudioDataSerializer.h"
#include "Korva/Audio/IO/StreamCodec/WavpackStreamEncoder.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Audio/IO/TCPIO/NetworkMessage.h"
#include "Korva/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Korva::Audio::IO::TCPIO {
namespace {

namespace Keys = MessageKeys;
using Korva::Tests::CScriptedStream;
using Serialization::CMemDataObject;

// Channels differ in level: of two, channel 0 peaks at 0.25 and channel 1 at 0.5. The product is a
// double before the division, so (channel + 1) / channels is not cut to an integer. Sample 0 is
// zero in every channel, so it cannot tell sound from silence.
float TestSample(int channel, int channels, int i)
{
  return static_cast<float>(0.5 * std::sin(0.05 * i) * (channel + 1) / channels);
}

void FillPacket(CAudioData& audio, int channels, int samples, double rate)
{
  EXPECT_TRUE(audio.AllocatePlanar(channels, static_cast<uint64_t>(samples)));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < samples; ++i)
      audio.GetChannels()[c].GetWriteData()[i] = TestSample(c, channels, i);
  audio.SetSampleRate(rate);
}

// The uncompressed form of a stream message, with the samples under the audio key. The caller
// keeps the audio and may change or drop it afterwards, as the payload has its own bytes.
CMessageBuffer StreamMessage(CAudioData& audio)
{
  CMemDataObject message;
  message.WriteString(Keys::kType, Keys::kStream);
  CAudioDataSerializer serializer(&audio);
  message.WriteObject(Keys::kAudio, serializer);
  // The serializer only points to the caller's audio and is detached before it goes out of scope.
  // The message is turned into bytes after this, so WriteObject must have taken the samples
  // already.
  serializer.SetAudioData(nullptr);
  CMessageBuffer payload;
  EXPECT_TRUE(SerializeMessage(message, payload));
  return payload;
}

// The packet lives only in this call; the returned payload does not refer to it.
CMessageBuffer StreamMessage(int channels, int samples, double rate)
{
  CAudioData audio;
  FillPacket(audio, channels, samples, rate);
  return StreamMessage(audio);
}

// The packet compressed as the send filter compresses it, with `damage`
// applied to the frame's bytes.
CMessageBuffer CompressedStreamMessage(CAudioData& audio, int samples, void (*damage)(std::vector<uint8_t>&))
{
  DSP::WavpackStreamSingleFrameEncoder encoder(audio.GetStreams().GetCount());
  encoder.Configure(samples, audio.GetSampleRate());
  encoder.SetLossyMode(3, 2.0 / 3.0);
  // Room for the largest possible frame first, then cut to the bytes the encoder wrote, so that
  // damage gets the real frame without unused space behind it.
  std::vector<uint8_t> frame(static_cast<size_t>(encoder.GetMaxEncodedSize(samples)));
  frame.resize(static_cast<size_t>(encoder.EncodeFrame(audio.GetStreams(), frame.data(), samples)));
  EXPECT_FALSE(frame.empty());
  // Called without a check, so it must not be null; an undamaged frame takes a function that does
  // nothing. As a plain function pointer it accepts only lambdas without captures.
  damage(frame);
  CMemDataObject message;
  message.WriteString(Keys::kType, Keys::kStream);
  // The message holds nothing but its type and the frame, with no rate or channel count beside it.
  message.WriteData(Keys::kCompressedAudio, frame.data(), frame.size());
  CMessageBuffer payload;
  EXPECT_TRUE(SerializeMessage(message, payload));
  return payload;
}

// What the owner's audio thread gets: `count` samples of each channel.
std::vector<std::vector<float>> PullAll(CNetworkStreamBuffer& buffer, int channels, int count)
{
  DSP::CDynamicAudioStreams outputs;
  outputs.SetSize(channels);
  for (int c = 0; c < channels; ++c)
    outputs.GetItem(c).SetSize(count);
  DSP::FilterProcessRecord block;
  block.outputs = &outputs;
  block.samplesCount = count;
  // Callers ask for exactly the samples one message queued, so that each pull ends where the next
  // packet begins.
  EXPECT_TRUE(buffer.Pull(block, true, nullptr));
  std::vector<std::vector<float>> pulled(static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c)
  {
    const DSP::AudioStreamView view = outputs.GetItem(c).GetReadView();
    // A silent view counts as zeros and its data is not read. Otherwise samples lie stride floats
    // apart: with a stride of 2, sample 3 is data[6].
    for (int i = 0; i < count; ++i)
      pulled[static_cast<size_t>(c)].push_back(view.silent ? 0.0f : view.data[static_cast<ptrdiff_t>(i) * view.stride]);
  }
  return pulled;
}

TEST(ThreadedTCPAudioMIDIServerTest, ResamplesOnlyTheChannelsTheBufferHas)
{
  struct Case
  {
    const char* name;
    int packetChannels;
    int samples;
    double rate;
    // An upper limit and not an exact count; the test also wants more than 0.
    int expectedFill;
  };
  // Server at 48 kHz with a stereo buffer. A 44.1 kHz packet of 441 samples
  // becomes at most ceil(441 x 48000 / 44100) = 480; the converter's own
  // delay takes some of the first packet.
  const Case cases[] = {
      {"more channels than the buffer", 6, 441, 44100, 480},
      {"fewer channels than the buffer", 1, 441, 44100, 480},
      {"same rate, no conversion", 4, 441, 48000, 441},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The server is never started: HandleMessage runs on this thread, so the fill can be checked
    // right after it without waiting. A new server for each case keeps converter state from one
    // case out of the next.
    ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, 48000);
    ASSERT_TRUE(server.GetBuffer()->SetChannels(2, 4096));
    server.GetBuffer()->Reset(48000);
    const CMessageBuffer payload = StreamMessage(c.packetChannels, c.samples, c.rate);
    CScriptedStream replies;
    EXPECT_TRUE(server.HandleMessage(payload.data(), payload.size(), replies));
    EXPECT_GT(server.GetBuffer()->GetFill(), 0);
    EXPECT_LE(server.GetBuffer()->GetFill(), c.expectedFill);
    EXPECT_TRUE(replies.GetWritten().empty()) << "a version 0 client gets no stream reply";
  }
}

TEST(ThreadedTCPAudioMIDIServerTest, ConnectAnswersAndResetsWhileHostileMessagesAreIgnored)
{
  ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, 48000);
  ASSERT_TRUE(server.GetBuffer()->SetChannels(2, 4096));
  server.GetBuffer()->SetServerName("Unit Server");
  CMemDataObject connect;
  connect.WriteString(Keys::kType, Keys::kConnect);
  // Having sent a version, this client is not treated as version 0, the value of a client that
  // sends none.
  connect.WriteInt(Keys::kVersion, 3);
  connect.WriteString(Keys::kClient, "unit");
  CMessageBuffer payload;
  ASSERT_TRUE(SerializeMessage(connect, payload));
  CScriptedStream replies;
  ASSERT_TRUE(server.HandleMessage(payload.data(), payload.size(), replies));
  EXPECT_EQ(server.GetClientVersion(), 3);
  EXPECT_EQ(server.GetBuffer()->GetClientName(), "unit");

  // The reply is read back through the frame reader, so its header is checked along with its
  // content.
  CScriptedStream read(replies.GetWritten());
  CFrameReader reader;
  CMessageBuffer reply;
  ASSERT_GT(reader.ReadMessageFrame(read, reply, 0), 0);
  CMemDataObject answer;
  ASSERT_TRUE(ParseMessage(reply.data(), reply.size(), answer));
  std::string name;
  int channels = 0;
  EXPECT_TRUE(ReadText(answer, Keys::kServer, name));
  EXPECT_EQ(name, "Unit Server");
  EXPECT_TRUE(answer.ReadInt(Keys::kChannelCount, channels));
  EXPECT_EQ(channels, 2);

  // A non-finite round trip is not believed.
  CMemDataObject stream;
  stream.WriteString(Keys::kType, Keys::kStream);
  // The message has no audio, so the round trip is the only value under test.
  stream.WriteDouble(Keys::kRoundTrip, std::nan(""));
  ASSERT_TRUE(SerializeMessage(stream, payload));
  EXPECT_TRUE(server.HandleMessage(payload.data(), payload.size(), replies));
  // -1 stands for no known delay; the NaN must not replace it.
  EXPECT_EQ(server.GetNetworkDelay(), -1.0);

  // True here means that the connection is kept, not that the message was understood.
  const uint8_t junk[] = {'K', 'v', 'M', 'm', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_TRUE(server.HandleMessage(junk, sizeof(junk), replies)) << "ignored, the connection stays";
}

// Outside input: samples that are no number never reach the owner, and a
// damaged compressed frame plays as silence in its place; each such packet
// is counted once.
TEST(ThreadedTCPAudioMIDIServerTest, AudioThatIsNoNumberOrDamagedPlaysAsSilenceAndIsCounted)
{
  constexpr int kSamples = 256;
  ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, 48000);
  CNetworkStreamBuffer& buffer = *server.GetBuffer();
  ASSERT_TRUE(buffer.SetChannels(2, 4096));
  buffer.Reset(48000);
  CScriptedStream replies;

  CAudioData raw;
  FillPacket(raw, 2, kSamples, 48000);
  // Huge finite samples too: they turn infinite at the first gain after them.
  const float poison[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 2e38f, -std::numeric_limits<float>::max(),
                          1e6f};
  // Bad values alternate between the channels: k = 0 goes to channel 0 at sample 10, k = 1 to
  // channel 1 at sample 20, and so on up to channel 1 at sample 60.
  for (int k = 0; k < 6; ++k)
    raw.GetChannels()[k % 2].GetWriteData()[10 * (k + 1)] = poison[k];
  // A hot but real signal (+24 dBFS) plays as sent.
  raw.GetChannels()[0].GetWriteData()[200] = 16.0f;
  const CMessageBuffer rawPayload = StreamMessage(raw);
  ASSERT_TRUE(server.HandleMessage(rawPayload.data(), rawPayload.size(), replies));
  // One, although six samples were bad: packets are counted, not samples.
  EXPECT_EQ(server.GetDamagedAudioCount(), 1u);
  std::vector<std::vector<float>> pulled = PullAll(buffer, 2, kSamples);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kSamples; ++i)
    {
      // The loop above in reverse, with k = i / 10 - 1. Sample 30 gives k = 2, so it is expected
      // as zero in channel 0 and as sent in channel 1.
      const bool poisoned = i % 10 == 0 && i >= 10 && i <= 60 && (i / 10 - 1) % 2 == c;
      const float sent = c == 0 && i == 200 ? 16.0f : TestSample(c, 2, i);
      // Exact equality also shows that the neighbours of a bad sample pass through unchanged.
      ASSERT_EQ(pulled[static_cast<size_t>(c)][static_cast<size_t>(i)], poisoned ? 0.0f : sent) << c << " " << i;
    }

  // A lossy frame whose float parameters took one flipped bit.
  CAudioData clean;
  FillPacket(clean, 2, kSamples, 48000);
  const CMessageBuffer damaged = CompressedStreamMessage(clean, kSamples, [](std::vector<uint8_t>& frame) {
    // Walks the sub-blocks, each an id byte, a length byte counted in 2-byte words, and the body.
    // A length of 2 therefore steps on by 2 + 4 = 6 bytes. The loop's limit keeps the byte at
    // offset 4, changed below, inside the frame.
    for (size_t at = 12; at + 6 <= frame.size(); at += 2u + 2u * frame[at + 1])
      if ((frame[at] & 0x3F) == 0x08)  // the float parameters' sub-block
      {
        // The XOR flips a single bit and leaves every length in the frame as it was, so the frame
        // can still be walked.
        frame[at + 4] ^= 0x08;         // its maximum exponent
        return;
      }
    // Reached only when nothing was changed; without it a later check would fail with no hint of
    // the cause.
    ADD_FAILURE() << "no float parameters";
  });
  ASSERT_TRUE(server.HandleMessage(damaged.data(), damaged.size(), replies));
  EXPECT_EQ(server.GetDamagedAudioCount(), 2u);
  // The damaged packet still fills its 256 samples, so audio after it keeps its place in time.
  pulled = PullAll(buffer, 2, kSamples);
  for (const std::vector<float>& channel : pulled)
    for (float sample : channel)
      ASSERT_EQ(sample, 0.0f);

  // The counter-check: the same audio and encoder settings without the flipped bit, so the silence
  // above can only come from the damage.
  const CMessageBuffer sound = CompressedStreamMessage(clean, kSamples, [](std::vector<uint8_t>&) {});
  ASSERT_TRUE(server.HandleMessage(sound.data(), sound.size(), replies));
  EXPECT_EQ(server.GetDamagedAudioCount(), 2u) << "a sound frame is not counted";
  pulled = PullAll(buffer, 2, kSamples);
  // The frame is lossy, hence the tolerance. The expected value is 0.5 x sin(5), about -0.48, so
  // silence would not pass.
  EXPECT_NEAR(pulled[1][100], TestSample(1, 2, 100), 0.01);
}

} // namespace
} // namespace Korva::Audio::IO::TCPIO

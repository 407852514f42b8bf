// The server's message handling without sockets: payloads handed straight
// to HandleMessage, replies written to a scripted stream.

#include "Common/Korva/Audio/IO/TCPIO/CScriptedStream.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/IO/CAudioDataSerializer.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Audio/IO/TCPIO/NetworkMessage.h"
#include "Korva/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Korva/Serialization/CMemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Korva::Audio::IO::TCPIO {
namespace {

namespace Keys = MessageKeys;
using Korva::Tests::CScriptedStream;
using Serialization::CMemDataObject;

CMessageBuffer StreamMessage(int channels, int samples, double rate)
{
  CAudioData audio;
  EXPECT_TRUE(audio.AllocatePlanar(channels, static_cast<uint64_t>(samples)));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < samples; ++i)
      audio.GetChannels()[c].GetWriteData()[i] = static_cast<float>(0.5 * std::sin(0.05 * i) * (c + 1) / channels);
  audio.SetSampleRate(rate);
  CMemDataObject message;
  message.WriteString(Keys::kType, Keys::kStream);
  CAudioDataSerializer serializer(&audio);
  message.WriteObject(Keys::kAudio, serializer);
  serializer.SetAudioData(nullptr);
  CMessageBuffer payload;
  EXPECT_TRUE(SerializeMessage(message, payload));
  return payload;
}

TEST(ThreadedTCPAudioMIDIServerTest, ResamplesOnlyTheChannelsTheBufferHas)
{
  struct Case
  {
    const char* name;
    int packetChannels;
    int samples;
    double rate;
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
  connect.WriteInt(Keys::kVersion, 3);
  connect.WriteString(Keys::kClient, "unit");
  CMessageBuffer payload;
  ASSERT_TRUE(SerializeMessage(connect, payload));
  CScriptedStream replies;
  ASSERT_TRUE(server.HandleMessage(payload.data(), payload.size(), replies));
  EXPECT_EQ(server.GetClientVersion(), 3);
  EXPECT_EQ(server.GetBuffer()->GetClientName(), "unit");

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
  stream.WriteDouble(Keys::kRoundTrip, std::nan(""));
  ASSERT_TRUE(SerializeMessage(stream, payload));
  EXPECT_TRUE(server.HandleMessage(payload.data(), payload.size(), replies));
  EXPECT_EQ(server.GetNetworkDelay(), -1.0);

  const uint8_t junk[] = {'K', 'v', 'M', 'm', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_TRUE(server.HandleMessage(junk, sizeof(junk), replies)) << "ignored, the connection stays";
}

} // namespace
} // namespace Korva::Audio::IO::TCPIO

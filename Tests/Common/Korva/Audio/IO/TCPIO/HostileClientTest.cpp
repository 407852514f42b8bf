// The server against a client written in Python (Tests/.../hostile_client.py)
// that sends malformed and hostile frames: after each the server answers a
// well-formed "Connect", nothing hostile reaches the stream buffer, and each
// connection that sent what is not this protocol is reported once.

#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Audio/IO/CAudioDataSerializer.h"
#include "Korva/Audio/IO/TCPIO/CNetworkStreamBuffer.h"
#include "Korva/Audio/IO/TCPIO/NetworkMessage.h"
#include "Korva/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Support/LogLines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Korva::Audio::IO::TCPIO {
namespace {

namespace Keys = MessageKeys;
using Serialization::CMemDataObject;

void WriteFrame(const std::filesystem::path& path, const CMemDataObject& message)
{
  CMessageBuffer payload;
  ASSERT_TRUE(SerializeMessage(message, payload));
  uint8_t header[kFrameHeaderSize];
  MakeFrameHeader(payload.size(), header);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(header), sizeof(header));
  file.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
}

CMemDataObject StreamWithRate(double rate)
{
  CAudioData audio;
  EXPECT_TRUE(audio.AllocatePlanar(2, 64));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 64; ++i)
      audio.GetChannels()[c].GetWriteData()[i] = 0.25f;
  audio.SetSampleRate(rate);
  CMemDataObject message;
  message.WriteString(Keys::kType, Keys::kStream);
  CAudioDataSerializer serializer(&audio);
  message.WriteObject(Keys::kAudio, serializer);
  serializer.SetAudioData(nullptr);
  return message;
}

void WriteHostileFrames(const std::filesystem::path& folder)
{
  CMemDataObject connect;
  connect.WriteString(Keys::kType, Keys::kConnect);
  connect.WriteString(Keys::kClient, "python");
  connect.WriteInt(Keys::kVersion, 3);
  WriteFrame(folder / "connect.bin", connect);

  CMemDataObject midi;
  midi.WriteInt("count", -1);
  const uint8_t record[12] = {0x90, 60, 100, 0};
  midi.WriteData("events", record, sizeof(record));
  CMemDataObject negative = StreamWithRate(1e-3);
  negative.WriteObject(Keys::kMIDI, Serialization::CMemDataObjectWriter(midi));
  WriteFrame(folder / "negative_midi_count.bin", negative);

  WriteFrame(folder / "bad_rate.bin", StreamWithRate(5));
  WriteFrame(folder / "zero_rate.bin", StreamWithRate(0));
  WriteFrame(folder / "huge_rate.bin", StreamWithRate(1e300));

  CMemDataObject compressed;
  compressed.WriteString(Keys::kType, Keys::kStream);
  const char garbage[] = "wpsb but not really a block of the stream codec";
  compressed.WriteData(Keys::kCompressedAudio, garbage, sizeof(garbage));
  WriteFrame(folder / "bad_compressed.bin", compressed);

  CMemDataObject unknown;
  unknown.WriteString(Keys::kType, "Reboot");
  WriteFrame(folder / "unknown_type.bin", unknown);
}

TEST(HostileClientTest, ServerSurvivesEveryHostileFrameAndKeepsServing)
{
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("korva-hostile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  WriteHostileFrames(folder);

  CoreUtilities::CMemMessageLog log;
  auto server = std::make_unique<ThreadedTCPAudioMIDIServer>("127.0.0.1", 0, 48000);
  server->SetMessageLog(&log);
  ASSERT_TRUE(server->GetBuffer()->SetChannels(2, 40960));
  server->GetBuffer()->SetServerName("Hostile Test");
  ASSERT_TRUE(server->Start());
  server->EnableStreaming();

  const std::string command = std::string("timeout 120 ") + KORVA_SYSTEM_PYTHON + " " + KORVA_TEST_SOURCE_DIR +
                              "/Common/Korva/Audio/IO/TCPIO/hostile_client.py " +
                              std::to_string(server->GetBoundPort()) + " " + folder.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(server->GetBuffer()->GetFill(), 0) << "no hostile audio was pushed";
  EXPECT_NE(server->GetActiveBuffer(), nullptr) << "the server thread still runs";
  // Bad magic, garbage before a frame, a false magic start, a payload that
  // is no data object and the four hostile lengths are foreign; the absurd
  // rates (5 Hz, 0 Hz and 1e300 Hz on one connection) and the negative MIDI
  // count's packet at 0.001 Hz are well-formed but played nowhere. Each is
  // said once per connection; the log is read once the server thread,
  // which writes it, has ended.
  EXPECT_EQ(server->GetForeignConnectionCount(), 8u);
  EXPECT_EQ(server->GetUnplayableConnectionCount(), 2u);
  server.reset();
  const std::vector<std::string> lines = Korva::Testing::LogLinesStartingWith(log, 0, "Network audio: a peer on port");
  EXPECT_EQ(lines.size(), 8u);
  const std::vector<std::string> unplayable =
      Korva::Testing::LogLinesStartingWith(log, 0, "Network audio: the peer on port");
  ASSERT_EQ(unplayable.size(), 2u);
  EXPECT_NE(unplayable[0].find("cannot be played"), std::string::npos) << unplayable[0];
  EXPECT_EQ(lines.size() + unplayable.size(), static_cast<size_t>(log.GetMessageCount())) << "nothing else is said";
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Korva::Audio::IO::TCPIO

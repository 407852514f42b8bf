// The transport driven by incoming MIDI (tap tempo, transport controllers,
// time code and clock following) and the clock and time code sent, as
// sequences of events with the transport they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "KorvaExt/StandAlonePlugin/Engine/CMIDITransportSync.h"
#include "KorvaExt/StandAlonePlugin/Engine/CTransportInfo.h"

namespace {
using Korva::Audio::MIDI::CBufferMIDITarget;
using Korva::Audio::MIDI::CMIDIEvent;
using KorvaExt::StandAlonePlugin::CMIDITransportSync;
using KorvaExt::StandAlonePlugin::CTransportInfo;
using KorvaExt::StandAlonePlugin::SMIDISyncSettings;

CMIDIEvent Bytes(std::initializer_list<uint8_t> bytes, double time = 0.0, int port = -1)
{
  CMIDIEvent event;
  event.SetSize(static_cast<int>(bytes.size()));
  int at = 0;
  for (uint8_t byte : bytes)
    event.GetWritableData()[at++] = byte;
  event.SetTime(time);
  event.SetPort(port);
  return event;
}

// The pieces of at most four bytes in which a SysEx message arrives.
std::vector<CMIDIEvent> SysEx(const std::vector<uint8_t>& message, double time = 0.0)
{
  std::vector<CMIDIEvent> pieces;
  for (size_t at = 0; at < message.size(); at += 4)
  {
    CMIDIEvent piece;
    const size_t size = std::min<size_t>(4, message.size() - at);
    piece.SetSize(static_cast<int>(size));
    for (size_t byte = 0; byte < size; ++byte)
      piece.GetWritableData()[byte] = message[at + byte];
    piece.SetTime(time);
    pieces.push_back(piece);
  }
  return pieces;
}

// The user-bits message carrying four characters, as the time code sender
// writes it: one nibble per data byte, high nibble first.
std::vector<uint8_t> UserBits(const char* text)
{
  std::vector<uint8_t> message{0xF0, 0x7F, 0x7F, 0x01, 0x02};
  for (int at = 0; at < 4; ++at)
  {
    message.push_back(static_cast<uint8_t>(static_cast<uint8_t>(text[at]) >> 4));
    message.push_back(static_cast<uint8_t>(text[at] & 0x0F));
  }
  message.push_back(0x00);
  message.push_back(0xF7);
  return message;
}

class CMIDITransportSyncTest : public ::testing::Test
{
protected:
  CMIDITransportSyncTest()
  {
    m_transport.sampleRate = 48000.0;
    m_settings.sampleRate = 48000.0;
    m_settings.tapTempo = &m_tap;
    m_settings.playControl = &m_play;
    m_settings.recordControl = &m_record;
    m_settings.rewind = &m_rewind;
    for (auto* trigger : {&m_tap, &m_rewind})
    {
      trigger->SetMIDIEnabled(true);
      trigger->SetChannel(0);
    }
    m_tap.SetNumber(20);
    m_rewind.SetNumber(21);
    for (auto* control : {&m_play, &m_record})
    {
      control->SetMIDIEnabled(true);
      control->SetChannel(1);
      control->SetMin(0.0);
      control->SetMax(1.0);
    }
    m_play.SetNumber(22);
    m_record.SetNumber(23);
  }
  // One block of frames at block time (seconds), with the events given.
  Korva::Audio::MIDI::CBufferMIDITarget& Block(const std::vector<CMIDIEvent>& events, double blockTime,
                                               int frames = 512)
  {
    m_events.Clear();
    m_events.Reserve(static_cast<int>(events.size()) + 1);
    for (const CMIDIEvent& event : events)
      m_events.AddEvent(event);
    m_sync.ProcessInput(m_transport, m_settings, blockTime, m_events.GetEvents(), frames);
    return m_events;
  }

  CTransportInfo m_transport;
  SMIDISyncSettings m_settings;
  Korva::Audio::Plugin::CMIDIActionTriggerSetting m_tap;
  Korva::Audio::Plugin::CMIDIActionTriggerSetting m_rewind;
  Korva::Audio::Plugin::CMIDICCSetting m_play;
  Korva::Audio::Plugin::CMIDICCSetting m_record;
  CMIDITransportSync m_sync;
  CBufferMIDITarget m_events;
};

TEST_F(CMIDITransportSyncTest, TapsHalfASecondApartGive120AndALongPauseRestartsTheMeasure)
{
  m_settings.sampleRate = 44100.0;
  const double expected[] = {120.0, 120.0, 120.0, 120.0};
  for (int tap = 0; tap < 4; ++tap)
  {
    Block({Bytes({0xB0, 20, 0}, 0.0)}, tap * 0.5);
    if (tap > 0)
    {
      EXPECT_DOUBLE_EQ(m_transport.tempo, expected[tap]) << tap;
    }
  }
  m_transport.tempo = 100.0;
  Block({Bytes({0xB0, 20, 127}, 0.0)}, 1.5 + 5.0);
  EXPECT_DOUBLE_EQ(m_transport.tempo, 100.0);
  EXPECT_EQ(m_sync.GetTapTempoEstimate(), 0.0);
}

TEST_F(CMIDITransportSyncTest, TransportControllersPlayRecordAndRewind)
{
  Block({Bytes({0xB0, 22, 127})}, 0.0);
  EXPECT_TRUE(m_transport.playing);
  // Another channel does not match.
  Block({Bytes({0xB1, 22, 0})}, 0.0);
  EXPECT_TRUE(m_transport.playing);
  // The range halved: full scale maps to exactly 0.5, which stops.
  m_play.SetMax(0.5);
  Block({Bytes({0xB0, 22, 127})}, 0.0);
  EXPECT_FALSE(m_transport.playing);
  Block({Bytes({0xB0, 23, 100})}, 0.0);
  EXPECT_TRUE(m_transport.recording);
  m_transport.samplePosition = 5000;
  m_transport.beatPosition = 3.0;
  Block({Bytes({0xB5, 21, 0})}, 0.0);
  EXPECT_EQ(m_transport.samplePosition, 0);
  EXPECT_EQ(m_transport.beatPosition, 0.0);
}

// A note (or another kind) learnt for the play control moves it as it
// would move a parameter: each row sets the kind, sends the messages in
// turn and says whether the transport plays after each.
TEST_F(CMIDITransportSyncTest, ThePlayControlFollowsTheKindOfMessageItWasLearntFor)
{
  using Setting = Korva::Audio::Plugin::IMIDICCSetting;
  const struct
  {
    Setting::EEventTrigger type;
    std::vector<std::vector<uint8_t>> messages;
    std::vector<bool> playing;
  } cases[] = {
      {Setting::kNoteOnOff, {{0x90, 22, 100}, {0x80, 22, 0}}, {true, false}},
      {Setting::kNoteOnOff, {{0x90, 22, 100}, {0x90, 22, 0}}, {true, false}},
      {Setting::kNoteOnOff, {{0x90, 23, 100}, {0xB0, 22, 127}}, {false, false}},
      {Setting::kNote, {{0x90, 22, 100}, {0x90, 22, 20}, {0x80, 22, 64}}, {true, false, false}},
      {Setting::kVelocity, {{0x90, 22, 127}, {0x80, 22, 0}}, {true, true}},
      {Setting::kChannelTouch, {{0xD0, 127}, {0xD0, 10}}, {true, false}},
      {Setting::kPitchBend, {{0xE0, 0, 0x7F}, {0xE0, 0, 0}}, {true, false}},
      {Setting::kCC, {{0xB0, 22, 127}, {0x90, 22, 0}}, {true, true}},
  };
  for (const auto& c : cases)
  {
    // A kind without numbers (pitch bend, channel touch) clears the number.
    m_play.SetType(c.type);
    m_play.SetNumber(22);
    m_transport.playing = false;
    for (size_t i = 0; i < c.messages.size(); ++i)
    {
      CMIDIEvent event;
      event.SetSize(static_cast<int>(c.messages[i].size()));
      std::copy(c.messages[i].begin(), c.messages[i].end(), event.GetWritableData());
      event.SetPort(-1);
      Block({event}, 0.0);
      EXPECT_EQ(m_transport.playing, c.playing[i]) << "type " << c.type << ", message " << i;
    }
  }
}

TEST_F(CMIDITransportSyncTest, TimeCodeLocatesStartsAdvancesAndReanchors)
{
  m_settings.mtcFollow = true;
  m_transport.playing = true;
  // Full frame 01:00:00:00 at 25 frames per second (rate bits 01).
  Block(SysEx({0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x00, 0x00, 0x00, 0xF7}), 0.0);
  EXPECT_EQ(m_transport.samplePosition, 172800000);
  EXPECT_FALSE(m_transport.playing);
  Block({Bytes({0xF1, 0x00}, 100.0)}, 0.01);
  EXPECT_TRUE(m_transport.playing);
  EXPECT_EQ(m_transport.samplePosition, 172800000 - 100);

  // Eight pieces in sequence: two frames on, at 480 samples a quarter frame.
  std::vector<CMIDIEvent> pieces;
  for (int piece = 1; piece < 8; ++piece)
    pieces.push_back(Bytes({0xF1, static_cast<uint8_t>(piece << 4)}, piece * 10.0));
  pieces.push_back(Bytes({0xF1, 0x00}, 90.0));
  Block(pieces, 0.02);
  EXPECT_TRUE(m_transport.playing);
  EXPECT_DOUBLE_EQ(m_sync.GetMTCPosition(), 172800000.0 + 2 * 48000.0 / 25.0);
  // A skipped piece re-anchors to the transport instead of counting on.
  m_transport.samplePosition = 1000;
  Block({Bytes({0xF1, 0x30}, 7.0)}, 0.03);
  EXPECT_DOUBLE_EQ(m_sync.GetMTCPosition(), 1007.0);
  // Silence for two quarter-frame periods stops the transport.
  Block({}, 1.0);
  EXPECT_FALSE(m_transport.playing);
}

TEST_F(CMIDITransportSyncTest, UserBitsCarryTheTempoAndAnythingElseCancelsTheSequence)
{
  m_settings.mtcFollow = true;
  struct Case
  {
    const char* integer;
    const char* fraction;
    double tempo;
  } cases[] = {{"=120", ".500", 120.5}, {"=1x0", ".500", 99.0}, {"=090", ".250", 90.25}, {"=000", ".000", 99.0}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.integer);
    m_transport.tempo = 99.0;
    std::vector<CMIDIEvent> events;
    for (const char* text : {"@BPM", test.integer, test.fraction})
      for (const CMIDIEvent& piece : SysEx(UserBits(text)))
        events.push_back(piece);
    Block(events, 0.0);
    EXPECT_DOUBLE_EQ(m_transport.tempo, test.tempo);
  }
}

TEST_F(CMIDITransportSyncTest, ClockFollowingMeasuresTheTempoInTheTimeSignaturesBeats)
{
  m_settings.clockFollow = true;
  struct Case
  {
    int denominator;
    double tempo;
  } cases[] = {{4, 100.0}, {8, 200.0}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.denominator);
    CMIDITransportSync sync;
    m_transport.denominator = test.denominator;
    m_transport.tempo = 0.0;
    // 100 quarter notes a minute: 24 clocks of 1200 samples each.
    for (int clock = 0; clock <= 24; ++clock)
    {
      m_events.Clear();
      m_events.Reserve(1);
      m_events.AddEvent(Bytes({0xF8}, 0.0));
      sync.ProcessInput(m_transport, m_settings, clock * 1200.0 / 48000.0, m_events.GetEvents(), 1200);
    }
    EXPECT_DOUBLE_EQ(m_transport.tempo, test.tempo);
  }
}

TEST_F(CMIDITransportSyncTest, StartSongPositionAndStopPlaceAndMoveTheTransport)
{
  m_settings.clockFollow = true;
  m_transport.tempo = 120.0;
  // Song position 16 sixteenths = 4 quarter notes, at the block start.
  Block({Bytes({0xF2, 16, 0}, 0.0)}, 0.0);
  EXPECT_DOUBLE_EQ(m_transport.beatPosition, 4.0);
  EXPECT_EQ(m_transport.samplePosition, 96000);
  EXPECT_FALSE(m_transport.playing);

  // Start, then the first clock 100 samples in: playing, at beat 0 there.
  Block({Bytes({0xFA}, 10.0), Bytes({0xF8}, 100.0)}, 1.0);
  EXPECT_TRUE(m_transport.playing);
  EXPECT_NEAR(m_transport.beatPosition + m_transport.BeatsOfFrames(100.0), 0.0, 1e-12);
  EXPECT_EQ(m_sync.GetClockCount(), 1);
  Block({Bytes({0xFC}, 0.0)}, 2.0);
  EXPECT_FALSE(m_transport.playing);
}

TEST_F(CMIDITransportSyncTest, AClockRecountAfterAJumpCountsInBeatsWithTheCarriedOffset)
{
  m_settings.clockFollow = true;
  m_settings.mtcFollow = true;
  m_transport.tempo = 120.0;
  Block({}, 0.0, 512);
  // A song position carried over from the last block sets the offset to its
  // length (512 samples).
  Block({Bytes({0xF2, 0, 0}, 0.0, -2)}, 0.01, 512);
  // Time code out of sequence moves the position: the next clock recounts.
  m_transport.beatPosition = 4.0;
  Block({Bytes({0xF1, 0x30}, 0.0), Bytes({0xF8}, 0.0)}, 0.02, 512);
  // 4 beats, less 512 samples (0.0213 beats at 120 per minute), in clocks.
  EXPECT_EQ(m_sync.GetClockCount(), 95);
}

TEST_F(CMIDITransportSyncTest, SentClockAndTimeCodeHaveTheMIDIByteLayouts)
{
  m_transport.playing = true;
  m_transport.tempo = 120.0;
  CBufferMIDITarget sent(4096);
  for (int block = 0; block < 100; ++block)
  {
    m_sync.ProcessOutput(m_transport, sent, 480, true, true);
    m_transport.Advance(480);
  }
  int clocks = 0;
  int quarterFrames = 0;
  int expectedPiece = 0;
  bool fullFrame = false;
  const auto& events = sent.GetEvents();
  for (int index = 0; index < events.GetCount(); ++index)
  {
    const auto& event = *events.GetAt(index);
    const uint8_t* data = event.GetData();
    if (data[0] == 0xF8)
    {
      // The framework's events are 3 bytes; a clock's bytes after its status
      // are zero, and the MIDI output writes one byte by the status.
      EXPECT_EQ(data[1], 0);
      EXPECT_EQ(data[2], 0);
      ++clocks;
    }
    else if (data[0] == 0xF1)
    {
      EXPECT_EQ(event.GetSize(), 2);
      EXPECT_EQ(data[1] >> 4, expectedPiece);
      expectedPiece = (expectedPiece + 1) % 8;
      ++quarterFrames;
    }
    else if (data[0] == 0xF0 && event.GetSize() == 4 && data[1] == 0x7F && data[2] == 0x7F && data[3] == 0x01)
    {
      const auto& next = *events.GetAt(index + 1);
      if (next.GetData()[0] == 0x01)
        fullFrame = true;
    }
  }
  // One second at 120 quarter notes a minute: 48 clocks; 30 frames a second
  // in four quarter frames each: 120.
  EXPECT_NEAR(clocks, 48, 1);
  EXPECT_NEAR(quarterFrames, 120, 2);
  EXPECT_TRUE(fullFrame);

  // What the time code sender announces, the follower reads back.
  CMIDITransportSync follower;
  CTransportInfo followed;
  followed.sampleRate = 48000.0;
  followed.tempo = 60.0;
  m_settings.mtcFollow = true;
  follower.ProcessInput(followed, m_settings, 0.0, sent.GetEvents(), 48000);
  EXPECT_DOUBLE_EQ(followed.tempo, 120.0);
}
} // namespace

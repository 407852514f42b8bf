#include "Korva/Audio/MIDI/CMTCGenerator.h"

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "FakeTransport.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Korva::Audio::MIDI {

// For the failure messages.
void PrintTo(const CMTCGenerator::STimeCode& code, std::ostream* stream)
{
  *stream << code.hours << ":" << code.minutes << ":" << code.seconds << "." << code.frames;
}

} // namespace Korva::Audio::MIDI

namespace {

using namespace Korva::Audio::MIDI;
using Korva::Testing::CFakeTransport;

constexpr double kRate = 48000.0;

// The bytes of every event in emission order, one hex group per event.
std::string Hex(const CBufferMIDITarget& target)
{
  std::string text;
  const auto& events = target.GetEvents();
  for (int index = 0; index < events.GetCount(); ++index)
  {
    const IConstMIDIEvent& event = *events.GetAt(index);
    if (!text.empty())
      text += ' ';
    for (int byte = 0; byte < event.GetSize(); ++byte)
    {
      char digits[3];
      std::snprintf(digits, sizeof(digits), "%02X", event.GetData()[byte]);
      text += digits;
    }
  }
  return text;
}

// The messages of a block joined back from their events: System Exclusive
// runs into one message each, other events as they are.
struct SMessage
{
  std::vector<uint8_t> bytes;
  double time;
};

std::vector<SMessage> Messages(const CBufferMIDITarget& target)
{
  std::vector<SMessage> messages;
  bool inSysEx = false;
  const auto& events = target.GetEvents();
  for (int index = 0; index < events.GetCount(); ++index)
  {
    const IConstMIDIEvent& event = *events.GetAt(index);
    if (!inSysEx)
      messages.push_back({{}, event.GetTime()});
    for (int byte = 0; byte < event.GetSize(); ++byte)
      messages.back().bytes.push_back(event.GetData()[byte]);
    inSysEx = messages.back().bytes[0] == 0xF0 && messages.back().bytes.back() != 0xF7;
  }
  return messages;
}

// A full-frame message read by the MIDI 1.0 layout: F0 7F <device> 01 01 hr
// mn sc fr F7 with hr = 0 rr hhhhh.
struct SFullFrame
{
  int rate;
  CMTCGenerator::STimeCode code;
};

bool ReadFullFrame(const SMessage& message, SFullFrame& frame)
{
  const std::vector<uint8_t>& b = message.bytes;
  if (b.size() != 10 || b[0] != 0xF0 || b[1] != 0x7F || b[3] != 0x01 || b[4] != 0x01 || b[9] != 0xF7)
    return false;
  frame.rate = (b[5] >> 5) & 3;
  frame.code = {b[5] & 0x1F, b[6], b[7], b[8]};
  return true;
}

// The text a user-bits message spells: F0 7F <device> 01 02 u1 ... u9 F7,
// each nibble pair (u1 u2), (u3 u4), ... one character.
std::string ReadUserBits(const SMessage& message)
{
  const std::vector<uint8_t>& b = message.bytes;
  if (b.size() != 15 || b[0] != 0xF0 || b[1] != 0x7F || b[3] != 0x01 || b[4] != 0x02 || b[14] != 0xF7)
    return "?";
  std::string text;
  for (int pair = 0; pair < 4; ++pair)
    text += static_cast<char>((b[5 + 2 * pair] << 4) | b[6 + 2 * pair]);
  return text;
}

std::vector<std::string> UserBitTexts(const CBufferMIDITarget& target)
{
  std::vector<std::string> texts;
  for (const SMessage& message : Messages(target))
    if (message.bytes.size() == 15)
      texts.push_back(ReadUserBits(message));
  return texts;
}

int64_t TotalFrames(const CMTCGenerator::STimeCode& code)
{
  return ((int64_t(code.hours) * 60 + code.minutes) * 60 + code.seconds) * 30 + code.frames;
}

const char* const kTempo120 = "F07F7F01 02040004 02050004 0D00F7 F07F7F01 02030D03 01030203 0000F7 "
                              "F07F7F01 02020E03 00030003 0000F7";

struct SLocateCase
{
  const char* name;
  int64_t samples;
  std::string fullFrame;
};

// Locating while stopped: the tempo, then the full frame of the frame at or
// after the position (a frame of 30 carries into the seconds).
TEST(CMTCGeneratorTest, FullFrameWhenLocatedTable)
{
  const SLocateCase cases[] = {
      {"1 h 2 min 3.5 s", 178728000, "F07F7F01 01610203 0FF7"},
      {"a frame start", 1600, "F07F7F01 01600000 01F7"},
      {"a sample after a frame start", 1601, "F07F7F01 01600000 02F7"},
      {"just before a minute: frame 30 carries", 2879999, "F07F7F01 01600100 00F7"},
      {"just before an hour", 172799999, "F07F7F01 01610000 00F7"},
      {"25 hours", int64_t(25) * 3600 * 48000, "F07F7F01 01790000 00F7"},
      {"32 hours wrap in the five bits", int64_t(32) * 3600 * 48000, "F07F7F01 01600000 00F7"},
  };
  for (const SLocateCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    CFakeTransport transport(kRate);
    transport.LocateSamples(test.samples);
    CMTCGenerator generator;
    CBufferMIDITarget out(64);
    generator.Process(&out, &transport, 256, kRate);
    EXPECT_EQ(Hex(out), std::string(kTempo120) + " " + test.fullFrame);
    SFullFrame frame;
    ASSERT_TRUE(ReadFullFrame(Messages(out).back(), frame));
    EXPECT_EQ(frame.rate, 3);
    EXPECT_LT(frame.code.frames, 30);
    EXPECT_LT(frame.code.seconds, 60);
    // Standing still sends nothing more, and no quarter frames while stopped.
    out.Clear();
    generator.Process(&out, &transport, 256, kRate);
    EXPECT_EQ(Hex(out), "");
  }
}

struct STempoCase
{
  double tempo;
  std::vector<std::string> texts;
};

TEST(CMTCGeneratorTest, TempoInUserBitsTable)
{
  const STempoCase cases[] = {
      {123.456, {"@BPM", "=123", ".456"}},
      {120.3, {"@BPM", "=120", ".300"}},
      {60, {"@BPM", "=060", ".000"}},
      {999.9999, {"@BPM", "=999", ".999"}},
      {0.5, {"@BPM", "=000", ".500"}},
      {1000, {}},
      {0, {}},
      {-5, {}},
  };
  for (const STempoCase& test : cases)
  {
    SCOPED_TRACE(test.tempo);
    CFakeTransport transport(kRate);
    transport.tempo = test.tempo;
    CMTCGenerator generator;
    CBufferMIDITarget out(64);
    generator.Process(&out, &transport, 256, kRate);
    EXPECT_EQ(UserBitTexts(out), test.texts);
  }

  // A tempo change alone is announced once; with announcements off, never.
  CFakeTransport transport(kRate);
  CMTCGenerator generator;
  CMTCGenerator silent(CMTCGenerator::ETempoAnnouncements::kOff);
  CBufferMIDITarget out(64);
  CBufferMIDITarget quiet(64);
  const double tempos[] = {120, 120, 140.25, 140.25};
  const std::vector<std::string> expected[] = {{"@BPM", "=120", ".000"}, {}, {"@BPM", "=140", ".250"}, {}};
  for (int block = 0; block < 4; ++block)
  {
    transport.tempo = tempos[block];
    out.Clear();
    generator.Process(&out, &transport, 256, kRate);
    silent.Process(&quiet, &transport, 256, kRate);
    EXPECT_EQ(UserBitTexts(out), expected[block]) << block;
  }
  EXPECT_EQ(Hex(quiet), "");
}

// Plays from the given sample in blocks and collects the quarter frames with
// their absolute sample positions and the full frames sent.
struct SQuarterFrame
{
  uint8_t byte;
  double position;
};

enum class EArrival
{
  // The transport starts there.
  kStart,
  // The transport plays elsewhere first and jumps there.
  kJump,
};

std::vector<SQuarterFrame> PlayFrom(int64_t start, EArrival arrival, int blockLength, int blocks, double offset,
                                    std::vector<SFullFrame>* fullFrames = nullptr)
{
  CFakeTransport transport(kRate);
  CMTCGenerator generator;
  CBufferMIDITarget out(256);
  transport.playing = true;
  if (arrival == EArrival::kJump)
  {
    transport.LocateSamples(start + 10 * 48000);
    generator.Process(&out, &transport, blockLength, kRate, offset);
    transport.Advance(blockLength);
  }
  transport.LocateSamples(start);
  std::vector<SQuarterFrame> frames;
  for (int block = 0; block < blocks; ++block)
  {
    out.Clear();
    generator.Process(&out, &transport, blockLength, kRate, offset);
    for (const SMessage& message : Messages(out))
    {
      SFullFrame full;
      if (fullFrames != nullptr && ReadFullFrame(message, full))
        fullFrames->push_back(full);
      if (message.bytes.size() == 2 && message.bytes[0] == 0xF1)
        frames.push_back({message.bytes[1], static_cast<double>(transport.samples) + message.time});
    }
    transport.Advance(blockLength);
  }
  return frames;
}

TEST(CMTCGeneratorTest, QuarterFramesEvery400SamplesInPieceOrder)
{
  const std::vector<SQuarterFrame> frames = PlayFrom(0, EArrival::kStart, 256, 200, 0.0);
  ASSERT_GE(frames.size(), 100u);
  for (size_t index = 0; index < frames.size(); ++index)
  {
    EXPECT_NEAR(frames[index].position, 400.0 * double(index), 1e-6) << index;
    EXPECT_EQ(frames[index].byte >> 4, int(index % 8)) << index;
    if (index % 8 == 7)
    {
      EXPECT_EQ(frames[index].byte, 0x76);
    }
  }
}

struct SBoundaryCase
{
  const char* name;
  double startSeconds;
};

// Codes assembled from eight pieces, as a receiver reads them, across the
// boundaries where several fields change at once: each describes the time
// at its first piece, and each is two frames after the one before.
TEST(CMTCGeneratorTest, AssembledCodesAcrossBoundaries)
{
  const SBoundaryCase cases[] = {
      {"second", 0.9},  {"minute", 59.8},           {"ten minutes", 599.8},
      {"hour", 3599.8}, {"sixteen hours", 57599.8}, {"off the frame grid", 12.3456789},
  };
  for (const SBoundaryCase& test : cases)
    for (const EArrival arrival : {EArrival::kStart, EArrival::kJump})
    {
      SCOPED_TRACE(testing::Message() << test.name << (arrival == EArrival::kJump ? ", jumped to" : ", started"));
      const int64_t start = std::llround(test.startSeconds * kRate);
      std::vector<SFullFrame> fullFrames;
      const std::vector<SQuarterFrame> frames = PlayFrom(start, arrival, 512, 40, 0.0, &fullFrames);
      ASSERT_FALSE(fullFrames.empty());
      size_t first = 0;
      while (first < frames.size() && (frames[first].byte >> 4) != 0)
        ++first;
      ASSERT_EQ(first, 0u) << "the run starts with piece 0";
      int64_t previous = -1;
      for (size_t code = first; code + 8 <= frames.size(); code += 8)
      {
        int value[8];
        for (int piece = 0; piece < 8; ++piece)
        {
          ASSERT_EQ(frames[code + piece].byte >> 4, piece);
          value[piece] = frames[code + piece].byte & 0x0F;
        }
        EXPECT_EQ(value[7] >> 1, 3) << "30 frames per second";
        const CMTCGenerator::STimeCode assembled = {value[6] | (value[7] & 1) << 4, value[4] | (value[5] & 3) << 4,
                                                    value[2] | (value[3] & 3) << 4, value[0] | (value[1] & 1) << 4};
        ASSERT_LT(assembled.frames, 30);
        ASSERT_LT(assembled.seconds, 60);
        ASSERT_LT(assembled.minutes, 60);
        const double timeAtFirstPiece = frames[code].position / kRate;
        EXPECT_EQ(TotalFrames(assembled), std::llround(timeAtFirstPiece * 30.0)) << testing::PrintToString(assembled);
        if (previous < 0)
          EXPECT_EQ(assembled, fullFrames.back().code) << "the full frame announces the first code";
        else
          EXPECT_EQ(TotalFrames(assembled), previous + 2) << testing::PrintToString(assembled);
        previous = TotalFrames(assembled);
      }
      EXPECT_GT(previous, 0);
    }
}

// With an offset of -2 s at transport time 1 s the receiver is at -1 s: the
// full frame shows zero and the quarter frames begin one second later.
TEST(CMTCGeneratorTest, NegativeTimeWaitsForZero)
{
  std::vector<SFullFrame> fullFrames;
  const std::vector<SQuarterFrame> frames = PlayFrom(48000, EArrival::kStart, 4096, 14, -2.0, &fullFrames);
  ASSERT_EQ(fullFrames.size(), 1u);
  EXPECT_EQ(fullFrames[0].code, CMTCGenerator::STimeCode{});
  ASSERT_FALSE(frames.empty());
  EXPECT_NEAR(frames[0].position, 96000.0, 1e-6);
  EXPECT_EQ(frames[0].byte, 0x00);
  EXPECT_NEAR(frames[1].position, 96400.0, 1e-6);
}

TEST(CMTCGeneratorTest, StopResetAndNoAllocation)
{
  CFakeTransport transport(kRate);
  transport.playing = true;
  CMTCGenerator generator;
  CBufferMIDITarget out(4096);
  Korva::Testing::CAllocationCounter counter;
  for (int block = 0; block < 50; ++block)
  {
    generator.Process(&out, &transport, 333, kRate);
    transport.Advance(333);
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);

  transport.playing = false;
  out.Clear();
  generator.Process(&out, &transport, 333, kRate);
  generator.Process(&out, &transport, 333, kRate);
  EXPECT_EQ(Hex(out), "") << "a stop sends nothing, and no quarter frames while stopped";

  // Reset keeps the tempo it announced: standing at the start again with
  // the same tempo sends nothing.
  transport.LocateSamples(0);
  generator.Reset();
  generator.Process(&out, &transport, 333, kRate);
  EXPECT_EQ(Hex(out), "");
  generator.Process(nullptr, &transport, 333, kRate);
  generator.Process(&out, nullptr, 333, kRate);
  generator.Process(&out, &transport, 333, 0.0);
  EXPECT_EQ(Hex(out), "");
}

} // namespace

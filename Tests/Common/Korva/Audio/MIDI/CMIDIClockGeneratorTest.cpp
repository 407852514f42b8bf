/*
 * Drives CMIDIClockGenerator block by block with a fake transport and checks which Stop, song
 * position, Continue and clock events come out, and at which sample of the block. Every block
 * follows the same order: change the transport, call Process, then advance the transport by the
 * block's length. The generator carries its clock phase and the position it expects from one call
 * to the next, so blocks of one scenario depend on those before them. Other tests cover exact
 * clock spacing, unusable transport values, the data bytes of the events, Reset and allocations.
 */
#include "Korva/Audio/MIDI/CMIDIClockGenerator.h"

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "FakeTransport.h"
#include "Support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Korva::Audio::MIDI;
using Korva::Testing::CFakeTransport;

// The events of one block in the order they were emitted, as "Stop@0 SPP6@0
// Cont@0 Clk@0 Clk@1000".
std::string Describe(const CBufferMIDITarget& target)
{
  std::string text;
  const auto& events = target.GetEvents();
  for (int index = 0; index < events.GetCount(); ++index)
  {
    const IConstMIDIEvent& event = *events.GetAt(index);
    EXPECT_EQ(event.GetSize(), 3);
    std::string name;
    switch (event.GetData()[0])
    {
    case 0xF8: name = "Clk"; break;
    case 0xFB: name = "Cont"; break;
    case 0xFC: name = "Stop"; break;
    case 0xF2: name = "SPP" + std::to_string(GetSongPosition(event)); break;
    default: name = "?"; break;
    }
    char time[32];
    // Six significant digits hide the rounding noise of the sample times, so the strings can be
    // compared exactly; 1000.24 uses all six.
    std::snprintf(time, sizeof(time), "@%.6g", event.GetTime());
    text += (text.empty() ? "" : " ") + name + time;
  }
  return text;
}

enum class EChange
{
  None,
  Play,
  Stop,
  Locate,
  Tempo,
  Offset,
};

struct SBlock
{
  EChange change;
  // Quarter notes for Locate, the new tempo for Tempo and the offset handed to Process for Offset.
  // The other changes ignore it.
  double value;
  int length;
  std::string expected;
};

struct SScenario
{
  const char* name;
  std::vector<SBlock> blocks;
};

// 120 quarter notes per minute at 48000 Hz: one clock every 1000 samples,
// 1/24000 quarter note per sample. Changes apply before their block; the
// transport moves by the block afterwards.
TEST(CMIDIClockGeneratorTest, TransportScenarios)
{
  using enum EChange;
  // A sixteenth is 6 clocks or 6000 samples, and a start waits for the next one. From 1.4 that is
  // 1.5, song position 6, and 0.1 quarter note ahead is 2400 samples. The jump to 1/24 + 0.06 lies
  // 3560 samples before 0.25, so Continue falls at 560 in the fourth block from there. The offset
  // of 0.5 moves the position by a whole quarter note, from 1/24 to 1.0417, and the next sixteenth
  // is 1.25, song position 5. Halving the tempo halfway through a clock leaves half of a 2000
  // sample clock, hence 1000 and then 3000.
  const SScenario scenarios[] = {
      {"start at 1.5: position, Continue and the first clock at the block start",
       {{Locate, 1.5, 256, "Stop@0 SPP6@0 Clk@0"}, {Play, 0, 256, "SPP6@0 Cont@0 Clk@0"}, {None, 0, 1000, "Clk@744"}}},
      {"start at 1.4: the first clock waits 2.4 clocks for the song position",
       {{Locate, 1.4, 256, "Stop@0 SPP6@0 Clk@0"}, {Play, 0, 4096, "SPP6@0 Cont@2400 Clk@2400 Clk@3400"}}},
      {"start at 1.49999 rounds to the same song position",
       {{Locate, 1.49999, 256, "Stop@0 SPP6@0 Clk@0"}, {Play, 0, 1024, "SPP6@0 Cont@0.24 Clk@0.24 Clk@1000.24"}}},
      {"from the start: song position 0",
       {{Play, 0, 1000, "SPP0@0 Cont@0 Clk@0"},
        {None, 0, 1000, "Clk@0"},
        {None, 0, 500, "Clk@0"},
        {None, 0, 1000, "Clk@500"}}},
      {"0.04 quarter notes off is no jump",
       {{Play, 0, 1000, "SPP0@0 Cont@0 Clk@0"}, {Locate, 1.0 / 24 + 0.04, 1000, "Clk@0"}}},
      {"0.06 quarter notes off is a jump: Stop, position, Continue at the position",
       {{Play, 0, 1000, "SPP0@0 Cont@0 Clk@0"},
        {Locate, 1.0 / 24 + 0.06, 1000, "Stop@0 SPP1@0"},
        {None, 0, 1000, ""},
        {None, 0, 1000, ""},
        {None, 0, 1000, "Cont@560 Clk@560"}}},
      {"a jump to a whole beat while playing",
       {{Play, 0, 1000, "SPP0@0 Cont@0 Clk@0"}, {Locate, 2.0, 1000, "Stop@0 SPP8@0 Cont@0 Clk@0"}}},
      {"stop: Stop, and the clocks go on",
       {{Play, 0, 1000, "SPP0@0 Cont@0 Clk@0"}, {Stop, 0, 1500, "Stop@0 Clk@0 Clk@1000"}, {None, 0, 1000, "Clk@500"}}},
      {"restart where it stopped: the clocks wait for the next sixteenth",
       {{Play, 0, 1000, "SPP0@0 Cont@0 Clk@0"},
        {Stop, 0, 500, "Stop@0 Clk@0"},
        {Play, 0, 6000, "SPP1@0 Cont@5000 Clk@5000"}}},
      {"an offset moves the song position ahead",
       {{Play, 0, 1000, "SPP0@0 Cont@0 Clk@0"}, {Offset, 0.5, 6000, "Stop@0 SPP5@0 Cont@5000 Clk@5000"}}},
      {"a tempo change keeps the clock phase",
       {{Play, 0, 500, "SPP0@0 Cont@0 Clk@0"}, {Tempo, 60, 4000, "Clk@1000 Clk@3000"}}},
      {"past the last 14-bit song position the pointer stays on it; the clocks keep the sixteenths",
       {{Locate, 7199.8, 256, "Stop@0 SPP16383@0 Clk@0"}, {Play, 0, 6000, "SPP16383@0 Cont@4800 Clk@4800 Clk@5800"}}},
  };
  for (const SScenario& scenario : scenarios)
  {
    SCOPED_TRACE(scenario.name);
    // A new transport and generator for each scenario, since an expected first block holds only
    // for a generator that has seen no block before.
    CFakeTransport transport(48000.0);
    CMIDIClockGenerator generator;
    // Kept outside the block loop, so an Offset change stays in force for the later blocks of its
    // scenario.
    double offset = 0.0;
    for (const SBlock& block : scenario.blocks)
    {
      switch (block.change)
      {
      case None: break;
      case Play: transport.playing = true; break;
      case Stop: transport.playing = false; break;
      case Locate: transport.LocateQuarterNotes(block.value); break;
      case Tempo: transport.tempo = block.value; break;
      case Offset: offset = block.value; break;
      }
      CBufferMIDITarget out(64);
      generator.Process(&out, &transport, block.length, transport.sampleRate, offset);
      EXPECT_EQ(Describe(out), block.expected);
      transport.Advance(block.length);
    }
  }
}

struct SRateCase
{
  double tempo;
  int denominator;
  double sampleRate;
  int blockLength;
  double step;
};

// Clocks counted from the start of playback land on whole multiples of the
// clock period, whatever the block length.
TEST(CMIDIClockGeneratorTest, ClocksAtExactOffsetsAcrossBlocks)
{
  // The step is sampleRate * 60 / quarter notes per minute / 24, where the tempo counts notes of
  // the denominator. 90 half notes are 180 quarter notes, so 44100 * 60 / 180 / 24 = 612.5. A
  // denominator of 0 counts as 4, and a tempo of 0 gives the step of tempo 1, 110250 samples.
  const SRateCase cases[] = {
      {120, 4, 48000, 256, 1000}, {120, 4, 48000, 7, 1000},   {120, 4, 48000, 1000, 1000}, {120, 8, 48000, 256, 2000},
      {120, 0, 48000, 512, 1000}, {90, 2, 44100, 441, 612.5}, {0, 4, 44100, 4096, 110250}, {240, 4, 96000, 4096, 1000},
  };
  for (const SRateCase& test : cases)
  {
    SCOPED_TRACE(testing::Message() << test.tempo << "/" << test.denominator << " " << test.sampleRate << " block "
                                    << test.blockLength);
    CFakeTransport transport(test.sampleRate);
    transport.tempo = test.tempo;
    transport.denominator = test.denominator;
    transport.playing = true;
    CMIDIClockGenerator generator;
    std::vector<double> clocks;
    int64_t blockStart = 0;
    while (clocks.size() < 60)
    {
      CBufferMIDITarget out(64);
      generator.Process(&out, &transport, test.blockLength, test.sampleRate);
      for (int index = 0; index < out.GetEvents().GetCount(); ++index)
      {
        const IConstMIDIEvent& event = *out.GetEvents().GetAt(index);
        ASSERT_GE(event.GetTime(), 0.0);
        ASSERT_LT(event.GetTime(), test.blockLength);
        // The start of playback also sends a song position and Continue, which must not be counted
        // as clocks. Adding blockStart turns the time within the block into one since the start.
        if (GetMessageType(event) == kClock)
          clocks.push_back(static_cast<double>(blockStart) + event.GetTime());
      }
      transport.Advance(test.blockLength);
      blockStart += test.blockLength;
    }
    // Each clock is compared with its own multiple of the step, not with the clock before it, so a
    // small error added at every block would show up by the last one.
    for (size_t index = 0; index < clocks.size(); ++index)
      ASSERT_NEAR(clocks[index], test.step * static_cast<double>(index), 1e-6) << "clock " << index;
  }
}

// Long blocks while stopped: the transport stands still, which is no jump, so
// a stopped generator sends its clocks and nothing else.
TEST(CMIDIClockGeneratorTest, LongStoppedBlocksSendOnlyClocks)
{
  CFakeTransport transport(44100.0);
  transport.LocateQuarterNotes(8.0);
  CMIDIClockGenerator generator;
  CBufferMIDITarget first(64);
  generator.Process(&first, &transport, 4096, 44100.0);
  // Quarter note 8 is song position 32. The compared text ends at the @ and leaves the time of the
  // song position and the clocks after it open.
  EXPECT_EQ(Describe(first).substr(0, 13), "Stop@0 SPP32@");
  for (int block = 0; block < 8; ++block)
  {
    CBufferMIDITarget out(64);
    generator.Process(&out, &transport, 4096, 44100.0);
    for (int index = 0; index < out.GetEvents().GetCount(); ++index)
      EXPECT_EQ(GetMessageType(*out.GetEvents().GetAt(index)), kClock) << Describe(out);
  }
  transport.playing = true;
  CBufferMIDITarget start(64);
  generator.Process(&start, &transport, 4096, 44100.0);
  // The trailing space is part of the check: it is there only if another event follows the first
  // clock. A clock lasts 918.75 samples here, so the block of 4096 has room for more.
  EXPECT_EQ(Describe(start).substr(0, 21), "SPP32@0 Cont@0 Clk@0 ");
}

// A jump back in the same block as a tempo change: the clocks resume at the
// new song position instead of waiting out the jump.
TEST(CMIDIClockGeneratorTest, JumpWithTempoChangeResumesAtTheNewPosition)
{
  CFakeTransport transport(48000.0);
  transport.playing = true;
  transport.LocateQuarterNotes(400.0);
  CMIDIClockGenerator generator;
  CBufferMIDITarget out(64);
  generator.Process(&out, &transport, 500, 48000.0);
  transport.Advance(500);
  transport.tempo = 60.0;
  transport.LocateQuarterNotes(4.0);
  out.Clear();
  generator.Process(&out, &transport, 4000, 48000.0);
  // Song position 17 is quarter note 4.25, which at the new tempo of 60 lies 12000 samples after
  // 4.0. This block covers 4000 of them without a clock, and the next one resumes at 8000.
  EXPECT_EQ(Describe(out), "Stop@0 SPP17@0");
  transport.Advance(4000);
  out.Clear();
  generator.Process(&out, &transport, 10000, 48000.0);
  EXPECT_EQ(Describe(out), "Cont@8000 Clk@8000");
}

// The event keeps size 3: Stop, Continue and Clock carry the last song
// position's data bytes.
TEST(CMIDIClockGeneratorTest, RealTimeMessagesKeepTheSongPositionBytes)
{
  CFakeTransport transport(48000.0);
  transport.LocateQuarterNotes(100.0);
  transport.playing = true;
  CMIDIClockGenerator generator;
  CBufferMIDITarget out(64);
  generator.Process(&out, &transport, 1000, 48000.0);
  ASSERT_EQ(Describe(out), "Stop@0 SPP400@0 Cont@0 Clk@0");
  // Stop goes out before the first song position, so its data bytes are still 0. The later events
  // carry 400 as 16 and 3, since 3 * 128 + 16 = 400.
  EXPECT_EQ(out.GetEvents().GetAt(0)->GetData()[1], 0);
  EXPECT_EQ(out.GetEvents().GetAt(0)->GetData()[2], 0);
  for (int index = 1; index < 4; ++index)
  {
    EXPECT_EQ(out.GetEvents().GetAt(index)->GetData()[1], 400 & 0x7F);
    EXPECT_EQ(out.GetEvents().GetAt(index)->GetData()[2], 400 >> 7);
  }
}

TEST(CMIDIClockGeneratorTest, BadTransportValuesStayBounded)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct SCase
  {
    double tempo;
    double position;
    double sampleRate;
    double offset;
    int maxEvents;
  };
  // The limit of 4 is Stop, song position, Continue and one clock. Endless or huge tempos may
  // reach 1003, which is one clock for each of the 1000 samples plus the same three events. Sample
  // rates of 0, not a number or 1e-300 must give no event at all.
  const SCase cases[] = {
      {-120, 0, 48000, 0, 4},        {nan, 0, 48000, 0, 4},     {inf, 0, 48000, 0, 1003},
      {1e12, 1e300, 48000, 0, 1003}, {120, nan, 48000, nan, 4}, {120, 0, 0, 0, 0},
      {120, 0, nan, 0, 0},           {120, 0, 1e-300, 0, 0},    {120, -1e9, 48000, 0, 4},
  };
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(testing::Message() << test.tempo << " " << test.position << " " << test.sampleRate);
    CFakeTransport transport(48000.0);
    transport.tempo = test.tempo;
    transport.quarterNotes = test.position;
    transport.playing = true;
    CMIDIClockGenerator generator;
    for (int block = 0; block < 3; ++block)
    {
      CBufferMIDITarget out(2048);
      generator.Process(&out, &transport, 1000, test.sampleRate, test.offset);
      EXPECT_LE(out.GetStoredCount(), test.maxEvents);
      for (int index = 0; index < out.GetStoredCount(); ++index)
      {
        const double time = out.GetEvents().GetAt(index)->GetTime();
        EXPECT_TRUE(time >= 0.0 && time < 1000.0) << time;
      }
    }
  }
  CMIDIClockGenerator generator;
  CFakeTransport transport(48000.0);
  CBufferMIDITarget out(8);
  // A null target or a null transport makes Process return without an event.
  generator.Process(nullptr, &transport, 256, 48000.0);
  generator.Process(&out, nullptr, 256, 48000.0);
  EXPECT_EQ(out.GetStoredCount(), 0);
}

TEST(CMIDIClockGeneratorTest, ResetStartsOverAndBlocksAllocateNothing)
{
  CFakeTransport transport(48000.0);
  transport.playing = true;
  CMIDIClockGenerator generator;
  // The buffer is not cleared between the 50 blocks, so its room must hold the events of the whole
  // run; if it had to grow, the allocation would be counted against the generator.
  CBufferMIDITarget out(4096);
  Korva::Testing::CAllocationCounter counter;
  for (int block = 0; block < 50; ++block)
  {
    generator.Process(&out, &transport, 333, 48000.0);
    transport.Advance(333);
  }
  EXPECT_EQ(counter.GetThreadAllocations(), 0);
  generator.Reset();
  out.Clear();
  // 50 blocks of 333 samples end at 16650, and the next sixteenth, song position 3, is at 18000,
  // which is 1350 samples on. The clock after that would fall at 2350, past the end of this block.
  generator.Process(&out, &transport, 2000, 48000.0);
  // After Reset the generator knows no previous block: a playing transport
  // is a start, at a position it did not expect (0.69375 quarter notes).
  EXPECT_EQ(Describe(out), "Stop@0 SPP3@0 Cont@1350 Clk@1350");
}

} // namespace

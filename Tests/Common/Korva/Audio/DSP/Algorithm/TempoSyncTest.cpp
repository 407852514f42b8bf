#include "Korva/Audio/DSP/Algorithm/TempoSync.h"

#include "Support/CScriptedTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Korva::Audio::DSP::Algorithm;

namespace {

using CTransport = Korva::Testing::CScriptedTransport;

TEST(TempoSync, NoteValuesAndClampedIndices)
{
  EXPECT_EQ(SyncCyclesPerBeatAt(13.0), 1.0);
  EXPECT_EQ(SyncCyclesPerBeatAt(23.0), 1.0 / 16.0) << "entry 24 repeats 23";
  EXPECT_DOUBLE_EQ(SyncCyclesPerBeatAt(12.5), (4.0 / 3.0 + 1.0) / 2.0);
  EXPECT_DOUBLE_EQ(SyncQuarterNotesOf(12.0), 0.75);
  EXPECT_DOUBLE_EQ(SyncQuarterNotesOf(21.0), 8.0);
  // Chained values beyond the parameter's range stay inside the table.
  EXPECT_EQ(SyncCyclesPerBeatAt(40.0), 1.0 / 16.0);
  EXPECT_EQ(SyncCyclesPerBeatAt(-3.0), 24.0);
  EXPECT_EQ(SyncCyclesPerBeatRounded(1e9), 1.0 / 16.0);
  EXPECT_EQ(SyncQuarterNotesOf(99.0), 16.0);
  EXPECT_EQ(SyncCyclesPerBeatAt(std::numeric_limits<double>::quiet_NaN()), 1.0);
}

TEST(TempoSync, TempoCountsQuarterNotesInEverySignature)
{
  CTransport transport(48000.0);
  for (int denominator : {4, 8, 2})
  {
    transport.denominator = denominator;
    EXPECT_DOUBLE_EQ(GetSyncBeatsPerSecond(transport), 2.0) << denominator;
  }
  transport.tempo = -5.0;
  EXPECT_EQ(GetSyncBeatsPerSecond(transport), 0.0);
}

TEST(TempoSync, TargetMeetsTheSongPositionWithinHalfAPeriod)
{
  TempoSyncState state;
  CTransport transport(48000.0);
  transport.quarterNotes = 2.25; // a quarter of a cycle into the beat
  EXPECT_FALSE(UpdateTempoSync(state, nullptr, 48000.0, 0.0, 1.0));
  EXPECT_TRUE(UpdateTempoSync(state, &transport, 48000.0, 0.0, 1.0));
  EXPECT_DOUBLE_EQ(state.beatsPerSecond, 2.0);
  EXPECT_NEAR(state.targetOffset, 6000.0, 1e-6);
  // Just over half a period from the old target: one period the other way.
  transport.quarterNotes = 2.25 + 0.55;
  EXPECT_FALSE(UpdateTempoSync(state, &transport, 48000.0, 0.0, 1.0));
  EXPECT_NEAR(state.targetOffset, 6000.0 + 0.55 * 24000.0 - 24000.0, 1e-6);
  // A tempo change rescales the correction and wraps it into one period.
  state.currentOffset = 20000.0;
  transport.tempo = 60.0;
  EXPECT_TRUE(UpdateTempoSync(state, &transport, 48000.0, 0.0, 1.0));
  EXPECT_NEAR(state.currentOffset, 40000.0, 1e-6);
  // Stopped: the target stays.
  transport.playing = false;
  const double target = state.targetOffset;
  transport.quarterNotes = 9.9;
  UpdateTempoSync(state, &transport, 48000.0, 0.0, 1.0);
  EXPECT_EQ(state.targetOffset, target);
}

} // namespace

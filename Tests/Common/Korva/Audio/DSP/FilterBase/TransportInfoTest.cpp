/*
 * Checks two views of a host transport that shift its positions in time: one by an offset in
 * samples, one for audio running at a multiple of the host's rate. A fake transport with public
 * fields supplies the positions. The views read it on each call, so the tests change a field and
 * query the same view again.
 */
#include "Korva/Audio/DSP/FilterBase/COversampledTransportInfo.h"
#include "Korva/Audio/DSP/FilterBase/CTransportInfoAdapter.h"

#include <gtest/gtest.h>

using namespace Korva::Audio::DSP;

namespace {

class CFixedTransport : public Korva::Audio::MIDI::ITransportInfo
{
public:
  double tempo = 120.0;
  int numerator = 4;
  int denominator = 4;
  int64_t samplePosition = 48000;
  double seconds = 1.0;
  double quarterNotes = 2.0;
  double barStart = 0.0;

  double GetTempo() const override { return tempo; }
  int GetTimeSignatureNumerator() const override { return numerator; }
  int GetTimeSignatureDenominator() const override { return denominator; }
  bool IsPlaying() const override { return true; }
  bool IsLooping() const override { return false; }
  bool IsRecording() const override { return false; }
  int64_t GetSamplePosition() const override { return samplePosition; }
  double GetTimeInSeconds() const override { return seconds; }
  double GetQuarterNotePosition() const override { return quarterNotes; }
  double GetBarStartPosition() const override { return barStart; }
  double GetLoopStart() const override { return 0.0; }
  double GetLoopEnd() const override { return 0.0; }
  int GetSMPTEFrameRate() const override { return 2; }
  double GetSMPTEOffset() const override { return 10.0; }
};

TEST(CTransportInfoAdapter, ShiftsEveryPosition)
{
  CFixedTransport source;
  CTransportInfoAdapter adapter(&source);
  // The offset is -512 / 48000 s, about -10.7 ms. At 120 BPM two quarter notes pass per second, so
  // the quarter note position moves by twice that, and the SMPTE offset moves by the frame rate of
  // 2 times that.
  adapter.SetOffset(-512, 48000.0);
  EXPECT_EQ(adapter.GetSamplePosition(), 47488);
  EXPECT_DOUBLE_EQ(adapter.GetTimeInSeconds(), 1.0 - 512.0 / 48000.0);
  EXPECT_DOUBLE_EQ(adapter.GetQuarterNotePosition(), 2.0 - 2.0 * 512.0 / 48000.0);
  EXPECT_DOUBLE_EQ(adapter.GetSMPTEOffset(), 10.0 - 2 * 512.0 / 48000.0);
  EXPECT_TRUE(adapter.IsPlaying());
  // The shifted position 1.978 lies in the bar before the source's bar at 2.
  source.barStart = 2.0;
  EXPECT_DOUBLE_EQ(adapter.GetBarStartPosition(), -2.0);
  source.quarterNotes = 5.0;
  // Position 5 shifts to about 4.98, which is still inside the 4/4 bar from 2 to 6, so the
  // source's bar start stands.
  EXPECT_DOUBLE_EQ(adapter.GetBarStartPosition(), 2.0);

  // Without a sample rate the offset has no length in seconds, but the sample position still moves
  // by 100.
  adapter.SetOffset(100, 0.0);
  EXPECT_EQ(adapter.GetOffsetInSeconds(), 0.0) << "a shift replaces the earlier one";
  EXPECT_EQ(adapter.GetSamplePosition(), 48100);

  CTransportInfoAdapter orphan(nullptr);
  orphan.SetOffset(-64, 48000.0);
  // A missing source counts as position 0, so the bare offset remains.
  EXPECT_EQ(orphan.GetSamplePosition(), -64);
  EXPECT_EQ(orphan.GetTempo(), 0.0);
  EXPECT_EQ(orphan.GetQuarterNotePosition(), 0.0);
  EXPECT_EQ(orphan.GetBarStartPosition(), 0.0);
  EXPECT_FALSE(orphan.IsPlaying());
}

TEST(COversampledTransportInfo, ScalesAndMovesBack)
{
  CFixedTransport source;
  source.samplePosition = 1000;
  const COversampledTransportInfo fourTimes(&source, 4.0, 10.5, 48000.0);
  // The delay of 10.5 is in samples of the source rate: (1000 - 10.5) * 4 = 3958.
  EXPECT_EQ(fourTimes.GetSamplePosition(), 3958);
  EXPECT_DOUBLE_EQ(fourTimes.GetTimeInSeconds(), 1.0 - 10.5 / 48000.0);
  EXPECT_DOUBLE_EQ(fourTimes.GetQuarterNotePosition(), 2.0 - 2.0 * 10.5 / 48000.0);
  EXPECT_EQ(fourTimes.GetBarStartPosition(), 0.0);
  source.samplePosition = 1;
  const COversampledTransportInfo twice(&source, 2.0, 0.25, 48000.0);
  // (1 - 0.25) * 2 = 1.5, which rounds to 2.
  EXPECT_EQ(twice.GetSamplePosition(), 2) << "halves round away from zero";
  source.denominator = 0;
  source.tempo = 60.0;
  // The zero denominator must not spoil the rate: 60 BPM are 60 / 60 = 1 quarter note per second.
  EXPECT_DOUBLE_EQ(GetQuarterNoteRate(source), 1.0);
}

} // namespace

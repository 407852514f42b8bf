#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Modulation/CRotator.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using R = CRotator;

// Every modulation off: what comes out is the input.
void MakeTransparent(CEffectBench& bench)
{
  bench.SetParam(R::kTremolo, 0.0);
  bench.SetParam(R::kDoppler, 0.0);
  bench.SetParam(R::kHiCut, 22000.0);
}

double OutputOf(R& rotator, int index)
{
  rotator.UpdateOutputParams();
  return rotator.GetPrivateOutputParamsValues().GetValue(index);
}

TEST(CRotator, TransparentSettingsAndDryPassTheInput)
{
  for (bool dry : {false, true})
  {
    R rotator(R::Config{2});
    CEffectBench bench(rotator, 48000.0, 256);
    if (dry)
      bench.SetParam(R::kDryWet, 0.0);
    else
      MakeTransparent(bench);
    const Signal input = MakeSine(2, 6000, 440.0, 48000.0, 0.8);
    const Signal output = bench.Run(input);
    for (int index = 0; index < 6000; index += 89)
      ASSERT_NEAR(output[1][index], input[1][index], 1e-6) << index << (dry ? " dry" : " transparent");
  }
}

// 60 rpm with no acceleration: one turn a second, "LFO" through 100, 50, 0,
// 50 and "Angle" through 0, 90, 180, 270 degrees.
TEST(CRotator, SlowRateTurnsOncePerSecond)
{
  R rotator(R::Config{1});
  CEffectBench bench(rotator, 48000.0, 200);
  rotator.Reset();
  EXPECT_NEAR(OutputOf(rotator, R::kLFOOutput), 100.0, 1e-4);
  const double lfo[] = {50.0, 0.0, 50.0, 100.0};
  const double angle[] = {90.0, 180.0, 270.0, 360.0};
  for (int quarter = 0; quarter < 4; ++quarter)
  {
    bench.Run(MakeConstant(1, 12000, 0.1f));
    EXPECT_NEAR(OutputOf(rotator, R::kLFOOutput), lfo[quarter], 1e-3) << quarter;
    EXPECT_NEAR(std::fmod(OutputOf(rotator, R::kAngleOutput), 360.0), std::fmod(angle[quarter], 360.0), 0.05)
        << quarter;
  }
  EXPECT_DOUBLE_EQ(rotator.GetRotationRate(), 1.0);
}

// Fast with "Accel" 1 s: 90 % of the way from 1 to 5 turns a second after
// 1 s; back to slow with "Decel" 3 s: 90 % of the way down after 3 s.
TEST(CRotator, AccelerationAndDecelerationTakeTheirTimes)
{
  R rotator(R::Config{2});
  CEffectBench bench(rotator, 48000.0, 480);
  bench.SetParam(R::kAccel, 1.0);
  bench.SetParam(R::kDecel, 3.0);
  bench.Run(MakeConstant(2, 4800, 0.1f));
  bench.SetParam(R::kSpeed, 1.0);
  bench.Run(MakeConstant(2, 48000, 0.1f));
  EXPECT_NEAR(rotator.GetRotationRate(), 1.0 + 0.9 * 4.0, 1e-3);
  const double reached = rotator.GetRotationRate();
  bench.SetParam(R::kSpeed, 0.0);
  bench.Run(MakeConstant(2, 3 * 48000, 0.1f));
  EXPECT_NEAR(rotator.GetRotationRate(), reached - 0.9 * (reached - 1.0), 1e-3);
}

// "Brake" stops the rotors at once; the stopped angle goes with the state
// and a new rotator, braked, comes back to it. A turning rotor saves -1 and
// restores nothing.
TEST(CRotator, BrakedAngleIsSavedAndRestored)
{
  R rotator(R::Config{2});
  CEffectBench bench(rotator, 48000.0, 256);
  bench.SetParam(R::kHiRate, 200.0);
  bench.SetParam(R::kSpeed, 1.0);
  bench.Run(MakeConstant(2, 10000, 0.1f));
  bench.SetParam(R::kBrake, 1.0);
  EXPECT_EQ(rotator.GetRotationRate(), 0.0);
  bench.Run(MakeConstant(2, 1000, 0.1f));
  const double angle = OutputOf(rotator, R::kAngleOutput);
  bench.Run(MakeConstant(2, 5000, 0.1f));
  EXPECT_DOUBLE_EQ(OutputOf(rotator, R::kAngleOutput), angle) << "stopped";

  rotator.CaptureDSPState();
  Korva::Serialization::CMemDataObject saved;
  ASSERT_TRUE(rotator.GetDSPState()->SerializeTo(saved));
  R restored(R::Config{2});
  CEffectBench restoredBench(restored, 48000.0, 256);
  restoredBench.SetParam(R::kBrake, 1.0);
  ASSERT_TRUE(restored.GetDSPState()->DeSerializeFrom(saved));
  restored.RestoreDSPState();
  restoredBench.Run(MakeConstant(2, 256, 0.1f));
  EXPECT_NEAR(OutputOf(restored, R::kAngleOutput), angle, 1e-6);

  bench.SetParam(R::kBrake, 0.0);
  bench.Run(MakeConstant(2, 256, 0.1f));
  rotator.CaptureDSPState();
  Korva::Serialization::CMemDataObject turning;
  ASSERT_TRUE(rotator.GetDSPState()->SerializeTo(turning));
  double position = 0.0;
  ASSERT_TRUE(turning.ReadDouble("position", position));
  EXPECT_EQ(position, -1.0);
}

TEST(CRotator, StateWithoutPositionReadsAsNone)
{
  CRotatorState state;
  state.position = 0.25;
  Korva::Serialization::CMemDataObject empty;
  EXPECT_FALSE(state.DeSerializeFrom(empty));
  EXPECT_EQ(state.position, -1.0);
}

// Synced at 120 quarter notes a minute, "1/4" slow: two turns a second in
// 4/4 and in 6/8. At "Speed" 0.5 between "1/4" and "1/16" the blended
// index 10 is "1/8": four turns a second.
TEST(CRotator, SyncTurnsPerQuarterNote)
{
  struct Case
  {
    int denominator;
    double speed;
    double rate;
  };
  for (const Case& c : {Case{4, 0.0, 2.0}, Case{8, 0.0, 2.0}, Case{4, 0.5, 4.0}, Case{4, 0.25, 17.0 / 12.0 * 2.0}})
  {
    R rotator(R::Config{2});
    CEffectBench bench(rotator, 48000.0, 256);
    bench.SetParam(R::kSync, 1.0);
    bench.SetParam(R::kSpeed, c.speed);
    CScriptedTransport transport(48000.0, 120.0, c.denominator == 8 ? 6 : 4, c.denominator);
    bench.SetTransport(&transport);
    bench.Run(MakeConstant(2, 512, 0.1f));
    EXPECT_NEAR(rotator.GetRotationRate(), c.rate, 1e-12) << c.denominator << " speed " << c.speed;
  }
}

// While the transport plays, a rotor started off the beat meets the song
// position (one turn per quarter note at "1/4").
TEST(CRotator, SyncLocksToTheSongPosition)
{
  R rotator(R::Config{1});
  CEffectBench bench(rotator, 48000.0, 256);
  bench.SetParam(R::kSync, 1.0);
  CScriptedTransport transport(48000.0, 60.0);
  transport.quarterNotes = 0.3;
  bench.SetTransport(&transport);
  bench.Run(MakeConstant(1, 48000, 0.1f));
  const double song = transport.quarterNotes - std::floor(transport.quarterNotes);
  double error = std::fabs(rotator.GetRotorPhase(0) - song);
  error = std::min(error, 1.0 - error);
  EXPECT_LT(error, 0.010);
}

// The rotor stopped facing away ("Dephase" 50, braked): the Doppler delay
// is the whole depth ("Doppler" 200 %: 2 ms, 96 samples at 48 kHz), the
// tremolo gain (1 - Tremolo')^2, the level squared.
TEST(CRotator, FacingAwayDelaysAndAttenuates)
{
  R rotator(R::Config{1});
  CEffectBench bench(rotator, 48000.0, 512);
  bench.SetParam(R::kDoppler, 200.0);
  bench.SetParam(R::kHiCut, 22000.0);
  bench.SetParam(R::kTremolo, 50.0);
  bench.SetParam(R::kLevel, 50.0);
  bench.SetParam(R::kDephase, 50.0);
  bench.SetParam(R::kBrake, 1.0);
  rotator.Reset();
  const Signal output = bench.Run(MakeImpulse(1, 512));
  const auto peak = std::max_element(output[0].begin(), output[0].end());
  EXPECT_EQ(std::distance(output[0].begin(), peak), 96);
  EXPECT_NEAR(*peak, 0.25f * 0.25f, 1e-5) << "tremolo 0.5 squared times level 0.5 squared";
  EXPECT_EQ(rotator.GetTailSize(), 192);
}

// Full spread on two channels: when one rotor faces the listener the other
// faces away (a tremolo of 100 % silences it).
TEST(CRotator, FullSpreadPutsTheRotorsHalfATurnApart)
{
  R rotator(R::Config{2});
  CEffectBench bench(rotator, 48000.0, 256);
  MakeTransparent(bench);
  bench.SetParam(R::kTremolo, 100.0);
  bench.SetParam(R::kSpread, 100.0);
  const Signal output = bench.Run(MakeConstant(2, 48000, 1.0f));
  const auto top = std::max_element(output[0].begin(), output[0].end());
  EXPECT_NEAR(*top, 1.0f, 1e-4);
  EXPECT_NEAR(output[1][static_cast<size_t>(std::distance(output[0].begin(), top))], 0.0f, 1e-4);
}

// A "Hi Cut" above what the rate can carry (20 kHz at 32 kHz, 5 kHz at
// 8 kHz) holds the low-pass at the top of its sweep instead of past
// Nyquist, where it would blow up.
TEST(CRotator, HiCutAboveNyquistStaysStable)
{
  for (double sampleRate : {32000.0, 8000.0})
  {
    R rotator(R::Config{1});
    CEffectBench bench(rotator, sampleRate, 256);
    bench.SetParam(R::kHiCut, sampleRate == 8000.0 ? 5000.0 : 20000.0);
    bench.SetParam(R::kSpeed, 1.0);
    const Signal output = bench.Run(MakeSine(1, static_cast<int>(sampleRate * 5), 300.0, sampleRate));
    ASSERT_TRUE(AllFinite(output)) << sampleRate;
    EXPECT_LT(PeakOf(output[0]), 2.0f) << sampleRate;
  }
}

// While the host does not call process, the idle blocks are silent and the
// rotors keep turning, so they come back where they would have been.
TEST(CRotator, IdleBlocksAreSilentWhileTheRotorsTurn)
{
  R rotator(R::Config{2});
  CEffectBench bench(rotator, 48000.0, 480);
  bench.Run(MakeConstant(2, 480, 0.5f));
  const double before = rotator.GetRotorPhase(0);
  FilterProcessRecord& record = bench.GetRecord();
  record.samplesCount = 480;
  for (int channel = 0; channel < 2; ++channel)
    std::fill_n(bench.GetOutputStreams().GetItem(channel).GetWriteData(), 480, 1.0f);
  rotator.ProcessIdle(record);
  for (int channel = 0; channel < 2; ++channel)
    EXPECT_EQ(PeakOf(std::vector<float>(bench.GetOutputStreams().GetItem(channel).GetReadData(),
                                        bench.GetOutputStreams().GetItem(channel).GetReadData() + 480)),
              0.0f)
        << channel;
  EXPECT_NEAR(rotator.GetRotorPhase(0), before + 0.01, 1e-9) << "60 rpm: 480 samples are a hundredth of a turn";
}

// "Reset LFO" crossing 0.5 either way puts the rotors back at phase 0.
TEST(CRotator, ResetLFOOnEveryCrossing)
{
  R rotator(R::Config{1});
  CEffectBench bench(rotator, 48000.0, 256);
  for (double reset : {100.0, 0.0})
  {
    bench.Run(MakeConstant(1, 7000, 0.1f));
    EXPECT_GT(rotator.GetRotorPhase(0), 0.1);
    bench.SetParam(R::kResetLFO, reset);
    EXPECT_EQ(rotator.GetRotorPhase(0), 0.0) << reset;
  }
}

} // namespace

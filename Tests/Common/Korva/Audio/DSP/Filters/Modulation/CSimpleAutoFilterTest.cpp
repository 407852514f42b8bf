#include "Common/Korva/Audio/DSP/Filters/CEffectBench.h"

#include "Korva/Audio/DSP/Filters/Modulation/CSimpleAutoFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace Korva::Audio::DSP;
using namespace Korva::Audio::DSP::Filters;
using namespace Korva::Audio::DSP::Filters::Testing;

namespace {

using S = CSimpleAutoFilter;

// "Sync" on and no transport: the LFO stands at its locked phase, -Dephase
// cycles into the sine, so 75 holds it at +1 and 25 at -1.
void HoldLFO(CEffectBench& bench, double dephase)
{
  bench.SetParam(S::kSync, 1.0);
  bench.SetParam(S::kDephase, dephase);
}

double AngleOf(const S& filter)
{
  // The angle back from the low-pass section: b1 / b0 = 2 and
  // a1 = 2 cos w / a0, b0 = (1 - cos w) / 2 / a0.
  const auto& c = filter.GetCoefficients(0);
  const double cosine = c.a1 / 2.0 / (c.a1 / 2.0 + 2.0 * c.b0);
  return std::acos(cosine);
}

// At full depth the sweep runs from 0 (LFO at -1) to twice "Freq" (LFO at
// +1); the top never passes 0.9 pi, which at 44.1 kHz is 19.8 kHz (not the
// 0.9 radians, 6.3 kHz, that stopped it before).
TEST(CSimpleAutoFilter, SweepRunsFromZeroToTwiceTheFrequencyUnderTheCap)
{
  struct Case
  {
    double freq;
    double depth;
    double dephase;
    double omega;
  };
  const double w = 2.0 * std::numbers::pi / 44100.0;
  for (const Case& c : {Case{1000.0, 100.0, 75.0, 2000.0 * w}, Case{1000.0, 60.0, 75.0, 1360.0 * w},
                        Case{1000.0, 60.0, 25.0, 1000.0 * std::sqrt(0.4) * w}, Case{1000.0, 0.0, 75.0, 1000.0 * w},
                        Case{10000.0, 100.0, 75.0, 0.9 * std::numbers::pi}, Case{8000.0, 0.0, 75.0, 8000.0 * w}})
  {
    SCOPED_TRACE(testing::Message() << c.freq << " Hz, depth " << c.depth << ", dephase " << c.dephase);
    S filter(S::Config{1});
    CEffectBench bench(filter, 44100.0, 64);
    bench.SetParam(S::kFreq, c.freq);
    bench.SetParam(S::kDepth, c.depth);
    HoldLFO(bench, c.dephase);
    bench.Run(MakeConstant(1, 64, 0.1f));
    EXPECT_NEAR(AngleOf(filter), c.omega, 1e-6);
  }
}

// At the LFO's negative peak with full depth the angle is 0: the low-pass
// and the band-pass let nothing through.
TEST(CSimpleAutoFilter, AngleZeroSilencesLowAndBandPass)
{
  for (double type : {0.0, 2.0})
  {
    S filter(S::Config{1});
    CEffectBench bench(filter, 48000.0, 256);
    bench.SetParam(S::kType, type);
    bench.SetParam(S::kDepth, 100.0);
    HoldLFO(bench, 25.0);
    const Signal output = bench.Run(MakeSine(1, 4800, 500.0, 48000.0));
    EXPECT_EQ(PeakOf(output[0]), 0.0f) << type;
  }
}

// "Type" rounds half up and clamps: 2.6 is the notch, 7 the notch, -3 the
// low-pass.
TEST(CSimpleAutoFilter, TypeRoundsAndClamps)
{
  auto run = [](double type) {
    S filter(S::Config{1});
    CEffectBench bench(filter, 48000.0, 256);
    bench.SetParam(S::kType, type);
    return bench.Run(MakeSine(1, 2000, 900.0, 48000.0));
  };
  EXPECT_EQ(run(2.6), run(3.0));
  EXPECT_EQ(run(7.0), run(3.0));
  EXPECT_EQ(run(-3.0), run(0.0));
  EXPECT_NE(run(2.4), run(3.0));
}

// Synced: "1/4" at 120 quarter notes a minute is 2 Hz whatever the time
// signature; note values beyond the list (chains may send them) clamp to
// its ends, and a NaN reads as "1/4".
TEST(CSimpleAutoFilter, SyncRateFollowsQuarterNotesAndClampsTheNoteValue)
{
  struct Case
  {
    double note;
    int denominator;
    double rate;
  };
  for (const Case& c : {Case{13.0, 4, 2.0}, Case{13.0, 8, 2.0}, Case{23.0, 4, 0.125}, Case{40.0, 4, 0.125},
                        Case{-6.0, 8, 48.0}, Case{std::numeric_limits<double>::quiet_NaN(), 4, 2.0}})
  {
    S filter(S::Config{2});
    CEffectBench bench(filter, 48000.0, 256);
    bench.SetParam(S::kSync, 1.0);
    bench.SetParam(S::kSyncRate, c.note);
    CScriptedTransport transport(48000.0, 120.0, c.denominator == 8 ? 6 : 4, c.denominator);
    bench.SetTransport(&transport);
    const Signal output = bench.Run(MakeSine(2, 2048, 300.0, 48000.0));
    EXPECT_DOUBLE_EQ(filter.GetModulationRate(), c.rate) << c.note << " in x/" << c.denominator;
    EXPECT_TRUE(AllFinite(output));
  }
}

// Locked to a playing transport that started off the beat, the LFO meets
// the song position within 10 ms; "LFO" shows the sine there.
TEST(CSimpleAutoFilter, SyncLocksToTheSongPosition)
{
  S filter(S::Config{2});
  CEffectBench bench(filter, 48000.0, 256);
  bench.SetParam(S::kSync, 1.0);
  CScriptedTransport transport(48000.0, 120.0, 6, 8);
  transport.quarterNotes = 3.7;
  bench.SetTransport(&transport);
  bench.Run(MakeConstant(2, 48000, 0.2f));
  const double song = transport.quarterNotes - std::floor(transport.quarterNotes);
  double error = std::fabs(filter.GetModulationPhase() - song);
  error = std::min(error, 1.0 - error);
  EXPECT_LT(error / 2.0, 0.010);
  filter.UpdateOutputParams();
  EXPECT_NEAR(filter.GetPrivateOutputParamsValues().GetValue(0), 50.0 + 50.0 * std::sin(2.0 * std::numbers::pi * song),
              6.5);
}

// Two channels at full "Spread" run half a cycle apart: when one filter is
// at the top of its sweep the other is at the bottom.
TEST(CSimpleAutoFilter, FullSpreadPutsTheChannelsHalfACycleApart)
{
  S filter(S::Config{2});
  CEffectBench bench(filter, 48000.0, 1);
  bench.SetParam(S::kSpread, 100.0);
  bench.SetParam(S::kDepth, 100.0);
  bench.SetParam(S::kRate, 1.0);
  filter.Reset();
  double highest = 0.0;
  double other = 0.0;
  for (int block = 0; block < 48000; block += 1)
  {
    bench.Run(MakeConstant(2, 1, 0.1f));
    const auto& top = filter.GetCoefficients(0);
    if (top.a1 < highest - 1e-12 || block == 0)
    {
      highest = top.a1;
      other = filter.GetCoefficients(1).a1;
    }
  }
  // a1 = 2 cos w / a0 falls as w rises: the lowest a1 is channel 0's top,
  // where channel 1 sits at w = 0 (a1 = 2).
  EXPECT_NEAR(other, 2.0, 1e-6);
}

} // namespace

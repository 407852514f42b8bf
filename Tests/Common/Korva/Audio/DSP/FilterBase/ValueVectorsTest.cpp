/*
 * Checks the containers that carry parameter values and texts, and the counter that paces the
 * refresh of output data. The vectors are tested for reads and writes outside their range, for
 * copies that are independent of their source, and for changes of size. The pacing tests follow
 * one cycle: Prepare derives a period in samples from the two rates, Advance adds processed
 * samples, and ClearOutputDue starts the next period.
 */
#include "Korva/Audio/DSP/Buffers/COutputDataSync.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicParamsValues.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicStringsValues.h"
#include "Korva/Audio/DSP/FilterBase/CParamsValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Korva::Audio::DSP;

namespace {

TEST(ValueVectors, FixedVectorIgnoresIndicesOutside)
{
  const double values[3] = {1, 2, 3};
  CParamsValues vector(3, values);
  EXPECT_EQ(vector.GetValue(2), 3.0);
  // A read outside the range gives 0.0, and the writes below are dropped without changing the
  // count.
  EXPECT_EQ(vector.GetValue(3), 0.0);
  EXPECT_EQ(vector.GetValue(-1), 0.0);
  vector.SetValue(5, 1.0);
  vector.SetValue(-1, 1.0);
  EXPECT_EQ(vector.GetCount(), 3);
  CParamsValues zeros(2);
  EXPECT_EQ(zeros.GetValue(1), 0.0);
  CParamsValues copy(vector);
  copy.SetValue(0, 9.0);
  EXPECT_EQ(vector.GetValue(0), 1.0);
  vector.SetCount(10);
  EXPECT_EQ(vector.GetCount(), 3) << "never grows beyond its construction";
  EXPECT_EQ(CParamsValues(0).GetCount(), 0);
}

TEST(ValueVectors, DynamicVectorsCopyAndAssign)
{
  const double values[2] = {4, 5};
  CDynamicParamsValues vector(2, values);
  CDynamicParamsValues copy(vector);
  EXPECT_EQ(copy.GetValue(1), 5.0);
  CParamsValues fixed(3, nullptr);
  fixed.SetValue(2, 7.0);
  // The cast selects assignment from the general vector interface, so the source may be another
  // vector type with another count.
  copy = static_cast<const Korva::Containers::IConstValueVector<double>&>(fixed);
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_EQ(copy.GetValue(2), 7.0);
  copy.SetSize(1);
  EXPECT_EQ(copy.GetCount(), 1);
  EXPECT_EQ(copy.GetValue(0), 0.0);

  CDynamicStringsValues strings(2);
  EXPECT_STREQ(strings.GetValue(1), "");
  strings.SetValue(0, "gain");
  // A null text is stored as an empty one, so readers get a valid string.
  strings.SetValue(1, nullptr);
  CDynamicStringsValues stringsCopy(strings);
  strings.SetValue(0, "mix");
  EXPECT_STREQ(stringsCopy.GetValue(0), "gain");
  EXPECT_STREQ(stringsCopy.GetValue(1), "");
  strings.SetCount(1);
  strings.SetCount(2);
  EXPECT_STREQ(strings.GetValue(1), "") << "a slot brought back holds no old text";
}

TEST(COutputDataSync, PacesRefreshes)
{
  COutputDataSync sync;
  sync.SetRefreshRate(50.0);
  EXPECT_EQ(sync.GetPeriod(), 0) << "no sample rate before Prepare";
  sync.Prepare(false, 44100.0);
  // 44100 / 50 = 882 samples. The counter starts at a full period, so the first output is due at
  // once.
  EXPECT_EQ(sync.GetPeriod(), 882);
  EXPECT_EQ(sync.GetCounter(), 882);
  EXPECT_TRUE(sync.IsOutputDue());
  sync.ClearOutputDue(false);
  EXPECT_EQ(sync.GetCounter(), 0);
  sync.Advance(512);
  EXPECT_FALSE(sync.IsOutputDue());
  sync.Advance(512);
  EXPECT_TRUE(sync.IsOutputDue());
  EXPECT_EQ(sync.GetCounter(), 1024);
  sync.ClearOutputDue(false);
  // Clearing subtracts one period and keeps the rest, 1024 - 882 = 142, so the average rate holds
  // even when blocks do not divide the period. Passing true drops the rest as well.
  EXPECT_EQ(sync.GetCounter(), 142);
  sync.ClearOutputDue(true);
  EXPECT_EQ(sync.GetCounter(), 0);

  COutputDataSync unpaced;
  unpaced.Prepare(true, 48000.0);
  // No refresh rate means period 0: output is due at all times and the counter does not build up.
  EXPECT_EQ(unpaced.GetPeriod(), 0);
  EXPECT_TRUE(unpaced.IsOutputDue());
  unpaced.Advance(256);
  unpaced.ClearOutputDue(false);
  EXPECT_EQ(unpaced.GetCounter(), 0);

  for (int attempt = 0; attempt < 50; ++attempt)
  {
    COutputDataSync randomized;
    randomized.SetRefreshRate(50.0);
    randomized.Prepare(true, 48000.0);
    // The period is 48000 / 50 = 960 and the random offset 0 to 958. The sum stays below two
    // periods, so one clear is enough to end the due state.
    EXPECT_GE(randomized.GetCounter(), 960);
    EXPECT_LE(randomized.GetCounter(), 960 + 958);
  }
  COutputDataSync single;
  single.SetRefreshRate(48000.0);
  single.Prepare(true, 48000.0);
  EXPECT_EQ(single.GetCounter(), 1) << "a period of 1 gets no offset";
}

TEST(COutputDataSync, RatesFromSettingsCannotOverflowThePeriod)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct CCase
  {
    double rate;
    double storedRate;
    int period;
  };
  // A tiny rate would give a period far beyond int and is held at the maximum. Negative, NaN and
  // infinite rates are stored as 0, which means unpaced. 1e9 is kept, but 48000 / 1e9 truncates to
  // a period of 0.
  for (const CCase& testCase : {CCase{1e-300, 1e-300, 2147483647}, CCase{-5.0, 0.0, 0}, CCase{nan, 0.0, 0},
                                CCase{inf, 0.0, 0}, CCase{1e9, 1e9, 0}})
  {
    COutputDataSync sync;
    sync.SetRefreshRate(testCase.rate);
    sync.Prepare(false, 48000.0);
    EXPECT_EQ(sync.GetRefreshRate(), testCase.storedRate) << testCase.rate;
    EXPECT_EQ(sync.GetPeriod(), testCase.period) << testCase.rate;
    // With the tiny rate the counter already stands at the int maximum after Prepare, so a plain
    // addition would overflow here.
    sync.Advance(std::numeric_limits<int>::max());
    EXPECT_GE(sync.GetCounter(), 0) << "the counter saturates";
  }
}

} // namespace

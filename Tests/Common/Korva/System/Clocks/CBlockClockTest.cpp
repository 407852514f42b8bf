#include "Korva/System/Clocks/CBlockClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>

namespace {

using Korva::System::CBlockClock;
using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC on Linux

constexpr int kFrames = 64;
constexpr double kRate = 48000.0;
constexpr int64_t kBlockNanoseconds = static_cast<int64_t>(kFrames * 1e9 / kRate);

int64_t Now()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

int64_t Coarse()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

enum class EPace
{
  kRealTime,       // each block when its audio is due
  kFasterThanReal, // back to back, as an offline render
  kWithPauses,     // real time, with a 30 ms gap every 50 blocks
  kInPairs,        // two blocks back to back when two are due, as a driver
                   // whose period holds two blocks
};

struct SPaceCase
{
  EPace pace;
  const char* name;
};

class CBlockClockTest : public ::testing::TestWithParam<SPaceCase>
{};

// Runs passes of blocks, a fresh clock each, until one gives an estimated
// block or the rounds run out: a loaded machine may call every block of a
// pass late, which the clock rightly answers with precise reads. A pass
// counts its estimated blocks into its argument and stops at a failure.
template <typename TPass>
void RunPassesUntilOneEstimates(TPass pass)
{
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round)
  {
    int evenSteps = 0;
    pass(evenSteps);
    if (::testing::Test::HasFailure() || evenSteps > 0)
      return;
  }
  ADD_FAILURE() << "no estimated block in " << kRounds << " passes";
}

// Whatever the pace, each block's time is a precise read taken during the
// call, or lies where the coarse clock read around the call allows (at most
// the slack before it, at most its step and the slack after it, or at the
// block before), never goes back and stays near the precise clock; at real
// time, in pairs or not, blocks are estimates, exactly one block's length
// apart.
TEST_P(CBlockClockTest, EveryBlockLiesWhereTheClocksAllow)
{
  const EPace pace = GetParam().pace;
  const auto pass = [pace](int& evenSteps) {
    CBlockClock clock;
    ASSERT_GT(clock.GetCoarseStep(), 0);
    const int64_t slack = CBlockClock::kSlackNanoseconds;
    int64_t due = Now();
    int64_t previous = 0;
    const int blocks = 300;
    for (int b = 0; b < blocks; ++b)
    {
      if (pace == EPace::kWithPauses && b % 50 == 49)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        due = Now();
      }
      if (pace == EPace::kInPairs)
      {
        if (b % 2 == 0)
        {
          while (Now() < due)
            continue;
          due += 2 * kBlockNanoseconds;
        }
      }
      else if (pace != EPace::kFasterThanReal)
      {
        while (Now() < due)
          continue;
        due += kBlockNanoseconds;
      }
      const int64_t coarseBefore = Coarse();
      const int64_t before = Now();
      const int64_t time = clock.BlockStart(kFrames, kRate);
      const int64_t after = Now();
      const int64_t coarseAfter = Coarse();
      const bool preciseRead = time >= before && time <= after;
      ASSERT_TRUE(preciseRead || time >= coarseBefore - slack) << "block " << b;
      ASSERT_TRUE(preciseRead || time <= coarseAfter + clock.GetCoarseStep() + slack || time == previous)
          << "block " << b;
      ASSERT_LT(std::abs(time - before), 50'000'000) << "block " << b;
      if (b > 0)
      {
        ASSERT_GE(time, previous) << "block " << b;
        if (time - previous == kBlockNanoseconds)
          ++evenSteps;
      }
      previous = time;
    }
  };
  // On an idle machine most are; a loaded one calls blocks late, which
  // the clock answers with precise reads.
  if (pace == EPace::kRealTime || pace == EPace::kInPairs)
  {
    RunPassesUntilOneEstimates(pass);
  }
  else
  {
    int evenSteps = 0;
    pass(evenSteps);
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, CBlockClockTest,
                         ::testing::Values(SPaceCase{EPace::kRealTime, "RealTime"},
                                           SPaceCase{EPace::kFasterThanReal, "FasterThanReal"},
                                           SPaceCase{EPace::kWithPauses, "WithPauses"},
                                           SPaceCase{EPace::kInPairs, "InPairs"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SLengthChangeCase
{
  int frames[2];
  double rates[2];
  const char* name;
};

int64_t BlockNanoseconds(int frames, double rate)
{
  return static_cast<int64_t>(frames * 1e9 / rate);
}

class CBlockClockLengthChangeTest : public ::testing::TestWithParam<SLengthChangeCase>
{};

// Blocks of two lengths in turn, each when its audio is due: an estimated
// block starts where the block before ended by that block's own length,
// never by the length of the one before it.
TEST_P(CBlockClockLengthChangeTest, AnEstimateFollowsTheLastBlocksOwnLength)
{
  const SLengthChangeCase& lengths = GetParam();
  RunPassesUntilOneEstimates([&lengths](int& evenSteps) {
    CBlockClock clock;
    int64_t due = Now();
    int64_t previous = 0;
    int64_t previousLength = 0;
    for (int b = 0; b < 300; ++b)
    {
      const int which = b % 2;
      while (Now() < due)
        continue;
      const int64_t length = BlockNanoseconds(lengths.frames[which], lengths.rates[which]);
      due += length;
      const int64_t before = Now();
      const int64_t time = clock.BlockStart(lengths.frames[which], lengths.rates[which]);
      const int64_t after = Now();
      const bool preciseRead = time >= before && time <= after;
      if (b > 0 && !preciseRead)
      {
        // The length the clock knew before the last block: a stale estimate.
        ASSERT_NE(time - previous, length) << "block " << b;
        if (time - previous == previousLength)
          ++evenSteps;
      }
      previous = time;
      previousLength = length;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Changes, CBlockClockLengthChangeTest,
                         ::testing::Values(SLengthChangeCase{{64, 128}, {kRate, kRate}, "Frames"},
                                           SLengthChangeCase{{64, 64}, {kRate, 44100.0}, "Rate"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A block without a rate or frames gives no estimate for the next one.
TEST(CBlockClockResetTest, AfterAResetOrARatelessBlockTheClockIsReadAgain)
{
  CBlockClock clock;
  (void)clock.BlockStart(kFrames, 0.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const int64_t before = Now();
  EXPECT_GE(clock.BlockStart(kFrames, kRate), before);
  clock.Reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const int64_t later = Now();
  EXPECT_GE(clock.BlockStart(kFrames, kRate), later);
}

} // namespace

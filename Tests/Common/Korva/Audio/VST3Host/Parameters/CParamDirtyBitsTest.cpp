/*
 * Checks a set of index marks that writers set with Mark() and a reader collects and clears with
 * TakeMarked(). One test covers single-threaded use, including a move; the other lets several
 * writers race one reader and then compares what the reader saw with what was written last.
 */
#include "Korva/Audio/VST3Host/Parameters/CParamDirtyBits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Korva::Audio::VST3Host {
namespace {

std::vector<int> Take(CParamDirtyBits& bits)
{
  std::vector<int> taken;
  bits.TakeMarked([&](int index) { taken.push_back(index); });
  return taken;
}

TEST(CParamDirtyBits, EveryMarkIsTakenOnceAcrossWords)
{
  CParamDirtyBits bits(200);
  EXPECT_TRUE(Take(bits).empty());
  // 63 and 64 lie on both sides of a multiple of 64, and 199 is the last valid index of 200. 64 is
  // marked twice but must be taken once.
  for (int index : {0, 63, 64, 199, 64})
    bits.Mark(index);
  EXPECT_EQ(Take(bits), (std::vector<int>{0, 63, 64, 199}));
  EXPECT_TRUE(Take(bits).empty()) << "taken marks are cleared";
  bits.Mark(130);
  EXPECT_EQ(Take(bits), (std::vector<int>{130}));

  // A moved set keeps its marks.
  bits.Mark(5);
  // The target starts with room for no index, so the assignment must bring the size along with the
  // marks.
  CParamDirtyBits moved(0);
  moved = std::move(bits);
  EXPECT_EQ(Take(moved), (std::vector<int>{5}));
}

// Writers mark while a reader takes: once they stop, one more take leaves
// no mark behind, so every index written was seen after its last write.
TEST(CParamDirtyBits, MarksRacingTheReaderAreNeverLost)
{
  constexpr int kCount = 256;
  constexpr int kWriters = 4;
  CParamDirtyBits bits(kCount);
  std::vector<std::atomic<int>> written(kCount);
  std::vector<int> seen(kCount, 0);
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int round = 1; round <= 2000; ++round)
      {
        const int index = (round * 37 + w * 61) % kCount;
        // The value is stored before the mark. The other way round, the reader could take the
        // mark, read the old value and never be told of the new one.
        written[static_cast<size_t>(index)].store(round, std::memory_order_relaxed);
        bits.Mark(index);
      }
    });
  std::thread reader([&] {
    while (!stop.load())
      bits.TakeMarked([&](int index) { seen[static_cast<size_t>(index)] = written[static_cast<size_t>(index)].load(); });
  });
  for (std::thread& writer : writers)
    writer.join();
  stop.store(true);
  reader.join();
  bits.TakeMarked([&](int index) { seen[static_cast<size_t>(index)] = written[static_cast<size_t>(index)].load(); });
  for (int index = 0; index < kCount; ++index)
    EXPECT_EQ(seen[static_cast<size_t>(index)], written[static_cast<size_t>(index)].load()) << index;
}

} // namespace
} // namespace Korva::Audio::VST3Host
